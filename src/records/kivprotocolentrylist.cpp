#include "records/kivprotocolentrylist.h"

#include "base/messagetext.h"
#include "base/numbertext.h"
#include "data/kivdaten.h"
#include "records/protokollzusatz.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kFirstSampleText = 8592; // 8592 … 8597: file name, folder, name, date, time, comment
constexpr int kTimeTexts = 8598; // items 1 … 5: start date and time, end date and time, duration
constexpr int kAdditionalText = 302;
constexpr int kProcedureText = 162;
constexpr int kFixedEntries = 11;
constexpr int kResultEntries = 5;

// Pads to the field length, then cuts to it: a datum must not push the columns after it.
std::string TextRule(std::string text, int length) {
    text = PadToLength(std::move(text), length);
    const size_t width = static_cast<size_t>(std::abs(static_cast<long>(length)));
    if (width > 0 && text.size() > width) text.resize(width);
    return text;
}

std::string NumberRule(double value, int decimals, int length) {
    return PadToLength(FormatNumber(decimals, value), length);
}

// A measurement can run longer than a day; the time of day of its duration would then
// understate it, so the hours keep counting.
std::string DurationText(double days) {
    const long long seconds = std::llround(days * 86400.0);
    return FormatString("%02d:%02d:%02d", {seconds / 3600, seconds / 60 % 60, seconds % 60});
}

} // namespace

t_kivprotocolentrylist::t_kivprotocolentrylist(const t_kivdaten& record,
                                               const t_protokollzusatz& additional,
                                               int maxTableLines)
    : t_protocoleditorentrylist(maxTableLines), record_(record),
      additionalCount_(std::clamp(additional.titleCount, 0, t_protokollzusatz::kMaxTitles)) {
    std::copy(additional.titles.begin(), additional.titles.end(), titles_.begin());

    auto fileText = [this](bool folder) -> t_protocolentry::TextSource {
        return [this, folder]() -> std::optional<std::string> {
            const t_protocolfileobject* file = BoundFile();
            if (!file) return std::nullopt;
            return folder ? file->folder : file->fileName;
        };
    };
    auto sampleText = [this](int index) -> t_protocolentry::TextSource {
        return [this, index]() -> std::optional<std::string> { return record_.sample.Text(index); };
    };
    AddTextEntry("@DATEINAME@", "s", 0, kFirstSampleText, fileText(false));
    AddTextEntry("@DATEIPFAD@", "s", 0, kFirstSampleText + 1, fileText(true));
    AddTextEntry("@NAME@", "s", 0, kFirstSampleText + 2, sampleText(t_xycomment::Name));
    AddTextEntry("@DATUM@", "s", 0, kFirstSampleText + 3, sampleText(t_xycomment::Date));
    AddTextEntry("@UHRZEIT@", "s", 0, kFirstSampleText + 4, sampleText(t_xycomment::Time));
    AddTextEntry("@COMMENT@", "s", 0, kFirstSampleText + 5, sampleText(t_xycomment::Comment));
    using Time = t_kivdaten::TimeKind;
    AddTextEntry("@DATE-START@", "V", 1, kTimeTexts, record.TimeValue(Time::Start));
    AddTextEntry("@TIME-START@", "U", 2, kTimeTexts, record.TimeValue(Time::Start));
    AddTextEntry("@DATE-STOP@", "V", 3, kTimeTexts, record.TimeValue(Time::End));
    AddTextEntry("@TIME-STOP@", "U", 4, kTimeTexts, record.TimeValue(Time::End));
    AddTextEntry("@TIME-DIFF@", "U", 5, kTimeTexts, record.TimeValue(Time::Duration));
    for (int k = 1; k <= additionalCount_; ++k)
        AddTextEntry(FormatString("@ZUSATZ%d@", {k}), "S", 0, 0, {});
    AddTextEntry("@MS_MODE@", "S", 0, 0, {});
    AddTextEntry("@MS_ZYKL@", "S", 0, 0, {});
    AddTextEntry("@MP_ANZ@", "S", 0, 0, {});
    AddTextEntry("@MP_DIST@", "D", 0, 0, {});
    AddTextEntry("@P[0]@", "D", 0, 0, {});
    OnValue = [this](const t_protocolentry& entry, std::optional<std::string>& value) {
        supplyValue(entry, value);
    };
}

std::string t_kivprotocolentrylist::Description(int number) const {
    if (number >= 1 && number <= kFixedEntries)
        return t_protocoleditorentrylist::Description(number);
    const int k = number - kFixedEntries;
    if (k >= 1 && k <= additionalCount_)
        return FormatText(kAdditionalText, k, titles_[static_cast<size_t>(k - 1)]);
    const int r = k - additionalCount_ - 1;
    if (r >= 0 && r < kResultEntries) return LoadText(kFirstResultText + r);
    return {};
}

void t_kivprotocolentrylist::supplyValue(const t_protocolentry& entry,
                                         std::optional<std::string>& value) const {
    const std::string name = entry.BareName();
    auto offer = [&value](std::string text) {
        if (!text.empty()) value = std::move(text);
    };

    if (name == "DATUM") {
        std::string date = record_.sample.Text(t_xycomment::Date);
        if (entry.length == 2 && date.size() >= 8) offer(date.erase(6, 2));
        return;
    }
    // A start or end of 0 was never recorded (a file without its times); printed, it would
    // claim 30.12.99 00:00:00.
    if (name == "DATE-START" || name == "TIME-START") {
        if (record_.StartTime() == 0) value.reset();
        return;
    }
    if (name == "DATE-STOP" || name == "TIME-STOP") {
        if (record_.EndTime() == 0) value.reset();
        return;
    }
    if (name == "TIME-DIFF") {
        const double duration = record_.Duration();
        // Without both ends, or with an end before the start, there is no duration at all.
        if (record_.StartTime() == 0 || record_.EndTime() == 0 || duration < 0)
            value.reset();
        else if (duration >= 1)
            value = DurationText(duration);
        return;
    }
    if (name.starts_with("ZUSATZ")) {
        bool valid = false;
        const int k = ParseInteger(std::string_view(name).substr(6), 0, 0, 0, &valid);
        if (valid && k >= 1 && k <= static_cast<int>(record_.recordData.size()))
            offer(TextRule(record_.recordData[static_cast<size_t>(k - 1)], entry.length));
        return;
    }

    const t_kivscandaten* channel = record_.Channel(t_kivdaten::ChannelNumber::FirstActive);
    if (!channel) return;
    const int positions = channel->Count(t_kivscandaten::CountKind::Positions);
    if (name == "MS_MODE") {
        offer(TextRule(LoadText(kProcedureText, channel->procedure + 1) + "  " +
                           LoadText(kProcedureText, channel->bidirectional ? 5 : 6),
                       entry.length));
    } else if (name == "MS_ZYKL") {
        offer(TextRule(std::to_string(channel->Count(t_kivscandaten::CountKind::Cycles)),
                       entry.length));
    } else if (name == "MP_ANZ") {
        offer(TextRule(std::to_string(positions), entry.length));
    } else if (name == "MP_DIST") {
        // One position has no neighbour to measure the distance to.
        if (positions >= 2)
            offer(NumberRule(channel->NominalPosition(2) - channel->NominalPosition(1),
                             entry.decimals, entry.length));
    } else if (name == "P") {
        const int i = entry.indexI;
        if (i >= 1 && i <= positions)
            offer(NumberRule(channel->NominalPosition(i), entry.decimals, entry.length));
    }
}
