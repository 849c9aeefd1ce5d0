#include "records/protokollzusatz.h"

#include "base/messagetext.h"
#include "base/textutil.h"
#include "data/kivdaten.h"
#include "settings/reginifile.h"

#include <filesystem>

namespace {

constexpr int kDefaultTitlesText = 300;
constexpr char kTitleSection[] = "Protokoll-Titel";
constexpr char kDataSection[] = "Protokoll-Daten";

std::string TitleKey(int k) {
    return FormatString("Protokoll-Zusatztitel%d", {k});
}
std::string StandardKey(int k) {
    return FormatString("Protokoll-Standarddaten%d", {k});
}
std::string DataKey(int k) {
    return FormatString("Protokoll-Zusatzdaten%d", {k});
}
constexpr char kIndexKey[] = "Protokoll-DatenIndex";

} // namespace

t_protokollzusatz::t_protokollzusatz() {
    UseDefaultTitles();
}

void t_protokollzusatz::UseDefaultTitles() {
    for (int k = 0; k < kMaxTitles; ++k)
        titles[static_cast<size_t>(k)] = LoadText(kDefaultTitlesText, k + 1);
    countTitles();
}

void t_protokollzusatz::countTitles() {
    titleCount = 0;
    while (titleCount < kMaxTitles && !titles[static_cast<size_t>(titleCount)].empty())
        ++titleCount;
    for (int k = titleCount; k < kMaxTitles; ++k)
        titles[static_cast<size_t>(k)].clear();
}

void t_protokollzusatz::ReadTitles(const std::string& file) {
    fileName = file;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        t_reginifile store(StoreKind::IniFile, kTitleSection, file);
        for (int k = 0; k < kMaxTitles; ++k) {
            std::string& title = titles[static_cast<size_t>(k)];
            title = std::string(TrimBlanks(store.ReadText(TitleKey(k + 1), title)));
        }
    } else {
        t_reginifile store(StoreKind::IniFile, kTitleSection, file);
        for (int k = 0; k < kMaxTitles; ++k)
            store.WriteText(TitleKey(k + 1), titles[static_cast<size_t>(k)]);
        store.Flush();
    }
    countTitles();
}

void t_protokollzusatz::ReadData(const std::string& file) {
    fileName = file;
    t_reginifile store(StoreKind::IniFile, kDataSection, file);
    for (int k = 0; k < 2; ++k)
        standardData[static_cast<size_t>(k)] =
            store.ReadText(StandardKey(k + 1), standardData[static_cast<size_t>(k)]);
    for (int k = 0; k < kMaxTitles; ++k)
        data[static_cast<size_t>(k)] = store.ReadText(DataKey(k + 1), data[static_cast<size_t>(k)]);
    dataIndex = store.ReadInteger(kIndexKey, dataIndex, RecordDataIndex::Comment, 1);
    const bool usable =
        (dataIndex >= 1 && dataIndex <= titleCount) || dataIndex == RecordDataIndex::Comment;
    if (!usable) dataIndex = RecordDataIndex::SampleName;
}

bool t_protokollzusatz::WriteData(const std::string& file) const {
    t_reginifile store(StoreKind::IniFile, kDataSection, file);
    for (int k = 0; k < 2; ++k)
        store.WriteText(StandardKey(k + 1), standardData[static_cast<size_t>(k)]);
    for (int k = 0; k < kMaxTitles; ++k)
        store.WriteText(DataKey(k + 1), data[static_cast<size_t>(k)]);
    store.WriteInteger(kIndexKey, dataIndex);
    return store.Flush();
}

AdditionalRecordData t_protokollzusatz::ForNewMeasurement() const {
    AdditionalRecordData d;
    d.name = standardData[0];
    d.comment = standardData[1];
    for (size_t k = 0; k < data.size(); ++k)
        d.data[k] = data[k];
    d.dataIndex = dataIndex;
    return d;
}
