#pragma once
#include <functional>
#include <string>

// The program's log: core code writes plain lines, the start-up decides where they go (the
// log file when "LogFile" is switched on, nowhere otherwise).
using LogSink = std::function<void(const std::string& line)>;

void SetLogSink(LogSink sink);
void LogLine(const std::string& line);
