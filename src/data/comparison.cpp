#include "data/comparison.h"

#include "base/numbertext.h"
#include "data/characteristics.h"
#include "data/kivdaten.h"
#include "data/kivscandaten.h"

#include <algorithm>
#include <cmath>

namespace {

using R = t_kivscandaten::Result;

// Nominal positions closer than this are the same angle (files keep a few decimals).
constexpr double kSameAngle = 1e-4;
// A first measurement whose curve scatters less than this (arc seconds, standard deviation)
// has nothing a table could have removed: shape and factor would be those of noise.
constexpr double kFlat = 0.05;
// Thresholds of the verdict: a shape counts as the same above this correlation; a factor is
// "about 2" or "about 1" within these bounds; a range changes when it moves by a quarter.
constexpr double kSameShape = 0.9;
constexpr double kDoubleLow = 1.6, kDoubleHigh = 2.4;
constexpr double kOnceLow = 0.75, kOnceHigh = 1.3;
constexpr double kBetter = 0.75, kWorse = 1.25;

MeasurementComparison refused(ComparisonError error, int which = 0, int position = 0,
                              int channel = 0) {
    MeasurementComparison c;
    c.error = error;
    c.channel = channel;
    c.which = which;
    c.position = position;
    return c;
}

int firstCommonChannel(const t_kivdaten& a, const t_kivdaten& b) {
    for (int c : {0, 1})
        if (a.Channel(c)->active && b.Channel(c)->active) return c;
    return -1;
}

// The mean deviation of every position relative to position 1, or the first position without.
int curve(const t_kivscandaten& channel, std::vector<double>& values) {
    const MeasuredValue* mean = channel.ResultColumn(R::SystematicDeviation);
    const int positions = channel.Count(t_kivscandaten::CountKind::Positions);
    for (int p = 0; p < positions; ++p) {
        if (!mean[p].IsValid() || !std::isfinite(mean[p].Value())) return p + 1;
        values.push_back(mean[p].Value() - mean[0].Value());
    }
    return 0;
}

double range(const std::vector<double>& v) {
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    return *high - *low;
}

// Correlation and least-squares factor of b on a, both without their mean; the standard
// deviation of a.
struct Shape {
    double correlation = 0.0, factor = 0.0, spreadA = 0.0;
};
Shape shapeOf(const std::vector<double>& a, const std::vector<double>& b) {
    const double n = static_cast<double>(a.size());
    double meanA = 0, meanB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        meanA += a[i] / n;
        meanB += b[i] / n;
    }
    double aa = 0, bb = 0, ab = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        aa += (a[i] - meanA) * (a[i] - meanA);
        bb += (b[i] - meanB) * (b[i] - meanB);
        ab += (a[i] - meanA) * (b[i] - meanB);
    }
    Shape s;
    s.spreadA = std::sqrt(aa / n);
    if (aa > 0) s.factor = ab / aa;
    if (aa > 0 && bb > 0) s.correlation = ab / std::sqrt(aa * bb);
    return s;
}

std::string number(double value, int decimals) {
    return FormatNumber(decimals, value);
}

void judge(MeasurementComparison& c, double spreadBefore) {
    const std::string figures =
        " (correlation " + number(c.correlation, 2) + ", factor " + number(c.factor, 2) + ")";
    const std::string ranges = "the range of the mean deviation went from " +
                               number(c.rangeBefore, 3) + " to " + number(c.rangeAfter, 3) +
                               " arcsec";
    const double ratio = c.rangeBefore > 0 ? c.rangeAfter / c.rangeBefore : 1.0;
    if (spreadBefore < kFlat) {
        c.verdict = ComparisonVerdict::NothingToCompare;
        c.verdictText =
            "The first measurement shows no deviation a table could remove; " + ranges + ".";
    } else if (c.correlation >= kSameShape && c.factor >= kDoubleLow && c.factor <= kDoubleHigh) {
        c.verdict = ComparisonVerdict::WrongSign;
        c.verdictText = "WRONG SIGN: the table was probably loaded with the wrong sign. The "
                        "deviation has the same shape and about twice the size" +
                        figures + "; " + ranges + ".";
    } else if (c.correlation >= kSameShape && c.factor >= kOnceLow && c.factor <= kOnceHigh) {
        c.verdict = ComparisonVerdict::NotLoaded;
        c.verdictText = "NOT LOADED: the table was probably not loaded, or is not switched on. "
                        "The deviation is the same as before" +
                        figures + "; " + ranges + ".";
    } else if (c.correlation <= -kSameShape && -c.factor >= kOnceLow && -c.factor <= kOnceHigh) {
        c.verdict = ComparisonVerdict::Overcompensated;
        c.verdictText = "TWICE: the table probably acts twice (loaded twice, on top of an "
                        "earlier table, or with twice its values). The deviation is the mirror "
                        "image of the one before" +
                        figures + "; " + ranges + ".";
    } else if (ratio <= kBetter) {
        c.verdict = ComparisonVerdict::Improved;
        c.verdictText =
            "The compensation worked: " + ranges + " (" + number(c.rangeChangePercent, 1) + " %).";
    } else if (ratio >= kWorse) {
        c.verdict = ComparisonVerdict::Worse;
        c.verdictText = "The deviation grew: " + ranges + " (+" + number(c.rangeChangePercent, 1) +
                        " %). Check the table and how it was "
                        "loaded" +
                        figures + ".";
    } else {
        c.verdict = ComparisonVerdict::Unchanged;
        c.verdictText = "No clear change: " + ranges + " (" + number(c.rangeChangePercent, 1) +
                        " %)" + figures + ".";
    }
}

const char* channelName(int channel) {
    return channel == 1 ? "Y" : "X";
}

// A field of a CSV line: quoted when it holds a separator, a quote or a line end.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char ch : text)
        out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return out + "\"";
}

} // namespace

MeasurementComparison CompareMeasurements(const t_kivdaten& before, const t_kivdaten& after,
                                          int channel, bool iso) {
    if (channel < 0) {
        channel = firstCommonChannel(before, after);
        if (channel < 0) return refused(ComparisonError::NoCommonChannel);
    }
    const t_kivscandaten& b = *before.Channel(channel);
    const t_kivscandaten& a = *after.Channel(channel);
    if (!b.active) return refused(ComparisonError::ChannelNotMeasured, 1, 0, channel);
    if (!a.active) return refused(ComparisonError::ChannelNotMeasured, 2, 0, channel);
    const int positions = b.Count(t_kivscandaten::CountKind::Positions);
    if (positions < 3) return refused(ComparisonError::TooFewPositions);
    if (a.Count(t_kivscandaten::CountKind::Positions) != positions)
        return refused(ComparisonError::DifferentPositions);
    for (int p = 1; p <= positions; ++p)
        if (!(std::fabs(a.NominalPosition(p) - b.NominalPosition(p)) < kSameAngle))
            return refused(ComparisonError::DifferentPositions, 0, p);

    MeasurementComparison c;
    c.channel = channel;
    c.iso = iso;
    if (const int p = curve(b, c.before); p > 0)
        return refused(ComparisonError::PositionNotMeasured, 1, p);
    if (const int p = curve(a, c.after); p > 0)
        return refused(ComparisonError::PositionNotMeasured, 2, p);
    for (int p = 1; p <= positions; ++p) {
        c.nominal.push_back(b.NominalPosition(p));
        c.difference.push_back(c.after[static_cast<size_t>(p - 1)] -
                               c.before[static_cast<size_t>(p - 1)]);
    }
    c.rangeBefore = range(c.before);
    c.rangeAfter = range(c.after);
    c.rangeChangePercent =
        c.rangeBefore > 0 ? 100.0 * (c.rangeAfter - c.rangeBefore) / c.rangeBefore : 0.0;
    const Shape shape = shapeOf(c.before, c.after);
    c.correlation = shape.correlation;
    c.factor = shape.factor;
    judge(c, shape.spreadA);

    const std::vector<CharacteristicValue> valuesBefore = CharacteristicValues(b, iso);
    const std::vector<CharacteristicValue> valuesAfter = CharacteristicValues(a, iso);
    for (size_t i = 0; i < valuesBefore.size(); ++i) {
        ComparedValue v;
        v.name = valuesBefore[i].name;
        v.before = valuesBefore[i].value;
        v.after = valuesAfter[i].value;
        v.shown = valuesBefore[i].shown && valuesAfter[i].shown;
        v.hasChange = v.shown && v.before != 0.0;
        if (v.hasChange) v.changePercent = 100.0 * (v.after - v.before) / std::fabs(v.before);
        c.values.push_back(v);
    }
    return c;
}

std::string ComparisonErrorText(const MeasurementComparison& c, const std::string& beforeName,
                                const std::string& afterName) {
    const std::string& file = c.which == 2 ? afterName : beforeName;
    switch (c.error) {
    case ComparisonError::None:
        return {};
    case ComparisonError::ChannelNotMeasured:
        return file + " holds no measurement of channel " + channelName(c.channel);
    case ComparisonError::NoCommonChannel:
        return "no channel is measured in both " + beforeName + " and " + afterName;
    case ComparisonError::TooFewPositions:
        return "a comparison needs at least 3 positions";
    case ComparisonError::DifferentPositions:
        return c.position > 0
                   ? "position " + std::to_string(c.position) +
                         " lies at another nominal position in " + afterName + " than in " +
                         beforeName
                   : beforeName + " and " + afterName + " have different numbers of positions";
    case ComparisonError::PositionNotMeasured:
        return "position " + std::to_string(c.position) + " of " + file + " lacks readings";
    }
    return {};
}

std::string ComparisonSeconds(double value) {
    return FormatNumber(3, value);
}

std::string ComparisonChange(const ComparedValue& v) {
    if (!v.hasChange) return "---";
    // A change that rounds to nothing carries no sign.
    if (std::fabs(v.changePercent) < 0.05) return "0.0 %";
    return (v.changePercent > 0 ? "+" : "") + FormatNumber(1, v.changePercent) + " %";
}

std::string ComparisonSummary(const MeasurementComparison& c, const std::string& beforeName,
                              const std::string& afterName, const std::string& standardName) {
    std::string text = "Before:   " + beforeName + "\nAfter:    " + afterName +
                       "\nChannel:  " + channelName(c.channel) + "\nStandard: " + standardName +
                       "\nValues in seconds of arc.\n\n" + c.verdictText + "\n\n";
    const auto cell = [](std::string s, size_t width) {
        return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
    };
    text += "          " + cell("before", 12) + cell("after", 12) + cell("change", 12) + "\n";
    for (const ComparedValue& v : c.values) {
        std::string name = v.name;
        name.resize(10, ' ');
        text += name + cell(v.shown ? ComparisonSeconds(v.before) : "---", 12) +
                cell(v.shown ? ComparisonSeconds(v.after) : "---", 12) +
                cell(ComparisonChange(v), 12) + "\n";
    }
    return text;
}

std::string ComparisonCsv(const MeasurementComparison& c, const std::string& beforeName,
                          const std::string& afterName, const std::string& standardName) {
    std::string text = "before," + csvField(beforeName) + "\nafter," + csvField(afterName) +
                       "\nchannel," + channelName(c.channel) + "\nstandard," +
                       csvField(standardName) + "\nverdict," + csvField(c.verdictText) +
                       "\ncorrelation," + number(c.correlation, 4) + "\nfactor," +
                       number(c.factor, 4) +
                       "\n\ncharacteristic,before_arcsec,after_arcsec,"
                       "change_percent\n";
    for (const ComparedValue& v : c.values)
        text += csvField(v.name) + "," + (v.shown ? ComparisonSeconds(v.before) : "") + "," +
                (v.shown ? ComparisonSeconds(v.after) : "") + "," +
                (v.hasChange ? number(std::fabs(v.changePercent) < 0.05 ? 0.0 : v.changePercent, 1)
                             : "") +
                "\n";
    text += "\nposition_deg,before_arcsec,after_arcsec,difference_arcsec\n";
    for (size_t i = 0; i < c.nominal.size(); ++i)
        text += FormatNumber(kAutomaticDecimals, c.nominal[i]) + "," +
                ComparisonSeconds(c.before[i]) + "," + ComparisonSeconds(c.after[i]) + "," +
                ComparisonSeconds(c.difference[i]) + "\n";
    return text;
}
