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

} // namespace platform::qt
