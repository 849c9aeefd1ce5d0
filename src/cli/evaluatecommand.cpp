#include "cli/evaluatecommand.h"

#include "base/messagetext.h"
#include "base/numbertext.h"
#include "cli/exitcodes.h"
#include "data/characteristics.h"
#include "data/kivdaten.h"
#include "platform/cp1252.h"
#include "platform/qt/textcodec.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <malloc.h>
#include <ostream>
#include <span>
#include <string_view>

namespace {

constexpr int kColumnWidth = 12;
const char* const kChannelNames[] = {"X", "Y"};

std::string notShown() {
    return LoadText(248, 1);
}

std::string arcSeconds(double value) {
    return FormatNumber(3, value);
}

std::string cellText(const MeasuredValue& cell) {
    return cell.IsValid() ? arcSeconds(cell.Value()) : std::string();
}

// Text for a stream, gathered in a buffer that goes out whenever it is full: a long measurement
// gives some 300 000 numbers (7 MB of JSON), and a stream call for each costs as much as
// formatting them, while holding the whole text would cost its memory.
class BufferedText {
public:
    explicit BufferedText(std::ostream& out) : out_(out) {}
    ~BufferedText() { Flush(); }
    BufferedText(const BufferedText&) = delete;
    BufferedText& operator=(const BufferedText&) = delete;

    BufferedText& operator<<(std::string_view s) {
        if (used_ + s.size() > sizeof buffer_) Flush();
        if (s.size() > sizeof buffer_) {
            out_.write(s.data(), static_cast<std::streamsize>(s.size()));
            return *this;
        }
        std::memcpy(buffer_ + used_, s.data(), s.size());
        used_ += s.size();
        return *this;
    }
    BufferedText& operator<<(int value) {
        if (used_ + kNumberRoom > sizeof buffer_) Flush();
        used_ = static_cast<size_t>(
            std::to_chars(buffer_ + used_, buffer_ + sizeof buffer_, value).ptr - buffer_);
        return *this;
    }
    // The shortest text that reads back as the same number; null for what JSON cannot hold.
    BufferedText& operator<<(double value) {
        if (!std::isfinite(value)) return *this << std::string_view("null");
        if (used_ + kNumberRoom > sizeof buffer_) Flush();
        used_ = static_cast<size_t>(
            std::to_chars(buffer_ + used_, buffer_ + sizeof buffer_, value).ptr - buffer_);
        return *this;
    }
    void Flush() {
        out_.write(buffer_, static_cast<std::streamsize>(used_));
        used_ = 0;
    }

private:
    static constexpr size_t kNumberRoom = 32; // the longest number text is 24 characters
    std::ostream& out_;
    char buffer_[65536];
    size_t used_ = 0;
};

void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
}

// JSON text (UTF-8) of a Windows-1252 text.
std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20)
                out += FormatString("\\u%04x", {static_cast<int>(c)});
            else if (c < 0x80)
                out.push_back(static_cast<char>(c));
            else
                appendUtf8(out, platform::Cp1252ToUnicode(c));
        }
    }
    return out + "\"";
}

struct Column {
    const char* heading;
    int result;
    // Shown as " --- " with one cycle: a standard deviation or scatter of a single reading does
    // not exist, and the 0 the evaluation leaves in its cell would read as a measured figure.
    bool needsScatter;
};

// The per-position rows of each standard, as the document window names them.
const Column kVdiColumns[] = {
    {"s mean", 106, true}, {"x mean", 109, false}, {"US", 107, false}, {"PSB", 108, true}};
const Column kIsoColumns[] = {
    {"s+", 104, true}, {"s-", 105, true}, {"BL", 115, false}, {"PSB = R", 119, true}};

struct Scalar {
    const char* name;
    double ChannelScalars::*value;
    bool needsScatter;
};

const Scalar kAllScalars[] = {
    {"ReversalMin", &ChannelScalars::ReversalMin, false},
    {"ReversalMax", &ChannelScalars::ReversalMax, false},
    {"ReversalMean", &ChannelScalars::ReversalMean, false},
    {"SignedReversalMin", &ChannelScalars::SignedReversalMin, false},
    {"SignedReversalMax", &ChannelScalars::SignedReversalMax, false},
    {"SignedReversalMean", &ChannelScalars::SignedReversalMean, false},
    {"ScatterMin", &ChannelScalars::ScatterMin, false},
    {"ScatterMax", &ChannelScalars::ScatterMax, false},
    {"ScatterMean", &ChannelScalars::ScatterMean, false},
    {"RepeatPosMax", &ChannelScalars::RepeatPosMax, false},
    {"RepeatPosMean", &ChannelScalars::RepeatPosMean, false},
    {"RepeatNegMax", &ChannelScalars::RepeatNegMax, false},
    {"RepeatNegMean", &ChannelScalars::RepeatNegMean, false},
    {"RepeatMean", &ChannelScalars::RepeatMean, false},
    {"DeviationRange", &ChannelScalars::DeviationRange, false},
    {"Uncertainty", &ChannelScalars::Uncertainty, false},
    {"Accuracy", &ChannelScalars::Accuracy, false},
    {"SystematicError", &ChannelScalars::SystematicError, false},
    {"MeanDeviationRange", &ChannelScalars::MeanDeviationRange, false},
};

void printChannel(const t_kivdaten& record, int number, std::ostream& out) {
    const t_kivscandaten& channel = *record.Channel(number);
    const bool iso = record.IsShown(1);
    const bool scatter = channel.HasScatter();
    out << "\nChannel " << kChannelNames[number] << ": " << channel.Count(1) << " positions, "
        << channel.Count(2) << (channel.Count(2) == 1 ? " cycle, " : " cycles, ")
        << (channel.bidirectional ? "bidirectional" : "unidirectional") << ", "
        << LoadText(162, channel.procedure + 1) << "\n\n";
    out << std::setw(kColumnWidth) << "Pos [deg]";
    for (const Column& c :
         iso ? std::span<const Column>(kIsoColumns) : std::span<const Column>(kVdiColumns))
        out << std::setw(kColumnWidth) << c.heading;
    out << "\n";
    for (int p = 1; p <= channel.Count(1); ++p) {
        out << std::setw(kColumnWidth)
            << FormatNumber(kAutomaticDecimals, channel.NominalPosition(p));
        for (const Column& c :
             iso ? std::span<const Column>(kIsoColumns) : std::span<const Column>(kVdiColumns)) {
            const std::string text = c.needsScatter && !scatter
                                         ? notShown()
                                         : cellText(channel.ResultColumn(c.result)[p - 1]);
            out << std::setw(kColumnWidth) << text;
        }
        out << "\n";
    }
    out << "\n";
    for (const CharacteristicValue& v : CharacteristicValues(channel, iso)) {
        const std::string text = v.shown ? arcSeconds(v.value) : notShown();
        out << std::left << std::setw(10) << v.name << std::right << std::setw(kColumnWidth) << text
            << (v.shown ? " sec" : "") << "\n";
    }
}

} // namespace

int ParseStandard(const std::string& text) {
    if (text == "1" || text == "vdi3441") return 1;
    if (text == "2" || text == "vdi2617") return 2;
    if (text == "3" || text == "iso230-2") return 3;
    return 0;
}

void PrintEvaluation(const t_kivdaten& record, const std::string& fileName, std::ostream& out) {
    out << "File:     " << fileName << "\n";
    // The file's texts are Windows-1252; the terminal's may be anything.
    out << "Sample:   " << platform::qt::toLocal(record.sample.Text(t_xycomment::Name)) << "\n";
    out << "Measured: " << platform::qt::toLocal(record.sample.Text(t_xycomment::DateAndTime))
        << "\n";
    out << "Standard: " << platform::qt::toLocal(record.ParameterText(1)) << "\n";
    out << "Values in seconds of arc.\n";
    for (int number : {0, 1})
        if (record.Channel(number)->active) printChannel(record, number, out);
}

void PrintEvaluationJson(const t_kivdaten& record, const std::string& fileName, std::ostream& out) {
    BufferedText json(out);
    json << "{\"file\": " << jsonText(platform::qt::fromLocal(fileName))
         << ", \"standard\": " << record.Standard() << ", \"channels\": {";
    for (int number : {0, 1}) {
        const t_kivscandaten& channel = *record.Channel(number);
        json << (number ? ", \"" : "\"") << kChannelNames[number]
             << "\": {\"active\": " << (channel.active ? "true" : "false");
        const int positions = channel.Count(1);
        if (channel.active) {
            json << ", \"positions\": " << positions << ", \"cycles\": " << channel.Count(2)
                 << ", \"bidirectional\": " << (channel.bidirectional ? "true" : "false")
                 << ", \"procedure\": " << channel.procedure << ", \"nominal\": [";
            const MeasuredValue* nominal = channel.ResultColumn(0);
            for (int p = 0; p < positions; ++p)
                json << (p ? ", " : "") << nominal[p].Value();
            json << "], \"scalars\": {";
            bool first = true;
            for (const Scalar& s : kAllScalars) {
                json << (first ? "\"" : ", \"") << s.name << "\": " << channel.Scalars().*s.value;
                first = false;
            }
            json << "}, \"results\": {";
            for (int r = t_kivscandaten::FirstResult; r <= t_kivscandaten::LastResult; ++r) {
                json << (r > t_kivscandaten::FirstResult ? ", \"" : "\"") << r << "\": [";
                const MeasuredValue* column = channel.ResultColumn(r);
                for (int p = 0; p < positions; ++p) {
                    json << (p ? ", " : "");
                    if (column[p].IsValid())
                        json << column[p].Value();
                    else
                        json << "null";
                }
                json << "]";
            }
            json << "}";
        }
        json << "}";
    }
    json << "}}\n";
}

std::string JsonText(const std::string& text) {
    return jsonText(text);
}

int LoadMeasurementFile(const std::string& path, t_kivdaten& record, std::ostream& err,
                        int standard) {
    std::string problem;
    if (!LoadMeasurement(path, record, standard, &problem)) {
        err << FormatText(MessageText::ReadFileError, path) << "\n";
        if (!problem.empty()) err << problem << "\n";
        return kExitInputRefused;
    }
    return kExitOk;
}

int RunEvaluate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    // The command reads a file of up to some ten megabytes and then builds the channels'
    // matrices: the memory of the file's text is kept for them instead of going back to the
    // system and being asked for again page by page, which cost the command several
    // milliseconds on the largest files.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    std::string path;
    int standard = 0;
    bool json = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--json") {
            json = true;
        } else if (a == "--standard" && i + 1 < arguments.size()) {
            standard = ParseStandard(arguments[++i]);
            if (standard == 0) {
                err << "kiv evaluate: unknown standard " << arguments[i]
                    << " (use 1, 2, 3, vdi3441, vdi2617 or iso230-2)\n";
                return kExitUsage;
            }
        } else if (!a.empty() && a[0] != '-' && path.empty()) {
            path = a;
        } else {
            err << "usage: kiv evaluate FILE.ASC [--standard N] [--json]\n";
            return kExitUsage;
        }
    }
    if (path.empty()) {
        err << "usage: kiv evaluate FILE.ASC [--standard N] [--json]\n";
        return kExitUsage;
    }
    // Loading evaluates every channel, once, under the standard asked for.
    t_kivdaten record;
    if (const int code = LoadMeasurementFile(path, record, err, standard); code != kExitOk)
        return code;
    if (json)
        PrintEvaluationJson(record, path, out);
    else
        PrintEvaluation(record, path, out);
    return kExitOk;
}
