#include "report/resultpanel.h"

#include "base/messagetext.h"
#include "base/numbertext.h"
#include "data/kivdaten.h"
#include "settings/valuetext.h"

#include <span>

namespace {

using R = t_kivscandaten::Result;

constexpr int kNoFigureText = 248; // item 1: " --- "

// One label of a panel: its caption, the characteristic it shows, the result column whose
// valid cells it was gathered from, and whether it needs more than one cycle.
struct LabelSpec {
    const char* caption;
    double ChannelScalars::*value;
    int source;
    bool needsScatter;
};

// clang-format off
const LabelSpec kVdiLabels[] = {
    {"P\\sS min\\x\\t044= %1", &ChannelScalars::ScatterMin, R::PositionScatter, true},
    {"P\\sS max\\x\\t044= %1", &ChannelScalars::ScatterMax, R::PositionScatter, true},
    {"P\\sS mid\\x\\t044= %1", &ChannelScalars::ScatterMean, R::PositionScatter, true},
    {"U\\s min\\x\\t038= %1", &ChannelScalars::ReversalMin, R::ReversalSpan, false},
    {"U\\s max\\x\\t038= %1", &ChannelScalars::ReversalMax, R::ReversalSpan, false},
    {"U\\s mid\\x\\t038= %1", &ChannelScalars::ReversalMean, R::ReversalSpan, false},
    {"P\\sa\\x\\t020= %1", &ChannelScalars::DeviationRange, R::SystematicDeviation, false},
    {"P\\s\\x\\t020= %1", &ChannelScalars::Uncertainty, R::SystematicDeviation, false},
};
// The symbol font's arrows are the bytes 0xAD (up) and 0xAF (down) after "\2".
const LabelSpec kIsoLabels[] = {
    {"\\mR\\x\\2\xAD\\1\\t048= %1", &ChannelScalars::RepeatPosMean, R::RepeatabilityPositive, true},
    {"R\\2\xAD\\1\\s max\\x\\t048= %1", &ChannelScalars::RepeatPosMax, R::RepeatabilityPositive, true},
    {"\\mR\\x\\2\xAF\\1\\t048= %1", &ChannelScalars::RepeatNegMean, R::RepeatabilityNegative, true},
    {"R\\2\xAF\\1\\s max\\x\\t048= %1", &ChannelScalars::RepeatNegMax, R::RepeatabilityNegative, true},
    {"\\mR\\x\\t020= %1", &ChannelScalars::RepeatMean, R::RepeatabilityBidirectional, true},
    {"B\\s max\\x\\t038= %1", &ChannelScalars::ReversalMax, R::ReversalSpan, false},
    {"\\mB\\x\\t038= %1", &ChannelScalars::ReversalMean, R::ReversalSpan, false},
    {"A\\t020= %1", &ChannelScalars::Accuracy, R::SystematicDeviation, false},
    {"E\\t020= %1", &ChannelScalars::SystematicError, R::SystematicDeviation, false},
    {"M\\t020= %1", &ChannelScalars::MeanDeviationRange, R::SystematicDeviation, false},
};
// clang-format on

// The characteristics are gathered over the valid cells of a result column; where the column
// has none (a direction never measured, positions not yet measured) the characteristic is the
// evaluation's 0 placeholder, not a figure.
bool hasFigures(const t_kivscandaten& channel, int result) {
    const MeasuredValue* column = channel.ResultColumn(result);
    const int positions = channel.Count(t_kivscandaten::CountKind::Positions);
    if (!column) return false;
    for (int p = 0; p < positions; ++p)
        if (column[p].IsValid()) return true;
    return false;
}

} // namespace

std::vector<ResultLabel> ResultPanelLabels(const t_kivdaten& record, int channelNumber) {
    std::vector<ResultLabel> labels;
    const t_kivscandaten* channel = record.Channel(channelNumber == 1 ? 1 : 0);
    // A channel that is not measured has no panel.
    if (!channel || !channel->active) return labels;
    const bool degrees = record.Flag(t_kivdaten::UnitDegrees);
    const bool iso = record.IsShown(t_kivdaten::ShownKind::IsoStandard);
    const std::span<const LabelSpec> specs =
        iso ? std::span<const LabelSpec>(kIsoLabels) : std::span<const LabelSpec>(kVdiLabels);
    const std::string none = LoadText(kNoFigureText, 1);
    for (const LabelSpec& spec : specs) {
        const bool figure =
            (!spec.needsScatter || channel->HasScatter()) && hasFigures(*channel, spec.source);
        const std::string value =
            figure ? FormatResultValue(channel->Scalars().*spec.value, degrees) : none;
        labels.push_back({ReplaceAll(spec.caption, "%1", value), !figure});
    }
    return labels;
}

std::string FormatResultValue(double seconds, bool degrees) {
    return degrees ? FormatNumber(5, seconds / 3600.0) + "\xB0" : FormatNumber(3, seconds) + " ''";
}
