#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A picture in memory: 32-bit pixels 0xffRRGGBB, rows from the top, no padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool isValid() const {
        return width > 0 && height > 0 &&
               pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
};

// The system clipboard, used on the window thread. Text is in the program's single-byte
// code page; characters it cannot hold arrive as "?".
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The text on the clipboard; empty when it holds none or cannot be read.
    virtual std::string text() = 0;
    virtual bool setText(const std::string& text) = 0;
    virtual bool setImage(const RgbImage& image) = 0; // false for an invalid image
    virtual bool clear() = 0;
};

} // namespace platform
