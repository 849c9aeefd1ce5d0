// The rotary-table record in the measured-value file: a header series with the descriptive
// data, then channel X and channel Y.
#include "data/kivdaten.h"

#include "base/datetime.h"
#include "base/messagetext.h"
#include "base/numbertext.h"
#include "base/textutil.h"
#include "charts/grafikgroup.h"
#include "charts/messgraph.h"
#include "settings/global2dgrafikparameter.h"
#include "templates/kivpolygon.h"
#include "templates/kivvorlage.h"
#include "values/messwertdatei.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

constexpr const char* kRule = ";----------";
// The header line of a count mark: its message number, a blank and its text on one line.
constexpr const char* kCountMarkKey = "Schrittzahl-Warnung";
// The keys of the polygon record (PolygonRecord) in the header series.
constexpr const char* kTemplateKey = "Messvorlage";
constexpr const char* kPolygonKey = "Polygon";
constexpr const char* kFirstSurfaceKey = "Polygon-Startflaeche";
constexpr const char* kSurfaceOrderKey = "Polygon-Flaechenfolge";
constexpr const char* kPolygonXKey = "Polygon-Werte-X";
constexpr const char* kPolygonYKey = "Polygon-Werte-Y";
constexpr size_t kMaxSampleText = 128;
using Group = t_kivscandaten::GroupNumber;
using R = t_kivscandaten;
using Parameter = t_kivscandaten::SeriesParameter;
using HeaderParameter = t_kivdaten::HeaderParameter;
using FileSeries = t_kivdaten::FileSeries;
using TimeKind = t_kivdaten::TimeKind;

// The objects whose style a channel keeps in its series, in the order they are written, and
// the results that take a stored style.
struct StyledObject {
    int number;
    std::initializer_list<int> takers;
};
const StyledObject kStyledObjects[] = {
    {Group::Positive, {Group::Positive}},
    {Group::Negative, {Group::Negative}},
    {R::MeanPositive, {R::MeanPositive}},
    {R::MeanNegative, {R::MeanNegative}},
    {R::MeanAll, {R::MeanAll}},
    {R::PositiveHigh, {R::PositiveHigh, R::PositiveLow}},
    {R::NegativeHigh, {R::NegativeHigh, R::NegativeLow}},
    {R::DeviationMean, {R::DeviationMean}},
    {R::SystematicDeviation, {R::SystematicDeviation}},
    {R::ReversalSpan,
     {R::ReversalSpan, R::SignedReversal, R::ReversalBandHigh, R::ReversalBandLow}},
    {R::PositionScatter,
     {R::PositionScatter, R::RepeatabilityBidirectional, R::ScatterBandHigh, R::ScatterBandLow}},
};

std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A file line holds one line: a line break typed into a comment or remark becomes a blank
// (the file could not be written otherwise, and hours of measuring would be lost).
std::string singleLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

std::string joined(const std::vector<std::string>& lines, char separator) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i ? std::string(1, separator) : std::string()) + lines[i];
    return out;
}

// "dd.mm.yyyy hh:mm:ss" (the date the first 10, the time the last 8 characters).
std::optional<double> parseDateTime(std::string_view text) {
    if (text.size() < 18) return std::nullopt;
    const auto date = ParseDate(text.substr(0, 10));
    const auto time = ParseTime(text.substr(text.size() - 8));
    if (!date || !time) return std::nullopt;
    return *date + *time;
}

// The style entry of the chart settings whose line a stored object takes.
int styleEntryOf(int number) {
    constexpr std::pair<int, int> kEntries[] = {
        {Group::Positive, 2},  {Group::Negative, 3},     {R::MeanPositive, 4},
        {R::MeanNegative, 5},  {R::MeanAll, 6},          {R::PositiveHigh, 7},
        {R::NegativeHigh, 8},  {R::DeviationMean, 9},    {R::SystematicDeviation, 10},
        {R::ReversalSpan, 11}, {R::PositionScatter, 12},
    };
    for (const auto& [object, entry] : kEntries)
        if (object == number) return entry;
    return 0;
}

// Files of earlier versions store the all-black lines those versions started with for every
// curve. Nobody chose them, so the channel then keeps the lines of this version (from the
// settings) rather than a chart of curves that cannot be told apart. A file in which any stored
// line differs from those starting lines keeps all its lines.
bool holdsFormerDefaultStyles(const t_messwertreihe& series) {
    int styled = 0;
    for (const std::string& line : series.comments) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = lowerCase(TrimBlanks(std::string_view(line).substr(0, equals)));
        for (const StyledObject& object : kStyledObjects) {
            if (key != lowerCase(t_kivscandaten::ChartName(object.number))) continue;
            t_drawobject stored(t_pen{});
            stored.FromText(line.substr(equals + 1), ';');
            using Style = t_drawobject::StyleIndex;
            if (!IsFormerDefaultLine(styleEntryOf(object.number), stored.GetStyle(Style::PenStyle),
                                     stored.GetStyle(Style::PenWidth),
                                     stored.GetStyle(Style::PenColour)))
                return false;
            ++styled;
        }
    }
    return styled > 0;
}

std::string valueList(const std::vector<double>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? ";" : "") + FormatNumber(kAutomaticDecimals, values[i]);
    return out;
}

// The numbers of a ";" list; nullopt when one of them is not a number.
std::optional<std::vector<double>> parseValueList(std::string_view text) {
    std::vector<double> values;
    while (!text.empty()) {
        const size_t end = std::min(text.find(';'), text.size());
        bool valid = false;
        values.push_back(ParseNumber(text.substr(0, end), 0.0, &valid));
        if (!valid) return std::nullopt;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return values;
}

// The polygon record as read from the header lines, with the surface order and first surface;
// only a complete and consistent one counts (else the file loads without it).
struct ReadPolygonRecord {
    PolygonRecord record;
    bool named = false;
    std::optional<int> firstSurface, order;
    std::optional<std::vector<double>> x, y;

    // Takes the line when its key is one of the record's; false otherwise.
    bool Take(const std::string& key, std::string_view value) {
        if (key == lowerCase(kTemplateKey)) {
            record.templateName = std::string(value);
        } else if (key == lowerCase(kPolygonKey)) {
            record.polygonName = std::string(value);
            named = true;
        } else if (key == lowerCase(kFirstSurfaceKey) || key == lowerCase(kSurfaceOrderKey)) {
            bool valid = false;
            const int number = ParseInteger(value, 0, 0, 0, &valid);
            if (valid) (key == lowerCase(kFirstSurfaceKey) ? firstSurface : order) = number;
        } else if (key == lowerCase(kPolygonXKey)) {
            x = parseValueList(value);
        } else if (key == lowerCase(kPolygonYKey)) {
            y = parseValueList(value);
        } else {
            return false;
        }
        return true;
    }
    std::optional<PolygonRecord> Complete() {
        if (!named || !firstSurface || !order || !x || !y || x->size() != y->size() ||
            x->size() < static_cast<size_t>(t_kivpolygon::kMinSurfaces) ||
            x->size() > static_cast<size_t>(t_kivpolygon::kMaxSurfaces) || *firstSurface < 1 ||
            *firstSurface > static_cast<int>(x->size()) || (*order != 0 && *order != 1))
            return std::nullopt;
        record.xErrors = *x;
        record.yErrors = *y;
        return record;
    }
};

} // namespace

void t_kivscandaten::SaveToSeries(t_messwertreihe& series) const {
    series.SetIntegerParameter(Parameter::Active, active ? 1 : 0);
    series.SetIntegerParameter(Parameter::Bidirectional, active && bidirectional ? 1 : 0);
    series.SetIntegerParameter(Parameter::Procedure, procedure);
    if (!active) return;
    // One data line per position: nominal position, the reserved values, then the runs.
    if (const auto transposed = raw_->Transpose()) transposed->CopyColumnsTo(series);
    series.comments.push_back(kRule);
    for (const StyledObject& styled : kStyledObjects) {
        const t_drawobject* object =
            styled.number == Group::Positive   ? static_cast<const t_drawobject*>(groups_[0].get())
            : styled.number == Group::Negative ? static_cast<const t_drawobject*>(groups_[1].get())
                                               : ChartSeries(styled.number);
        series.comments.push_back(object->name + "=" + object->ToText(';'));
    }
    series.comments.push_back(kRule);
}

bool t_kivscandaten::CanLoadFromSeries(const t_messwertreihe& series) {
    if (series.IntegerParameter(Parameter::Active) == 0) return true;
    // An active channel needs the nominal position and the reserved values in every line, and
    // its positions must fit one column.
    return series.ValuesPerArray() >= 4 && series.Count() <= kMaxValuesPerBlock &&
           series.ValuesPerArray() <= kMaxValuesPerBlock;
}

bool t_kivscandaten::LoadFromSeries(const t_messwertreihe& series) {
    if (!CanLoadFromSeries(series)) return false;
    const bool isActive = series.IntegerParameter(Parameter::Active) != 0;
    if (isActive) {
        // Each data line is a position: its values go across the raw columns.
        if (!raw_->FromSeriesTransposed(&series)) return false;
    } else {
        raw_->SetSize(4, 4, true);
    }
    active = isActive;
    bidirectional = series.IntegerParameter(Parameter::Bidirectional) != 0;
    const int storedProcedure = series.IntegerParameter(Parameter::Procedure);
    procedure = storedProcedure >= t_kivvorlage::Linear && storedProcedure <= t_kivvorlage::Pendulum
                    ? storedProcedure
                    : t_kivvorlage::Linear;
    if (active && !holdsFormerDefaultStyles(series)) {
        for (const std::string& line : series.comments) {
            const size_t equals = line.find('=');
            if (equals == std::string::npos) continue;
            const std::string key = lowerCase(TrimBlanks(std::string_view(line).substr(0, equals)));
            const std::string style = line.substr(equals + 1);
            for (const StyledObject& styled : kStyledObjects) {
                if (key != lowerCase(ChartName(styled.number))) continue;
                for (int number : styled.takers) {
                    t_drawobject* object =
                        number == Group::Positive   ? static_cast<t_drawobject*>(groups_[0].get())
                        : number == Group::Negative ? static_cast<t_drawobject*>(groups_[1].get())
                                                    : ChartSeries(number);
                    object->FromText(style, ';');
                }
            }
        }
    }
    Configure(nullptr, 0);
    return true;
}

std::unique_ptr<t_messwertdatei> t_kivdaten::BuildFile() const {
    auto file = std::make_unique<t_messwertdatei>(true);
    file->date = sample.Text(t_xycomment::Date);
    file->time = sample.Text(t_xycomment::Time);
    file->headerLines = {singleLine(sample.Text(t_xycomment::Name)),
                         singleLine(sample.Text(t_xycomment::Comment))};

    auto header = std::make_unique<t_messwertreihe>(kHeaderSeriesNumber);
    header->Reset(kHeaderSeriesNumber, true);
    header->flags = (channels_[0]->active ? 1u : 0u) | (channels_[1]->active ? 2u : 0u);
    header->SetIntegerParameter(HeaderParameter::Display, chartView_ * 256 + standard_);
    header->SetIntegerParameter(HeaderParameter::Options, static_cast<int>(Flags() & 0x7F00u));
    header->SetIntegerParameter(HeaderParameter::Layout, layout2_ * 256 + layout1_);
    std::vector<std::string>& c = header->comments;
    c.push_back(singleLine(joined(remarks1, '\t')));
    if (!remarks1.empty()) c.push_back(singleLine(joined(remarks2, '\t')));
    while (c.size() < 3)
        c.emplace_back();
    c.push_back(kRule);
    c.push_back("Messstartzeit=" + FormatDateTime(start_));
    c.push_back("Messendzeit=" + FormatDateTime(end_));
    c.push_back("Protokollvorlage=" + singleLine(recordTemplateFile));
    c.push_back(FormatString("Protokolldatenindex=%d", {recordDataIndex}));
    for (int i = 0; i < kRecordDataCount; ++i)
        if (!TrimBlanks(recordData[static_cast<size_t>(i)]).empty())
            c.push_back(FormatString("Protokolldaten%d=%s",
                                     {i + 1, singleLine(recordData[static_cast<size_t>(i)])}));
    if (countMark.number != 0)
        c.push_back(std::string(kCountMarkKey) + "=" + std::to_string(countMark.number) + " " +
                    singleLine(countMark.text));
    if (polygonRecord) {
        c.push_back(std::string(kTemplateKey) + "=" + singleLine(polygonRecord->templateName));
        c.push_back(std::string(kPolygonKey) + "=" + singleLine(polygonRecord->polygonName));
        c.push_back(FormatString("%s=%d", {kFirstSurfaceKey, template_->firstSurface}));
        c.push_back(FormatString("%s=%d", {kSurfaceOrderKey, template_->surfaceOrder ? 1 : 0}));
        c.push_back(std::string(kPolygonXKey) + "=" + valueList(polygonRecord->xErrors));
        c.push_back(std::string(kPolygonYKey) + "=" + valueList(polygonRecord->yErrors));
    }
    c.push_back(kRule);
    file->AddSeries(std::move(header));

    const std::string startText = FormatDateTime(start_);
    for (const auto& channel : channels_) {
        auto series = std::make_unique<t_messwertreihe>(0);
        channel->SaveToSeries(*series);
        series->date = startText.substr(0, 10);
        series->time = startText.substr(11, 8);
        file->AddSeries(std::move(series));
    }
    return file;
}

bool t_kivdaten::LoadFile(const t_messwertdatei& file) {
    return LoadFile(file, 0);
}

bool t_kivdaten::LoadFile(const t_messwertdatei& file, int standard) {
    if (file.SeriesCount() != 3 ||
        file.Series(FileSeries::Header)->seriesNumber != kHeaderSeriesNumber)
        return false;
    const t_messwertreihe& header = *file.Series(FileSeries::Header);
    const t_messwertreihe& x = *file.Series(FileSeries::X);
    const t_messwertreihe& y = *file.Series(FileSeries::Y);
    // Nothing changes unless at least one channel comes with the file.
    if (x.IntegerParameter(Parameter::Active) == 0 && y.IntegerParameter(Parameter::Active) == 0)
        return false;
    if (!t_kivscandaten::CanLoadFromSeries(x) || !t_kivscandaten::CanLoadFromSeries(y))
        return false;
    // Only running out of memory can refuse a channel now; the document is then discarded.
    if (!channels_[0]->LoadFromSeries(x) || !channels_[1]->LoadFromSeries(y)) return false;

    sample.SetText(t_xycomment::Date, file.date);
    sample.SetText(t_xycomment::Time, file.time);
    auto headerLine = [&](size_t i) {
        return i < file.headerLines.size() ? file.headerLines[i].substr(0, kMaxSampleText)
                                           : std::string();
    };
    sample.SetText(t_xycomment::Name, headerLine(0));
    sample.SetText(t_xycomment::Comment, headerLine(1));
    SetTime(TimeKind::Start, 0.0);
    SetTime(TimeKind::End, 0.0);
    remarks1.clear();
    remarks2.clear();
    recordData.fill(std::string());
    recordDataIndex = RecordDataIndex::SampleName;
    countMark = {};
    ReadPolygonRecord polygon;

    channels_[1]->WriteToTemplate(*template_, ChannelNumber::Y);
    channels_[0]->WriteToTemplate(*template_, ChannelNumber::X);
    const int display = header.IntegerParameter(HeaderParameter::Display);
    const int chosen = standard >= 1 && standard <= 3 ? standard : display & 0xFF;
    const bool standardValid = chosen >= 1 && chosen <= 3;
    SetParameter(ParameterKind::Standard, chosen); // evaluates
    SetParameter(ParameterKind::ChartView, display / 256);
    SetFlagsQuietly(0x7F00u,
                    static_cast<std::uint32_t>(header.IntegerParameter(HeaderParameter::Options)));
    const int layout = header.IntegerParameter(HeaderParameter::Layout) & 0xFFFF;
    SetRecordLayout(layout & 0xFF, layout >> 8);

    for (const std::string& raw : header.comments) {
        const std::string_view line = TrimBlanks(raw);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string key = lowerCase(TrimBlanks(line.substr(0, equals)));
        const std::string_view value = line.substr(equals + 1);
        if (key == "messstartzeit" || key == "messendzeit") {
            if (const auto t = parseDateTime(TrimBlanks(value)))
                SetTime(key == "messstartzeit" ? TimeKind::Start : TimeKind::End, *t);
        } else if (polygon.Take(key, TrimBlanks(value))) {
            continue; // a line of the polygon record
        } else if (key == "protokollvorlage") {
            recordTemplateFile = std::string(TrimBlanks(value));
        } else if (key == "protokolldatenindex") {
            bool valid = false;
            const int index = ParseInteger(value, recordDataIndex, 0, 0, &valid);
            if (valid) recordDataIndex = index;
        } else if (key == lowerCase(kCountMarkKey)) {
            // Any number marks the file; a mark that cannot be read still warns.
            const std::string_view text = TrimBlanks(value);
            const size_t blank = text.find(' ');
            bool valid = false;
            const int number = ParseInteger(text.substr(0, blank), 0, 1, 0, &valid);
            countMark.number = valid && number != 0 ? number : -1;
            countMark.text = blank == std::string_view::npos ? std::string()
                                                             : std::string(text.substr(blank + 1));
        } else if (key.rfind("protokolldaten", 0) == 0) {
            bool valid = false;
            const int number = ParseInteger(key.substr(14), 0, 1, kRecordDataCount, &valid);
            if (valid) recordData[static_cast<size_t>(number - 1)] = std::string(value);
        }
    }
    polygonRecord = polygon.Complete();
    template_->firstSurface = polygonRecord ? *polygon.firstSurface : 1;
    template_->surfaceOrder = polygonRecord ? *polygon.order : 0;
    if (start_ == 0.0) {
        const auto date = ParseDate(x.date);
        const auto time = ParseTime(x.time);
        if (date && time) {
            SetTime(TimeKind::Start, *date + *time);
            SetTime(TimeKind::End, start_);
        }
    }
    if (!standardValid) EvaluateAll();
    return true;
}

bool LoadMeasurement(const std::string& path, t_kivdaten& record, int standard,
                     std::string* problem) {
    std::unique_ptr<t_messwertdatei> file;
    MeasuredValueFileProblem damage;
    const int read = ReadMeasuredValueFile(path, file, &damage);
    if (problem) *problem = DescribeFileProblem(damage);
    if (read != 0 || !file || !record.LoadFile(*file, standard)) return false;
    record.Prepare(t_messwertfileobject::PrepareKind::LoadedFile, 0, nullptr);
    std::error_code ec;
    std::filesystem::path where = std::filesystem::absolute(path, ec);
    if (ec) where = path;
    record.fileName = where.filename().string();
    record.folder = where.parent_path().string();
    return true;
}
