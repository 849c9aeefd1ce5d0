#pragma once
#include "platform/clipboard.h"

class QClipboard;

namespace platform::qt {

// The system clipboard through QClipboard. Without a GUI application (the command line) or
// off the window thread there is no clipboard to use: it reads as empty and refuses changes.
class QtClipboard : public Clipboard {
public:
    std::string text() override;
    bool setText(const std::string& text) override;
    bool setImage(const RgbImage& image) override;
    bool clear() override;

private:
    static QClipboard* board();
};

} // namespace platform::qt
