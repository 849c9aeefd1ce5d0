#include "base/log.h"

namespace {
LogSink& sink() {
    static LogSink instance;
    return instance;
}
} // namespace

void SetLogSink(LogSink newSink) {
    sink() = std::move(newSink);
}

void LogLine(const std::string& line) {
    if (sink()) sink()(line);
}
