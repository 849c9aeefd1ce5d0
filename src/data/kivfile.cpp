// The rotary-table record in the measured-value file: a header series with the descriptive
// data, then channel X and channel Y.
#include "data/kivdaten.h"

#include "base/datetime.h"
#include "base/messagetext.h"
#include "base/numbertext.h"
#include "base/textutil.h"
#include "charts/grafikgroup.h"
#include "charts/messgraph.h"
#include "templates/kivvorlage.h"
#include "values/messwertdatei.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kRule = ";----------";
constexpr size_t kMaxSampleText = 128;
constexpr int kPositiveGroup = 1, kNegativeGroup = 2;

// The objects whose style a channel keeps in its series, in the order they are written, and
// the results that take a stored style.
struct StyledObject {
    int number;
    std::initializer_list<int> takers;
};
const StyledObject kStyledObjects[] = {
    {kPositiveGroup, {kPositiveGroup}},
    {kNegativeGroup, {kNegativeGroup}},
    {101, {101}},
    {102, {102}},
    {103, {103}},
    {121, {121, 122}},
    {123, {123, 124}},
    {106, {106}},
    {109, {109}},
    {107, {107, 115, 110, 111}},
    {108, {108, 119, 112, 113}},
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

} // namespace

void t_kivscandaten::SaveToSeries(t_messwertreihe& series) const {
    series.SetIntegerParameter(1, active ? 1 : 0);
    series.SetIntegerParameter(2, active && bidirectional ? 1 : 0);
    series.SetIntegerParameter(3, procedure);
    if (!active) return;
    // One data line per position: nominal position, the reserved values, then the runs.
    if (const auto transposed = raw_->Transpose()) transposed->CopyColumnsTo(series);
    series.comments.push_back(kRule);
    for (const StyledObject& styled : kStyledObjects) {
        const t_drawobject* object =
            styled.number == kPositiveGroup   ? static_cast<const t_drawobject*>(groups_[0].get())
            : styled.number == kNegativeGroup ? static_cast<const t_drawobject*>(groups_[1].get())
                                              : ChartSeries(styled.number);
        series.comments.push_back(object->name + "=" + object->ToText(';'));
    }
    series.comments.push_back(kRule);
}

bool t_kivscandaten::CanLoadFromSeries(const t_messwertreihe& series) {
    if (series.IntegerParameter(1) == 0) return true;
    // An active channel needs the nominal position and the reserved values in every line, and
    // its positions must fit one column.
    return series.ValuesPerArray() >= 4 && series.Count() <= kMaxValuesPerBlock &&
           series.ValuesPerArray() <= kMaxValuesPerBlock;
}

bool t_kivscandaten::LoadFromSeries(const t_messwertreihe& series) {
    if (!CanLoadFromSeries(series)) return false;
    const bool isActive = series.IntegerParameter(1) != 0;
    if (isActive) {
        // Each data line is a position: its values go across the raw columns.
        if (!raw_->FromSeriesTransposed(&series)) return false;
    } else {
        raw_->SetSize(4, 4, true);
    }
    active = isActive;
    bidirectional = series.IntegerParameter(2) != 0;
    const int storedProcedure = series.IntegerParameter(3);
    procedure = storedProcedure >= 0 && storedProcedure <= 2 ? storedProcedure : 0;
    if (active) {
        for (const std::string& line : series.comments) {
            const size_t equals = line.find('=');
            if (equals == std::string::npos) continue;
            const std::string key = lowerCase(TrimBlanks(std::string_view(line).substr(0, equals)));
            const std::string style = line.substr(equals + 1);
            for (const StyledObject& styled : kStyledObjects) {
                if (key != lowerCase(ChartName(styled.number))) continue;
                for (int number : styled.takers) {
                    t_drawobject* object =
                        number == kPositiveGroup   ? static_cast<t_drawobject*>(groups_[0].get())
                        : number == kNegativeGroup ? static_cast<t_drawobject*>(groups_[1].get())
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
    header->SetIntegerParameter(5, chartView_ * 256 + standard_);
    header->SetIntegerParameter(6, static_cast<int>(Flags() & 0x7F00u));
    header->SetIntegerParameter(9, layout2_ * 256 + layout1_);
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
    if (file.SeriesCount() != 3 || file.Series(1)->seriesNumber != kHeaderSeriesNumber)
        return false;
    const t_messwertreihe& header = *file.Series(1);
    // Nothing changes unless at least one channel comes with the file.
    if (file.Series(2)->IntegerParameter(1) == 0 && file.Series(3)->IntegerParameter(1) == 0)
        return false;
    if (!t_kivscandaten::CanLoadFromSeries(*file.Series(2)) ||
        !t_kivscandaten::CanLoadFromSeries(*file.Series(3)))
        return false;
    // Only running out of memory can refuse a channel now; the document is then discarded.
    if (!channels_[0]->LoadFromSeries(*file.Series(2)) ||
        !channels_[1]->LoadFromSeries(*file.Series(3)))
        return false;

    sample.SetText(t_xycomment::Date, file.date);
    sample.SetText(t_xycomment::Time, file.time);
    auto headerLine = [&](size_t i) {
        return i < file.headerLines.size() ? file.headerLines[i].substr(0, kMaxSampleText)
                                           : std::string();
    };
    sample.SetText(t_xycomment::Name, headerLine(0));
    sample.SetText(t_xycomment::Comment, headerLine(1));
    SetTime(0, 0.0);
    SetTime(1, 0.0);
    remarks1.clear();
    remarks2.clear();
    recordData.fill(std::string());
    recordDataIndex = 11;

    channels_[1]->WriteToTemplate(*template_, 1);
    channels_[0]->WriteToTemplate(*template_, 0);
    const int display = header.IntegerParameter(5);
    const int chosen = standard >= 1 && standard <= 3 ? standard : display & 0xFF;
    const bool standardValid = chosen >= 1 && chosen <= 3;
    SetParameter(5, chosen); // evaluates
    SetParameter(6, display / 256);
    SetFlagsQuietly(0x7F00u, static_cast<std::uint32_t>(header.IntegerParameter(6)));
    const int layout = header.IntegerParameter(9) & 0xFFFF;
    SetRecordLayout(layout & 0xFF, layout >> 8);

    for (const std::string& raw : header.comments) {
        const std::string_view line = TrimBlanks(raw);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string key = lowerCase(TrimBlanks(line.substr(0, equals)));
        const std::string_view value = line.substr(equals + 1);
        if (key == "messstartzeit" || key == "messendzeit") {
            if (const auto t = parseDateTime(TrimBlanks(value)))
                SetTime(key == "messstartzeit" ? 0 : 1, *t);
        } else if (key == "protokollvorlage") {
            recordTemplateFile = std::string(TrimBlanks(value));
        } else if (key == "protokolldatenindex") {
            bool valid = false;
            const int index = ParseInteger(value, recordDataIndex, 0, 0, &valid);
            if (valid) recordDataIndex = index;
        } else if (key.rfind("protokolldaten", 0) == 0) {
            bool valid = false;
            const int number = ParseInteger(key.substr(14), 0, 1, kRecordDataCount, &valid);
            if (valid) recordData[static_cast<size_t>(number - 1)] = std::string(value);
        }
    }
    if (start_ == 0.0) {
        const auto date = ParseDate(file.Series(2)->date);
        const auto time = ParseTime(file.Series(2)->time);
        if (date && time) {
            SetTime(0, *date + *time);
            SetTime(1, start_);
        }
    }
    if (!standardValid) EvaluateAll();
    return true;
}
