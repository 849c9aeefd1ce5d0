#include "platform/qt/textcodec.h"

#include "platform/cp1252.h"

namespace platform::qt {

QString toQString(const std::string& cp1252) {
    QString result;
    result.reserve(static_cast<qsizetype>(cp1252.size()));
    for (unsigned char c : cp1252)
        result.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(c))));
    return result;
}

std::string fromQString(const QString& text) {
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (QChar ch : text)
        result.push_back(UnicodeToCp1252(ch.unicode()));
    return result;
}

std::string toLocal(const std::string& cp1252) {
    return toQString(cp1252).toLocal8Bit().toStdString();
}

std::string fromLocal(const std::string& local) {
    return fromQString(QString::fromLocal8Bit(local.data(), static_cast<qsizetype>(local.size())));
}

namespace {

// Length of the well-formed UTF-8 sequence at `i` (2 to 4 bytes), 0 when there is none.
size_t utf8SequenceAt(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = i + 1; k < i + length; ++k)
        if ((byte(k) & 0xC0) != 0x80) return 0;
    // No overlong forms, no surrogates, nothing beyond U+10FFFF.
    const unsigned char second = byte(i + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

} // namespace

std::string toLocalKeepingUtf8(const std::string& mixed) {
    QString text;
    text.reserve(static_cast<qsizetype>(mixed.size()));
    for (size_t i = 0; i < mixed.size();) {
        if (const size_t n = utf8SequenceAt(mixed, i); n > 0) {
            text += QString::fromUtf8(mixed.data() + i, static_cast<qsizetype>(n));
            i += n;
        } else {
            text +=
                QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(mixed[i]))));
            ++i;
        }
    }
    return text.toLocal8Bit().toStdString();
}

} // namespace platform::qt
