#include "acquisition/clipbrdmesssensor.h"

#include "base/numbertext.h"
#include "base/textutil.h"
#include "platform/clipboard.h"
#include "platform/services.h"
#include "settings/reginifile.h"

#include <array>
#include <cmath>

namespace {

constexpr size_t kMaxClipboardText = 400;

std::string_view trimAll(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

struct Unit {
    const char* name;
    double factor; // to seconds of arc
};

constexpr Unit kUnits[] = {
    {"SEC", 1.0},
    {"MIN", 60.0},
    {"GRD", 3600.0},
    {"URAD", 0.20626480624709637},
    {"MRAD", 206.26480624709635},
    {"RAD", 206264.80624709636},
};

// The spellings of seconds, minutes, degrees and microradians found in other programs' texts.
std::string canonicalUnit(const std::string& unit) {
    for (const char* s : {"", "SEC.", "SEK", "SEK.", "WSEC", "WSEC.", "WSEK", "WSEK.", "''"})
        if (unit == s) return "SEC";
    if (unit == "MIN." || unit == "'") return "MIN";
    if (unit == "GRD." || unit == "GRAD" || unit == "\xB0") return "GRD";
    if (unit == "\xB5RAD") return "URAD";
    return unit;
}

} // namespace

std::optional<double> ClipboardReading(std::string_view field, int fractionalMode) {
    size_t i = 0;
    if (i < field.size() && field[i] == '-') ++i;
    const size_t digitsStart = i;
    bool separator = false;
    while (i < field.size()) {
        const char c = field[i];
        if (c >= '0' && c <= '9') {
            ++i;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
            ++i;
        } else {
            break;
        }
    }
    std::string number(field.substr(0, i));
    for (char& c : number)
        if (c == ',') c = '.';
    if (number.find_first_of("0123456789", digitsStart) == std::string::npos) return std::nullopt;
    bool valid = false;
    double value = ParseNumber(number, 0.0, &valid);
    if (!valid) return std::nullopt;
    const std::string unit = canonicalUnit(std::string(TrimBlanks(field.substr(i))));
    for (const Unit& u : kUnits) {
        if (unit != u.name) continue;
        if (fractionalMode == 1 || (fractionalMode == 2 && unit == "GRD"))
            value -= std::round(value);
        return value * u.factor;
    }
    return std::nullopt;
}

t_clipbrd_messsensor::t_clipbrd_messsensor() : t_messsensor("Clipboard", 3) {
    for (int i = 1; i <= 3; ++i)
        Channel(i)->name = "Clipboard - K" + std::to_string(i);
    timeout = 1000;
    Clock().SetInterval(100);
    Clock().SetTickHandler([this] { Tick(); });
    readClipboard = []() -> std::optional<std::string> {
        std::string text = platform::services().clipboard().text();
        if (text.empty()) return std::nullopt;
        return text;
    };
    emptyClipboard = [] { platform::services().clipboard().clear(); };
}

bool t_clipbrd_messsensor::GetState(int code) const {
    switch (code) {
    case StateCode::Running:
        return const_cast<t_clipbrd_messsensor*>(this)->Clock().Running();
    case StateCode::Connected:
        return true;
    case StateCode::HasReadings:
    case StateCode::HasValues:
        for (int i = 1; i <= 3; ++i)
            if (Channel(i)->GetState(code == StateCode::HasReadings ? t_sensordaten::HasReading
                                                                    : t_sensordaten::HasValue))
                return true;
        return false;
    default:
        return t_messsensor::GetState(code);
    }
}

void t_clipbrd_messsensor::SetState(int code, bool value) {
    if (code == StateCode::Running)
        Clock().SetRunning(value);
    else
        t_messsensor::SetState(code, value);
}

int t_clipbrd_messsensor::Open(int, int) {
    SetState(StateCode::Enabled, true);
    Start();
    return 0;
}

void t_clipbrd_messsensor::LoadSettings(int kind, const std::string& file,
                                        const std::string& section) {
    LoadSpanLimits(*this, kind, file, section);
    t_reginifile ini(kind, section, file);
    fractionalMode = ini.ReadInteger(" Nur-Bruchwerte-lesen", 0, 2, 0);
}

void t_clipbrd_messsensor::SaveSettings(int kind, const std::string& file,
                                        const std::string& section) const {
    SaveSpanLimits(*this, kind, file, section);
}

int t_clipbrd_messsensor::ParseText(std::string_view) {
    return NotReadable;
}

void t_clipbrd_messsensor::Tick() {
    DeviceTick(
        [this] {
            if (!GetState(StateCode::Enabled) || !readClipboard) return;
            std::optional<std::string> text = readClipboard();
            if (!text || text->empty()) return;
            if (text->size() > kMaxClipboardText) text->resize(kMaxClipboardText);
            if (ParseText(*text) != Taken) return;
            FrameAccepted();
            if (clearAfterImport && emptyClipboard) emptyClipboard();
        },
        ClipboardTimeout);
}

t_wek_msclipbrd::t_wek_msclipbrd(int depth) {
    SetDepth(depth);
}

int t_wek_msclipbrd::ParseText(std::string_view raw) {
    std::string text(TrimBlanks(raw));
    if (text.empty()) return NotReadable;
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    const char* tokens[] = {"N:", "X:", "Y:", "Z:"};
    auto positions = [&] {
        std::array<size_t, 4> p{};
        for (size_t t = 0; t < 4; ++t) {
            const size_t at = text.find(tokens[t]);
            p[t] = at == std::string::npos ? 0 : at + 1; // 1-based, 0 when absent
        }
        return p;
    };
    std::array<size_t, 4> at = positions();
    if (at[1] == 0 && at[2] == 0 && at[3] == 0) {
        // Plain columns: X, then Y after the first tab, Z after the second.
        const size_t firstTab = text.find('\t');
        const size_t secondTab =
            firstTab == std::string::npos ? std::string::npos : text.find('\t', firstTab + 1);
        if (secondTab != std::string::npos) text.insert(secondTab + 1, "Z:");
        if (firstTab != std::string::npos) text.insert(firstTab + 1, "Y:");
        text.insert(0, "X:");
        at = positions();
    }
    if (at[0] != 1 && at[1] != 1 && at[2] != 1 && at[3] != 1) return NotReadable;

    constexpr int none = ReadingStatus::NoReading;
    std::array<ChannelReading, 4> readings{
        ChannelReading{none, 0.0}, {none, 0.0}, {none, 0.0}, {ReadingStatus::Untouched, 0.0}};
    int result = NotReadable;
    for (size_t t = 0; t < 4; ++t) {
        if (at[t] == 0) continue;
        size_t end = text.size() + 1; // 1-based position after the field
        for (size_t other : at)
            if (other > at[t] && other < end) end = other;
        const std::string_view field =
            trimAll(std::string_view(text).substr(at[t] + 1, end - at[t] - 2));
        if (t == 0) {
            bool valid = false;
            const int sequence = ParseInteger(field, 0, 0, 0, &valid);
            if (!valid) return NotReadable;
            if (sequence == lastSequence) return Repeated;
            lastSequence = sequence;
        } else if (const auto value = ClipboardReading(field, fractionalMode)) {
            readings[t - 1] = {ReadingStatus::Valid, *value};
            result = Taken;
        }
    }
    if (result == Taken) NewReading(readings);
    return result;
}
