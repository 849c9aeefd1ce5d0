#pragma once
#include <QString>
#include <string>

namespace platform::qt {

// The core keeps text in Windows-1252 bytes (the encoding of every file the program
// reads and writes); Qt wants Unicode. These are the only two crossings.
QString toQString(const std::string& cp1252);
std::string fromQString(const QString& text);

// The same text in the encoding of the terminal (the locale's), and back: every text the
// command line prints goes out through toLocal, every text typed on it comes in through
// fromLocal, so that a sample name reads the same in every output.
std::string toLocal(const std::string& cp1252);
std::string fromLocal(const std::string& local);

// A program text that may carry file names as the command line gave them (the terminal's
// bytes, UTF-8 on every Linux locale of Qt 6) in the terminal's encoding: well-formed UTF-8
// sequences are taken as they stand, every other byte above 127 as Windows-1252. (Two
// Windows-1252 letters that happen to form a UTF-8 sequence, such as "Ã¼", are misread;
// no text of the program holds them.)
std::string toLocalKeepingUtf8(const std::string& mixed);

} // namespace platform::qt
