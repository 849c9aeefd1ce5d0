#include "devsim/frames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace devsim {

namespace {

constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEtx = 0x03;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kXon = 0x11;
constexpr std::uint8_t kXoff = 0x13;
constexpr std::int32_t kMax24 = 0x7FFFFF;
constexpr std::int32_t kMin24 = -0x800000;
// The program drops a text line that grows beyond this without a CR; a command line of ours
// never comes close.
constexpr std::size_t kMaxTextLine = 40;

std::int32_t Raw24(const ElcomatModel& model, const Axis& axis) {
    if (axis.state == AxisState::OverRange) return axis.value < 0 ? kMin24 : kMax24;
    const double scaled = std::round(axis.value * (model.fine ? 1000.0 : 100.0));
    return static_cast<std::int32_t>(std::clamp(scaled, double(kMin24), double(kMax24)));
}

void Append24(std::string& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value) & 0xFFFFFFu;
    out += static_cast<char>(bits & 0xFF);
    out += static_cast<char>((bits >> 8) & 0xFF);
    out += static_cast<char>((bits >> 16) & 0xFF);
}

double TextValue(const Axis& axis) {
    switch (axis.state) {
    case AxisState::Value:
        return axis.value;
    case AxisState::OverRange:
        return axis.value < 0 ? -kTextOverRangeValue : kTextOverRangeValue;
    case AxisState::Absent:
        break;
    }
    return 0.0;
}

std::string Format(int decimals, double value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

} // namespace

std::optional<ElcomatModel> ElcomatModelFor(int code) {
    ElcomatModel m;
    m.code = code;
    switch (code) {
    case 1:
        m.range = 1050;
        break;
    case 6:
        m.range = 1050;
        break;
    case 4:
        m.range = 10000;
        m.fine = true;
        break;
    case 7:
        m.range = 10000;
        break;
    case 10:
        m.range = 10000;
        m.text = true;
        break;
    case 14:
        m.range = 10000;
        m.text = true;
        m.fine = true;
        break;
    default:
        return std::nullopt;
    }
    m.twoAxis = code > 1;
    m.baud = m.text ? 19200 : 2400;
    m.takesCommands = m.text || code == 1 || code == 6;
    return m;
}

std::string ElcomatByteFrame(const ElcomatModel& model, const Reading& reading) {
    if (reading.x.state == AxisState::Absent) return {};
    if (model.twoAxis && reading.y.state == AxisState::Absent) return {};
    std::string frame(1, static_cast<char>(kStx));
    Append24(frame, Raw24(model, reading.x));
    if (model.twoAxis) Append24(frame, Raw24(model, reading.y));
    frame += static_cast<char>(kEtx);
    return frame;
}

std::string ElcomatTextFrame(const ElcomatModel& model, const Reading& reading) {
    const int present = (reading.x.state != AxisState::Absent ? 1 : 0) +
                        (reading.y.state != AxisState::Absent ? 2 : 0);
    const int decimals = model.fine ? 3 : 2;
    std::string line = "1 00" + std::to_string(present) + ' ' +
                       Format(decimals, TextValue(reading.x)) + ' ' +
                       Format(decimals, TextValue(reading.y));
    line += static_cast<char>(kCr);
    return line;
}

std::string Da400Field(Da400Unit unit, const Axis& axis) {
    const bool seconds = unit == Da400Unit::ArcSeconds;
    const auto overRange = [&](double sign) {
        return std::string(sign < 0 ? "-" : "+") + (seconds ? "$$$.$" : "$.$$$");
    };
    if (axis.state == AxisState::OverRange) return overRange(axis.value);
    const double shown = seconds ? axis.value : axis.value / kArcSecondsPerMilliradian;
    // Going down one decimal shortens the text by one, or keeps it when rounding carries into
    // a new digit, so the first text that fits is exactly six characters long.
    for (int decimals = 4; decimals >= 1; --decimals) {
        std::string text = Format(decimals, shown);
        if (text.size() <= 6) return text;
    }
    return overRange(shown);
}

std::string Da400Line(Da400Unit unit, const Reading& reading) {
    if (reading.x.state == AxisState::Absent && reading.y.state == AxisState::Absent) return {};
    std::string line = unit == Da400Unit::Milliradians ? "S" : "A";
    if (reading.x.state != AxisState::Absent) line += "X" + Da400Field(unit, reading.x);
    if (reading.y.state != AxisState::Absent) line += "Y" + Da400Field(unit, reading.y);
    line += static_cast<char>(kCr);
    return line;
}

double MaxFrameRate(int baud, std::size_t bytes) {
    return bytes == 0 ? 0.0 : baud / (10.0 * static_cast<double>(bytes));
}

std::optional<Received> CommandDecoder::Feed(std::uint8_t byte) {
    switch (protocol_) {
    case Protocol::ElcomatText:
        return FeedText(byte);
    case Protocol::ElcomatBytes:
        return FeedBytes(byte);
    case Protocol::Da400:
        break;
    }
    const std::string bytes(1, static_cast<char>(byte));
    if (byte == kXoff) return Received{Command::Xoff, bytes};
    if (byte == kXon) return Received{Command::Xon, bytes};
    if (byte == 'C') return Received{Command::Continuous, bytes};
    return Received{Command::Unknown, bytes};
}

std::optional<Received> CommandDecoder::FeedText(std::uint8_t byte) {
    if (byte == kLf) return std::nullopt;
    if (byte != kCr) {
        pending_ += static_cast<char>(byte);
        if (pending_.size() <= kMaxTextLine) return std::nullopt;
        Received dropped{Command::Unknown, pending_};
        pending_.clear();
        return dropped;
    }
    const std::string line = pending_;
    pending_.clear();
    const std::string bytes = line + static_cast<char>(kCr);
    if (line == "d") return Received{Command::Reset, bytes};
    if (line == "A") return Received{Command::StartOutput, bytes};
    if (line == "s") return Received{Command::StopOutput, bytes};
    return Received{Command::Unknown, bytes};
}

std::optional<Received> CommandDecoder::FeedBytes(std::uint8_t byte) {
    if (pending_.empty() && byte != kStx)
        return Received{Command::Unknown, std::string(1, static_cast<char>(byte))};
    pending_ += static_cast<char>(byte);
    if (pending_.size() < 3) return std::nullopt;
    const std::string frame = pending_;
    pending_.clear();
    if (static_cast<std::uint8_t>(frame[2]) == kEtx) {
        if (frame[1] == 0x00) return Received{Command::Reset, frame};
        if (frame[1] == 0x40) return Received{Command::ToggleOutput, frame};
    }
    return Received{Command::Unknown, frame};
}

std::string DescribeBytes(const std::string& bytes) {
    // Runs of printable characters in quotes, every other byte in hexadecimal.
    std::string out, run;
    const auto flushRun = [&] {
        if (run.empty()) return;
        out += (out.empty() ? "\"" : " \"") + run + '"';
        run.clear();
    };
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 0x20 && b < 0x7F && c != '"') {
            run += c;
            continue;
        }
        flushRun();
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", b);
        out += (out.empty() ? "" : " ") + std::string(hex);
    }
    flushRun();
    return out;
}

} // namespace devsim
