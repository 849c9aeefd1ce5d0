// The chart series of a channel and which of them a chart shows.
#include "data/kivscandaten.h"

#include "base/messagetext.h"
#include "charts/grafikgroup.h"
#include "charts/messgraph.h"
#include "settings/global2dgrafikparameter.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int kReservedColumns = 4;
constexpr int kPositiveGroup = 1, kNegativeGroup = 2; // pseudo numbers of the two groups

struct SeriesInfo {
    int number;
    const char* chartName;
    int captionText, captionItem;
};

// Results with a chart name or a legend caption; the others are unnamed and hidden.
constexpr SeriesInfo kSeries[] = {
    {101, "Grafik-Mittelwerte-positiv", 257, 1},
    {102, "Grafik-Mittelwerte-negativ", 257, 2},
    {103, "Grafik-Mittelwerte", 257, 3},
    {106, "Grafik-Standardabweichung", 257, 4},
    {107, "Grafik-Umkehrspanne", 258, 2},
    {108, "Grafik-PSB", 258, 3},
    {109, "Grafik-SystematAbweichung", 258, 1},
    {110, nullptr, 259, 2},
    {111, nullptr, 259, 2},
    {112, nullptr, 259, 3},
    {113, nullptr, 259, 3},
    {115, nullptr, 260, 1},
    {119, nullptr, 260, 2},
    {121, "Grafik-Mittelwerte-positiv-RPT", 261, 1},
    {122, nullptr, 261, 1},
    {123, "Grafik-Mittelwerte-negativ-RPT", 261, 2},
    {124, nullptr, 261, 2},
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
    {2, {kPositiveGroup}},
    {3, {kNegativeGroup}},
    {4, {101}},
    {5, {102}},
    {6, {103}},
    {7, {121, 122}},
    {8, {123, 124}},
    {9, {106}},
    {10, {109}},
    {11, {107, 115, 110, 111}},
    {12, {108, 119, 112, 113}},
};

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
}

std::string t_kivscandaten::ChartName(int number) {
    if (number == kPositiveGroup) return "Grafik-Istwerte-positiv";
    if (number == kNegativeGroup) return "Grafik-Istwerte-negativ";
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
    if (direction < 0 || direction > 1 || cycle < 1 || cycle > Count(2)) return nullptr;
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
                number == kPositiveGroup   ? static_cast<t_drawobject*>(groups_[0].get())
                : number == kNegativeGroup ? static_cast<t_drawobject*>(groups_[1].get())
                                           : ChartSeries(number);
            object->SetLine(entry->lineStyle, entry->lineWidth,
                            static_cast<std::uint32_t>(entry->color), entry->shown);
        }
    }
    for (int cycle = 1; cycle <= Count(2); ++cycle)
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
            number == kPositiveGroup   ? static_cast<const t_drawobject*>(groups_[0].get())
            : number == kNegativeGroup ? static_cast<const t_drawobject*>(groups_[1].get())
                                       : ChartSeries(number);
        entry->lineStyle = object->GetStyle(0);
        entry->lineWidth = object->GetStyle(1);
        entry->color = object->GetStyle(2);
        entry->shown = object->IsVisible();
    }
}

void t_kivscandaten::SelectChartSeries(int standard, int view,
                                       std::vector<t_2dgrafikobject*>& list) const {
    if (!active) return;
    const bool scatter = HasScatter();
    auto add = [&](std::initializer_list<int> numbers, bool mark1) {
        for (int number : numbers) {
            t_mwarraygraph* series = ChartSeries(number);
            if (mark1) series->SetMark(1, true);
            addOnce(list, series);
        }
    };
    auto forCycles = [&](auto action) {
        for (int cycle = 1; cycle <= Count(2); ++cycle)
            for (int direction : {0, 1})
                action(CycleChartSeries(cycle, direction));
    };
    if (standard == 0) {
        forCycles([&](t_mwarraygraph* s) { addOnce(list, s); });
        add({101, 102, 103}, false);
        return;
    }
    const std::initializer_list<int> removed = {121, 122, 123, 124, 106, 107, 108,
                                                109, 110, 111, 112, 113, 115, 119};
    for (int number : removed)
        std::erase(list, static_cast<t_2dgrafikobject*>(ChartSeries(number)));
    for (t_2dgrafikobject* object : list) {
        object->SetMark(1, false);
        object->SetMark(2, false);
    }
    if (view > 0) {
        forCycles([](t_mwarraygraph* s) { s->SetMark(2, true); });
        for (int number : {101, 102, 103})
            ChartSeries(number)->SetMark(2, true);
    }
    auto markOnly = [&](std::initializer_list<int> numbers) {
        for (int number : numbers)
            ChartSeries(number)->SetMark(1, true);
    };
    if (standard != ISO230_2) {
        if (view == 0) {
            add({106, 109, 107}, false);
            if (scatter) add({108}, false);
        } else {
            add({109, 110, 111}, true);
            if (scatter) add({112, 113}, true);
        }
        return;
    }
    switch (view) {
    case 0:
        if (scatter) add({121, 122, 123, 124}, false);
        add({115}, false);
        if (scatter) add({119}, false);
        break;
    case 1:
        markOnly({101, 102, 103});
        if (scatter) add({121, 122, 123, 124}, true);
        break;
    case 2:
        markOnly({101, 102});
        break;
    case 3:
        markOnly({101});
        if (scatter) add({121, 122}, true);
        break;
    case 4:
        markOnly({102});
        add({123, 124}, true);
        break;
    case 5:
        add({115}, true);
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
        if (s && !s->Mark(2) && (s->IsVisible() || s->Mark(1))) list.push_back(s);
    };
    auto results = [&](std::initializer_list<int> numbers) {
        for (int number : numbers)
            take(ChartSeries(number));
    };
    if (standard > 0 && view == 0) {
        const int cycles = all ? Count(2) : std::min(1, Count(2));
        for (int cycle = 1; cycle <= cycles; ++cycle)
            for (int direction : {0, 1})
                take(CycleChartSeries(cycle, direction));
        results({101, 102, 103});
    }
    if (standard != ISO230_2) {
        if (view == 0) {
            results({106, 109, 107});
            if (scatter) results({108});
        } else {
            results({109, 110});
            if (all) results({111});
            if (scatter) {
                results({112});
                if (all) results({113});
            }
        }
        return;
    }
    switch (view) {
    case 0:
        if (scatter) {
            results({121, 122});
            if (all) results({123, 124});
        }
        results({115});
        if (scatter) results({119});
        break;
    case 1:
        results({101, 102, 103});
        if (scatter) {
            results({121});
            if (all) results({122});
            results({123});
            if (all) results({124});
        }
        break;
    case 2:
        results({101, 102});
        break;
    case 3:
        results({101});
        if (scatter) {
            results({121});
            if (all) results({122});
        }
        break;
    case 4:
        results({102});
        if (scatter) {
            results({123});
            if (all) results({124});
        }
        break;
    case 5:
        results({115});
        break;
    default:
        break;
    }
}
