#include "textcodec.h"

#include <array>

namespace platform::qt {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five undefined codes map to
// themselves as C1 controls, so every byte survives the round trip.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString toQString(const std::string& cp1252) {
    QString result;
    result.reserve(static_cast<qsizetype>(cp1252.size()));
    for (unsigned char c : cp1252) {
        if (c >= 0x80 && c <= 0x9F) result.append(QChar(kHighControls[c - 0x80]));
        else result.append(QChar(static_cast<char16_t>(c)));
    }
    return result;
}

std::string fromQString(const QString& text) {
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            result.push_back(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        for (size_t i = 0; i < kHighControls.size(); ++i) {
            if (kHighControls[i] == u) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        result.push_back(mapped);
    }
    return result;
}

} // namespace platform::qt
