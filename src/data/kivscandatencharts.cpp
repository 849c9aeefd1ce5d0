// The chart series of a channel and which of them a chart shows.
#include "data/kivscandaten.h"

#include "base/messagetext.h"
#include "charts/grafikgroup.h"
#include "charts/messgraph.h"
#include "settings/global2dgrafikparameter.h"

#include <algorithm>
#include <initializer_list>

namespace {

using Group = t_kivscandaten::GroupNumber;
using R = t_kivscandaten;
using Mark = t_2dgrafikobject::DisplayMark;

struct SeriesInfo {
    int number;
    const char* chartName;
    int captionText, captionItem;
};

// Results with a chart name or a legend caption; the others are unnamed and hidden.
constexpr SeriesInfo kSeries[] = {
    {R::MeanPositive, "Grafik-Mittelwerte-positiv", 257, 1},
    {R::MeanNegative, "Grafik-Mittelwerte-negativ", 257, 2},
    {R::MeanAll, "Grafik-Mittelwerte", 257, 3},
    {R::DeviationMean, "Grafik-Standardabweichung", 257, 4},
    {R::ReversalSpan, "Grafik-Umkehrspanne", 258, 2},
    {R::PositionScatter, "Grafik-PSB", 258, 3},
    {R::SystematicDeviation, "Grafik-SystematAbweichung", 258, 1},
    {R::ReversalBandHigh, nullptr, 259, 2},
    {R::ReversalBandLow, nullptr, 259, 2},
    {R::ScatterBandHigh, nullptr, 259, 3},
    {R::ScatterBandLow, nullptr, 259, 3},
    {R::SignedReversal, nullptr, 260, 1},
    {R::RepeatabilityBidirectional, nullptr, 260, 2},
    {R::PositiveHigh, "Grafik-Mittelwerte-positiv-RPT", 261, 1},
    {R::PositiveLow, nullptr, 261, 1},
    {R::NegativeHigh, "Grafik-Mittelwerte-negativ-RPT", 261, 2},
    {R::NegativeLow, nullptr, 261, 2},
};

const SeriesInfo* infoOf(int number) {
    for (const SeriesInfo& info : kSeries)
        if (info.number == number) return &info;
    return nullptr;
}

// Style entries of the chart parameters and the objects that take them.
struct StyleEntry {
    int entry;
    std::initializer_list<int> objects; // result numbers, or the group pseudo numbers
};

const StyleEntry kStyleEntries[] = {
    {2, {Group::Positive}},
    {3, {Group::Negative}},
    {4, {R::MeanPositive}},
    {5, {R::MeanNegative}},
    {6, {R::MeanAll}},
    {7, {R::PositiveHigh, R::PositiveLow}},
    {8, {R::NegativeHigh, R::NegativeLow}},
    {9, {R::DeviationMean}},
    {10, {R::SystematicDeviation}},
    {11, {R::ReversalSpan, R::SignedReversal, R::ReversalBandHigh, R::ReversalBandLow}},
    {12,
     {R::PositionScatter, R::RepeatabilityBidirectional, R::ScatterBandHigh, R::ScatterBandLow}},
};

// Markers at the measured positions, one shape per curve so that the curves stay apart in grey
// print: readings small crosses, the means filled shapes.
struct MarkerInfo {
    int number; // result number, or the group pseudo number for the readings of a direction
    int style, size;
};
constexpr MarkerInfo kMarkers[] = {
    {Group::Positive, 3, 2}, {Group::Negative, 1, 2}, {R::MeanPositive, 4, 3},
    {R::MeanNegative, 2, 2}, {R::MeanAll, 5, 3},      {R::SystematicDeviation, 3, 3},
};

void setMarker(t_mwarraygraph& series, int number) {
    for (const MarkerInfo& m : kMarkers)
        if (m.number == number) {
            series.SetMarker(m.style, m.size, 0);
            series.fillMarkersWithPen = true;
        }
}

void addOnce(std::vector<t_2dgrafikobject*>& list, t_2dgrafikobject* object) {
    if (object && std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
}

} // namespace

t_kivscandaten::t_kivscandaten()
    : raw_(std::make_unique<t_messwertmatrix>(4, 4)),
      results_(std::make_unique<t_messwertmatrix>(33, 4)) {
    for (int column = 0; column < kReservedColumns; ++column) {
        auto series = std::make_unique<t_mwarraygraph>(raw_.get(), 0, column);
        series->SetVisible(false);
        rawSeries_.push_back(std::move(series));
    }
    for (int number = FirstResult; number <= LastResult; ++number) {
        auto series = std::make_unique<t_mwarraygraph>(results_.get(), 0, number - 100);
        const SeriesInfo* info = infoOf(number);
        if (info && info->chartName) series->name = info->chartName;
        if (info) series->caption = LoadText(info->captionText, info->captionItem);
        series->SetVisible(!series->caption.empty());
        resultSeries_[static_cast<size_t>(number - FirstResult)] = std::move(series);
    }
    groups_[0] = std::make_unique<t_grafikgroup>();
    groups_[0]->name = "Grafik-Istwerte-positiv";
    groups_[1] = std::make_unique<t_grafikgroup>();
    groups_[1]->name = "Grafik-Istwerte-negativ";
    for (int number = FirstResult; number <= LastResult; ++number)
        setMarker(*ChartSeries(number), number);
    // The program's own lines until settings or a file give others.
    t_global2dgrafikparameter defaults(12);
    ApplyDefaultChartLines(defaults, 0);
    ApplyChartStyle(defaults);
}

std::string t_kivscandaten::ChartName(int number) {
    if (number == Group::Positive) return "Grafik-Istwerte-positiv";
    if (number == Group::Negative) return "Grafik-Istwerte-negativ";
    const SeriesInfo* info = infoOf(number);
    return info && info->chartName ? info->chartName : std::string();
}

void t_kivscandaten::rebuildCycleSeries() {
    rawSeries_.resize(kReservedColumns); // leaving series detach from their group
    for (int column = kReservedColumns; column < raw_->Columns(); ++column) {
        const int direction = column % 2; // 2k + 2 positive, 2k + 3 negative
        auto series = std::make_unique<t_mwarraygraph>(raw_.get(), 0, column);
        series->caption = LoadText(256, direction + 1);
        series->SetVisible(true);
        setMarker(*series, direction == 0 ? Group::Positive : Group::Negative);
        groups_[static_cast<size_t>(direction)]->Attach(series.get());
        rawSeries_.push_back(std::move(series));
    }
    groups_[0]->ApplyStyleToMembers();
    groups_[1]->ApplyStyleToMembers();
}

t_mwarraygraph* t_kivscandaten::ChartSeries(int number) const {
    if (number >= 0 && number < kReservedColumns)
        return rawSeries_[static_cast<size_t>(number)].get();
    if (number >= FirstResult && number <= LastResult)
        return resultSeries_[static_cast<size_t>(number - FirstResult)].get();
    return nullptr;
}

t_mwarraygraph* t_kivscandaten::CycleChartSeries(int cycle, int direction) const {
    if (direction < 0 || direction > 1 || cycle < 1 || cycle > Count(CountKind::Cycles))
        return nullptr;
    const size_t index = static_cast<size_t>(2 * cycle + 2 + direction);
    return index < rawSeries_.size() ? rawSeries_[index].get() : nullptr;
}

t_grafikgroup& t_kivscandaten::Group(int direction) const {
    return *groups_[direction == 0 ? 0 : 1];
}

void t_kivscandaten::ApplyChartStyle(const t_global2dgrafikparameter& parameters) {
    for (const StyleEntry& style : kStyleEntries) {
        const t_grafikentry* entry = parameters.Entry(style.entry);
        if (!entry) continue;
        for (int number : style.objects) {
            t_drawobject* object =
                number == Group::Positive   ? static_cast<t_drawobject*>(groups_[0].get())
                : number == Group::Negative ? static_cast<t_drawobject*>(groups_[1].get())
                                            : ChartSeries(number);
            object->SetLine(entry->lineStyle, entry->lineWidth,
                            static_cast<std::uint32_t>(entry->color), entry->shown);
        }
    }
    for (int cycle = 1; cycle <= Count(CountKind::Cycles); ++cycle)
        for (int direction : {0, 1})
            groups_[static_cast<size_t>(direction)]->Attach(CycleChartSeries(cycle, direction));
    groups_[0]->ApplyStyleToMembers();
    groups_[1]->ApplyStyleToMembers();
}

void t_kivscandaten::StoreChartStyle(t_global2dgrafikparameter& parameters) const {
    for (const StyleEntry& style : kStyleEntries) {
        t_grafikentry* entry = parameters.Entry(style.entry);
        if (!entry) continue;
        const int number = *style.objects.begin();
        const t_drawobject* object =
            number == Group::Positive   ? static_cast<const t_drawobject*>(groups_[0].get())
            : number == Group::Negative ? static_cast<const t_drawobject*>(groups_[1].get())
                                        : ChartSeries(number);
        entry->lineStyle = object->GetStyle(t_drawobject::StyleIndex::PenStyle);
        entry->lineWidth = object->GetStyle(t_drawobject::StyleIndex::PenWidth);
        entry->color = object->GetStyle(t_drawobject::StyleIndex::PenColour);
        entry->shown = object->IsVisible();
    }
}

void t_kivscandaten::SelectChartSeries(int standard, int view,
                                       std::vector<t_2dgrafikobject*>& list) const {
    if (!active) return;
    const bool scatter = HasScatter();
    auto add = [&](std::initializer_list<int> numbers, bool emphasised) {
        for (int number : numbers) {
            t_mwarraygraph* series = ChartSeries(number);
            if (emphasised) series->SetMark(Mark::Emphasised, true);
            addOnce(list, series);
        }
    };
    auto forCycles = [&](auto action) {
        for (int cycle = 1; cycle <= Count(CountKind::Cycles); ++cycle)
            for (int direction : {0, 1})
                action(CycleChartSeries(cycle, direction));
    };
    if (standard == 0) {
        forCycles([&](t_mwarraygraph* s) { addOnce(list, s); });
        add({MeanPositive, MeanNegative, MeanAll}, false);
        return;
    }
    const std::initializer_list<int> removed = {PositiveHigh,     PositiveLow,
                                                NegativeHigh,     NegativeLow,
                                                DeviationMean,    ReversalSpan,
                                                PositionScatter,  SystematicDeviation,
                                                ReversalBandHigh, ReversalBandLow,
                                                ScatterBandHigh,  ScatterBandLow,
                                                SignedReversal,   RepeatabilityBidirectional};
    for (int number : removed)
        std::erase(list, static_cast<t_2dgrafikobject*>(ChartSeries(number)));
    for (t_2dgrafikobject* object : list) {
        object->SetMark(Mark::Emphasised, false);
        object->SetMark(Mark::Background, false);
    }
    if (view > 0) {
        forCycles([](t_mwarraygraph* s) { s->SetMark(Mark::Background, true); });
        for (int number : {MeanPositive, MeanNegative, MeanAll})
            ChartSeries(number)->SetMark(Mark::Background, true);
    }
    auto markOnly = [&](std::initializer_list<int> numbers) {
        for (int number : numbers)
            ChartSeries(number)->SetMark(Mark::Emphasised, true);
    };
    if (standard != ISO230_2) {
        if (view == 0) {
            add({DeviationMean, SystematicDeviation, ReversalSpan}, false);
            if (scatter) add({PositionScatter}, false);
        } else {
            add({SystematicDeviation, ReversalBandHigh, ReversalBandLow}, true);
            if (scatter) add({ScatterBandHigh, ScatterBandLow}, true);
        }
        return;
    }
    switch (view) {
    case 0:
        if (scatter) add({PositiveHigh, PositiveLow, NegativeHigh, NegativeLow}, false);
        add({SignedReversal}, false);
        if (scatter) add({RepeatabilityBidirectional}, false);
        break;
    case 1:
        markOnly({MeanPositive, MeanNegative, MeanAll});
        if (scatter) add({PositiveHigh, PositiveLow, NegativeHigh, NegativeLow}, true);
        break;
    case 2:
        markOnly({MeanPositive, MeanNegative});
        break;
    case 3:
        markOnly({MeanPositive});
        if (scatter) add({PositiveHigh, PositiveLow}, true);
        break;
    case 4:
        markOnly({MeanNegative});
        add({NegativeHigh, NegativeLow}, true);
        break;
    case 5:
        add({SignedReversal}, true);
        break;
    default:
        break;
    }
}

void t_kivscandaten::CollectChartSeries(int standard, int view, bool all,
                                        std::vector<t_2dgrafikobject*>& list) const {
    list.clear();
    const bool scatter = HasScatter();
    auto take = [&](t_2dgrafikobject* s) {
        if (s && !s->Mark(Mark::Background) && (s->IsVisible() || s->Mark(Mark::Emphasised)))
            list.push_back(s);
    };
    auto results = [&](std::initializer_list<int> numbers) {
        for (int number : numbers)
            take(ChartSeries(number));
    };
    if (standard > 0 && view == 0) {
        const int cycles = all ? Count(CountKind::Cycles) : std::min(1, Count(CountKind::Cycles));
        for (int cycle = 1; cycle <= cycles; ++cycle)
            for (int direction : {0, 1})
                take(CycleChartSeries(cycle, direction));
        results({MeanPositive, MeanNegative, MeanAll});
    }
    if (standard != ISO230_2) {
        if (view == 0) {
            results({DeviationMean, SystematicDeviation, ReversalSpan});
            if (scatter) results({PositionScatter});
        } else {
            results({SystematicDeviation, ReversalBandHigh});
            if (all) results({ReversalBandLow});
            if (scatter) {
                results({ScatterBandHigh});
                if (all) results({ScatterBandLow});
            }
        }
        return;
    }
    switch (view) {
    case 0:
        if (scatter) {
            results({PositiveHigh, PositiveLow});
            if (all) results({NegativeHigh, NegativeLow});
        }
        results({SignedReversal});
        if (scatter) results({RepeatabilityBidirectional});
        break;
    case 1:
        results({MeanPositive, MeanNegative, MeanAll});
        if (scatter) {
            results({PositiveHigh});
            if (all) results({PositiveLow});
            results({NegativeHigh});
            if (all) results({NegativeLow});
        }
        break;
    case 2:
        results({MeanPositive, MeanNegative});
        break;
    case 3:
        results({MeanPositive});
        if (scatter) {
            results({PositiveHigh});
            if (all) results({PositiveLow});
        }
        break;
    case 4:
        results({MeanNegative});
        if (scatter) {
            results({NegativeHigh});
            if (all) results({NegativeLow});
        }
        break;
    case 5:
        results({SignedReversal});
        break;
    default:
        break;
    }
}
