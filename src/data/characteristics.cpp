#include "data/characteristics.h"

#include "data/kivscandaten.h"

#include <span>

namespace {

struct Scalar {
    const char* name;
    double ChannelScalars::*value;
    bool needsScatter;
};

const Scalar kVdiScalars[] = {
    {"Ps min", &ChannelScalars::ScatterMin, true},  {"Ps max", &ChannelScalars::ScatterMax, true},
    {"Ps mid", &ChannelScalars::ScatterMean, true}, {"U min", &ChannelScalars::ReversalMin, false},
    {"U max", &ChannelScalars::ReversalMax, false}, {"U mid", &ChannelScalars::ReversalMean, false},
    {"Pa", &ChannelScalars::DeviationRange, false}, {"P", &ChannelScalars::Uncertainty, false},
};
const Scalar kIsoScalars[] = {
    {"R+ mean", &ChannelScalars::RepeatPosMean, true},
    {"R+ max", &ChannelScalars::RepeatPosMax, true},
    {"R- mean", &ChannelScalars::RepeatNegMean, true},
    {"R- max", &ChannelScalars::RepeatNegMax, true},
    {"R mean", &ChannelScalars::RepeatMean, true},
    {"B max", &ChannelScalars::ReversalMax, false},
    {"B mean", &ChannelScalars::ReversalMean, false},
    {"A", &ChannelScalars::Accuracy, false},
    {"E", &ChannelScalars::SystematicError, false},
    {"M", &ChannelScalars::MeanDeviationRange, false},
};

} // namespace

std::vector<CharacteristicValue> CharacteristicValues(const t_kivscandaten& channel, bool iso) {
    const bool scatter = channel.HasScatter();
    std::vector<CharacteristicValue> values;
    for (const Scalar& s :
         iso ? std::span<const Scalar>(kIsoScalars) : std::span<const Scalar>(kVdiScalars))
        values.push_back({s.name, channel.Scalars().*s.value, !s.needsScatter || scatter});
    return values;
}
