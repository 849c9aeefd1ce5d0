#pragma once
#include <cstddef>
#include <string>

// Checks on what a command wrote, shared by the command-line tests.

inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The four bytes at `at` as a big-endian number: a PNG's IHDR chunk holds the width at 16 and
// the height at 20.
inline unsigned BigEndian(const std::string& bytes, size_t at) {
    unsigned value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
