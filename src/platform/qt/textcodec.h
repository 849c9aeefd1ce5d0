#pragma once
#include <QString>
#include <string>

namespace platform::qt {

// The core keeps text in Windows-1252 bytes (the encoding of every file the program
// reads and writes); Qt wants Unicode. These are the only two crossings.
QString toQString(const std::string& cp1252);
std::string fromQString(const QString& text);

} // namespace platform::qt
