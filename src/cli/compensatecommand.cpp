#include "cli/compensatecommand.h"

#include "base/messagetext.h"
#include "base/safefile.h"
#include "cli/evaluatecommand.h"
#include "cli/exitcodes.h"
#include "data/compensation.h"
#include "data/kivdaten.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace {

constexpr char kUsage[] =
    "usage: kiv compensate FILE.ASC --format csv|siemens|linuxcnc|beckhoff|fanuc|heidenhain\n"
    "           [--channel X|Y] [--direction mean|both] [--sign deviation|correction]\n"
    "           [--axis NAME] [--out FILE]\n"
    "           [--detection-unit DEG] [--magnification N] [--reference-point N]   (fanuc)\n"
    "           [--axis-number N]                                                 (beckhoff)\n";
// Why a table cannot be made.
constexpr int kRefusedText = 8128;

struct Options {
    std::string path;
    std::string out;
    bool formatGiven = false;
    int channel = -1; // the first active one
    CompensationRequest request;
};

// The whole text as a number, nothing before or after it.
template <class T> bool parseNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool parse(const std::vector<std::string>& arguments, Options& o, std::ostream& err) {
    CompensationRequest& r = o.request;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--home" || a == "--out" || a == "--format" || a == "--channel" ||
            a == "--direction" || a == "--sign" || a == "--axis" || a == "--detection-unit" ||
            a == "--magnification" || a == "--reference-point" || a == "--axis-number") {
            if (i + 1 >= arguments.size()) return false;
            const std::string& v = arguments[++i];
            if (a == "--out") {
                o.out = v;
            } else if (a == "--format") {
                if (!ParseCompensationFormat(v, r.format)) {
                    err << "kiv compensate: unknown format " << v << "\n";
                    return false;
                }
                o.formatGiven = true;
            } else if (a == "--channel") {
                if (v == "X" || v == "x")
                    o.channel = 0;
                else if (v == "Y" || v == "y")
                    o.channel = 1;
                else
                    return false;
            } else if (a == "--direction") {
                if (v != "mean" && v != "both") return false;
                r.direction =
                    v == "mean" ? CompensationDirection::Mean : CompensationDirection::Both;
            } else if (a == "--sign") {
                if (v != "deviation" && v != "correction") return false;
                r.signGiven = true;
                r.sign =
                    v == "deviation" ? CompensationSign::Deviation : CompensationSign::Correction;
            } else if (a == "--axis") {
                r.axis = v;
            } else if (a == "--detection-unit") {
                if (!parseNumber(v, r.detectionUnit) || !(r.detectionUnit > 0.0) ||
                    r.detectionUnit > 1.0) {
                    err << "kiv compensate: the detection unit is a number of degrees, above 0 and "
                           "at most 1\n";
                    return false;
                }
            } else if (a == "--magnification") {
                if (!parseNumber(v, r.magnification) || r.magnification < 1 ||
                    r.magnification > kMaximumCompensationMagnification) {
                    err << "kiv compensate: the magnification is a whole number from 1 to "
                        << kMaximumCompensationMagnification << "\n";
                    return false;
                }
            } else if (a == "--reference-point") {
                if (!parseNumber(v, r.referencePoint) || r.referencePoint < 0) {
                    err << "kiv compensate: the reference point is a whole number from 0\n";
                    return false;
                }
            } else if (a == "--axis-number") {
                if (!parseNumber(v, r.axisNumber) || r.axisNumber < 1 ||
                    r.axisNumber > kMaximumCompensationAxisNumber) {
                    err << "kiv compensate: the axis number is a whole number from 1 to "
                        << kMaximumCompensationAxisNumber << "\n";
                    return false;
                }
            }
        } else if (!a.empty() && a[0] != '-' && o.path.empty()) {
            o.path = a;
        } else {
            return false;
        }
    }
    return !o.path.empty() && o.formatGiven;
}

// Mistakes in the options are usage errors; everything else is the measurement's.
bool isUsageError(CompensationError error) {
    return error == CompensationError::MissingAxisName ||
           error == CompensationError::InvalidAxisName ||
           error == CompensationError::InvalidParameter ||
           error == CompensationError::OneTableFormat;
}

} // namespace

int RunCompensate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    Options o;
    if (!parse(arguments, o, err)) {
        err << kUsage;
        return kExitUsage;
    }
    t_kivdaten record;
    if (const int code = LoadMeasurementFile(o.path, record, err); code != kExitOk) return code;
    const bool channelGiven = o.channel >= 0;
    if (!channelGiven) o.channel = record.Channel(0)->active ? 0 : 1;
    const t_kivscandaten& channel = *record.Channel(o.channel);
    const char* const name = o.channel == 0 ? "X" : "Y";
    if (!channel.active) {
        if (channelGiven)
            err << "kiv compensate: channel " << name << " holds no measurement\n";
        else
            err << "kiv compensate: " << o.path << " holds no measured channel\n";
        return kExitInputRefused;
    }

    CompensationRequest& r = o.request;
    r.source = o.path;
    r.channelName.assign(1, *name);
    const CompensationResult table = MakeCompensationTable(channel, r);
    if (!table.ok()) {
        std::string why = FormatText(kRefusedText, o.path + ", channel " + name + ": " +
                                                       CompensationErrorText(table, channel));
        std::replace(why.begin(), why.end(), '\n', ' ');
        err << "kiv compensate: message " << kRefusedText << ": " << why << "; no table written\n";
        if (isUsageError(table.error)) {
            err << kUsage;
            return kExitUsage;
        }
        return kExitInputRefused;
    }

    // The notes say what the numbers are: where the table takes standard output they must not
    // end up in it. They follow the table, once it is written: notes about a table that never
    // arrived would read as a success.
    std::ostream& notes = o.out.empty() ? err : out;
    if (o.out.empty()) {
        out << table.text;
        out.flush();
        if (!out) {
            err << FormatText(MessageText::WriteFileError, "(standard output)") << "\n";
            return kExitOutputFailed;
        }
    } else if (!WriteFileReplacing(o.out, table.text)) {
        err << FormatText(MessageText::WriteFileError, o.out) << "\n";
        return kExitOutputFailed;
    }
    for (const std::string& line : table.notes)
        notes << line << "\n";
    if (!o.out.empty()) notes << table.points << " points written to " << o.out << "\n";
    return kExitOk;
}
