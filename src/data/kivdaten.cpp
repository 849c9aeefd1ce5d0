#include "data/kivdaten.h"

#include "base/messagetext.h"
#include "charts/grafikobject.h"
#include "settings/global2dgrafikparameter.h"
#include "templates/kivpolygon.h"
#include "templates/kivvorlage.h"

namespace {

// Option bits of a new record and the bit of the report defaults each one takes.
constexpr std::pair<int, int> kReportDefaultBits[] = {
    {t_kivdaten::SaveAsDefault, 0},    {t_kivdaten::ShowText, 2},  {t_kivdaten::ShowGraphics, 3},
    {t_kivdaten::ShowLegend, 4},       {t_kivdaten::ShowTable, 5}, {t_kivdaten::TableRealValues, 6},
    {t_kivdaten::TableDifferences, 7}, {t_kivdaten::ShowUnit, 8},  {t_kivdaten::UnitDegrees, 9},
};

} // namespace

t_kivdaten::t_kivdaten(RecordDefaults defaults)
    : defaults_(std::move(defaults)), template_(std::make_unique<t_kivvorlage>()) {
    for (auto& channel : channels_)
        channel = std::make_unique<t_kivscandaten>();
    if (defaults_.chartX) channels_[0]->ApplyChartStyle(*defaults_.chartX);
    if (defaults_.chartY) channels_[1]->ApplyChartStyle(*defaults_.chartY);
    SetFlag(ShowX, true);
    SetFlag(ShowY, true);
    for (const auto& [option, bit] : kReportDefaultBits)
        SetFlag(option, (defaults_.reportDefaults >> bit) & 1u);
}

t_kivdaten::~t_kivdaten() = default;

t_kivscandaten* t_kivdaten::Channel(int number) {
    if (number == ChannelNumber::X || number == ChannelNumber::Y)
        return channels_[static_cast<size_t>(number)].get();
    if (number == ChannelNumber::FirstActive) {
        for (auto& channel : channels_)
            if (channel->active) return channel.get();
    }
    return nullptr;
}

const t_kivscandaten* t_kivdaten::Channel(int number) const {
    return const_cast<t_kivdaten*>(this)->Channel(number);
}

MeasuredValue* t_kivdaten::ReadingCell(int channel, int cycle, int direction, int position) {
    if (channel != 0 && channel != 1) return nullptr;
    t_kivscandaten* series = Channel(channel);
    MeasuredValue* column = series->active ? series->CycleColumn(cycle, direction) : nullptr;
    if (!column || position < 1 || position > series->Count(1)) return nullptr;
    return &column[position - 1];
}

const MeasuredValue* t_kivdaten::ReadingCell(int channel, int cycle, int direction,
                                             int position) const {
    return const_cast<t_kivdaten*>(this)->ReadingCell(channel, cycle, direction, position);
}

bool t_kivdaten::IsShown(int kind) const {
    switch (kind) {
    case ShownKind::VdiStandard:
        return standard_ < t_kivscandaten::ISO230_2;
    case ShownKind::IsoStandard:
        return standard_ == t_kivscandaten::ISO230_2;
    case ShownKind::FirstChartView:
        return chartView_ == 0;
    case ShownKind::ChannelX:
        return Flag(ShowX) && channels_[0]->active;
    case ShownKind::ChannelY:
        return Flag(ShowY) && channels_[1]->active;
    default:
        return false;
    }
}

void t_kivdaten::SetParameter(int kind, int value) {
    if (kind == ParameterKind::Standard && value >= 1 && value <= 3) {
        standard_ = value;
        EvaluateAll();
    } else if (kind == ParameterKind::ChartView && value >= 0 && value <= 5) {
        chartView_ = value;
    }
}

std::string t_kivdaten::ParameterText(int kind) const {
    return kind == ParameterTextKind::StandardName ? LoadText(242, standard_) : std::string();
}

void t_kivdaten::SetTime(int which, double value) {
    if (which == TimeKind::Start)
        start_ = value;
    else if (which == TimeKind::End)
        end_ = value;
    else
        return;
    duration_ = end_ - start_;
}

std::uint32_t t_kivdaten::OptionWord() const {
    std::uint32_t word = static_cast<std::uint32_t>(standard_ & 0xFF) |
                         static_cast<std::uint32_t>(chartView_ & 0xFF) << 8;
    auto set = [&word](int bit, bool on) {
        if (on) word |= 1u << bit;
    };
    set(16, channels_[0]->active);
    set(17, channels_[1]->active);
    set(18, Flag(ShowText));
    set(19, IsShown(ShownKind::ChannelX));
    set(20, IsShown(ShownKind::ChannelY));
    for (int bit = 11; bit <= 15; ++bit)
        set(21 + bit - 11, Flag(bit));
    set(26, Flag(ShowUnit));
    set(27, Flag(UnitDegrees));
    return word;
}

void t_kivdaten::EvaluateAll() {
    for (auto& channel : channels_)
        if (channel->active) channel->Evaluate(standard_);
}

const double* t_kivdaten::TimeValue(int which) const {
    switch (which) {
    case TimeKind::Start:
        return &start_;
    case TimeKind::End:
        return &end_;
    case TimeKind::Duration:
        return &duration_;
    default:
        return nullptr;
    }
}

void t_kivdaten::SetRecordLayout(int layout1, int layout2) {
    layout1_ = layout1 <= 0 ? 40 : layout1;
    layout2_ = layout2 <= 0 ? layout1_ : layout2;
}

void t_kivdaten::CollectChartSeries(std::uint32_t options,
                                    std::vector<t_2dgrafikobject*>& list) const {
    const t_kivscandaten& channel = *channels_[(options >> 8) & 1u];
    channel.CollectChartSeries(standard_, chartView_, (options >> 1) & 1u, list);
}

int t_kivdaten::ChartExtent(std::uint32_t options, Extent& extent) const {
    extent = Extent{};
    if (!(options & 1u)) return 0;
    std::vector<t_2dgrafikobject*> series;
    CollectChartSeries(options | 2u, series);
    t_drawobject::Range range;
    int count = 0;
    for (const t_2dgrafikobject* s : series)
        count += s->Extent(range, count > 0 ? 1 : 0);
    extent = {range.xMinimum, range.xMaximum, range.yMinimum, range.yMaximum};
    return count;
}

bool t_kivdaten::Prepare(int kind, int, const t_kivvorlage* measurementTemplate) {
    if (kind == PrepareKind::LoadedFile) {
        if (recordTemplateFile.empty()) recordTemplateFile = defaults_.defaultRecordTemplate;
    } else if (kind == PrepareKind::NewMeasurement && measurementTemplate) {
        countMark = {};
        template_->Assign(*measurementTemplate);
        channels_[0]->Configure(template_.get(), ChannelNumber::X);
        channels_[1]->Configure(template_.get(), ChannelNumber::Y);
        recordTemplateFile = template_->recordTemplate.empty() ? defaults_.defaultRecordTemplate
                                                               : template_->recordTemplate;
        polygonRecord.reset();
        if (const t_kivpolygon* polygon = template_->Polygon();
            polygon && template_->HasFlag(t_kivvorlage::UsesPolygon)) {
            PolygonRecord& r = polygonRecord.emplace();
            r.templateName = template_->name;
            r.polygonName = polygon->name;
            for (int s = 0; s < polygon->Surfaces(); ++s) {
                r.xErrors.push_back(polygon->XError(s));
                r.yErrors.push_back(polygon->YError(s));
            }
        }
        if (additional_) {
            sample.SetText(t_xycomment::Name, additional_->name);
            sample.SetText(t_xycomment::Comment, additional_->comment);
            for (size_t k = 0; k < recordData.size(); ++k)
                recordData[k] = additional_->data[k];
            recordDataIndex = additional_->dataIndex;
        }
    }
    return true;
}
