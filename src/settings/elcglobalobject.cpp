#include "settings/elcglobalobject.h"

#include "base/numbertext.h"
#include "settings/reginifile.h"
#include "settings/valuetext.h"

#include <algorithm>
#include <climits>

namespace {

// The keys of this layer in the settings store, by section: the main section,
constexpr char kApplicationLayoutKey[] = "Application-Layout";
constexpr char kDataFolder2DKey[] = "Daten-Verzeichnis-2D";
constexpr char kConfigurationFileKey[] = "Standard-ConfigDatei";
// the measuring flow's section,
constexpr char kDisplayDecimalsKey[] = "Messanzeige-Dezimale";
constexpr char kDisplayUnitsKey[] = "Messanzeige-Units";
constexpr char kStatusWindowWidthsKey[] = "Messanzeige-Breite";
constexpr char kStatusWindowHeightsKey[] = "Messanzeige-Hoehe";
constexpr char kDisplayColorsKey[] = "Messanzeige-Farben";
constexpr char kTableColumnWidthsKey[] = "Messanzeige-Tabelle-Breiten";
constexpr const char* kWaitingTimeKeys[] = {"Messautomatik-Wartezeit0", "Messautomatik-Wartezeit1"};
constexpr char kMinimumIntervalKey[] = "Messung-Startzeit";
constexpr char kTableStartTimeKey[] = "Messautomatik-Tischstart";
constexpr char kMeasuringDirectionKey[] = "Messrichtung";
constexpr char kChannelInversionKey[] = "Winkelinvertierung";
constexpr char kDepthsKey[] = "Messung-Mittelwert";
constexpr char kMeasurementParametersKey[] = "Messung-Automatik";
constexpr const char* kAcousticSignalKeys[] = {"Messung-Signal1", "Messung-Signal2"};
constexpr char kClipboardDepthKey[] = "Messung-Clipboard-Mittelwert";
constexpr char kClearClipboardKey[] = "Messung-Clipboard-Loeschen";
constexpr char kSensorsKey[] = "Messsensoren";
constexpr char kSensorPortsKey[] = "Messsensorports";
constexpr char kChannelCodesKey[] = "Messkanaele";
// the record's subsection,
constexpr char kRecordFolder2DKey[] = "Protokoll-Verzeichnis-2D";
constexpr char kRegressionSelectionKey[] = "Messung-Regression-ID";
constexpr char kRegressionSubKey[] = "Messung-Regression-Sub";
constexpr char kReportParametersKey[] = "Report-Parameter";
// and the evaluation's section.
constexpr char kEvaluationSection[] = "Auswertung";
constexpr char kSignRulesKey[] = "Auswertung-VZ-Regel";

struct SensorTables {
    std::array<bool, kSensorSlots + 1> available{};
    std::array<std::string, kSensorSlots + 1> names;
    SensorTables() { available[kElcomatSensor] = true; }
};

SensorTables& sensorTables() {
    static SensorTables tables;
    return tables;
}

bool isSensorSlot(int sensor) {
    return sensor >= 1 && sensor <= kSensorSlots;
}

// |signed sensor|; the one value without a positive counterpart is no sensor at all.
int sensorNumber(std::int32_t signedSensor) {
    if (signedSensor == INT32_MIN) return 0;
    return signedSensor < 0 ? -signedSensor : signedSensor;
}

bool hasTwoChannels(int sensor) {
    return sensor == kElcomatSensor || sensor == kDa400Sensor;
}

int validCode(int code) {
    return code == 1 || code == 2 || code == kManualInputCode || code == kClipboardCode ? code : 0;
}

int validRule(int rule) {
    using Rule = t_elcglobalobject::SignRuleCode;
    return rule == Rule::AsDelivered || rule == Rule::Inverted ? rule : Rule::AsDelivered;
}

// Reads a list into a copy of `values` and takes each item that lies in [minimum, maximum].
template <size_t N>
void readEachInRange(const t_reginifile& store, std::string_view key,
                     std::array<std::int32_t, N>& values, int minimum, int maximum) {
    std::array<std::int32_t, N> read = values;
    store.ReadIntegerList(key, static_cast<int>(N), read);
    for (size_t i = 0; i < N; ++i)
        if (read[i] >= minimum && read[i] <= maximum) values[i] = read[i];
}

template <size_t N>
void readFlags(const t_reginifile& store, std::string_view key,
               std::array<std::uint8_t, N>& flags) {
    store.ReadByteList(key, static_cast<int>(N), flags);
    for (std::uint8_t& f : flags)
        f = f != 0 ? 1 : 0;
}

using RegressionTable = std::array<std::array<std::int32_t, 3>, 4>;

void readRegression(const t_reginifile& store, std::string_view key, RegressionTable& table,
                    int maximum) {
    std::array<std::int32_t, 12> flat{};
    for (size_t i = 0; i < 12; ++i)
        flat[i] = table[i / 3][i % 3];
    store.ReadIntegerList(key, 12, flat);
    for (size_t i = 0; i < 12; ++i)
        table[i / 3][i % 3] = std::clamp(flat[i], 0, maximum);
}

void writeRegression(t_reginifile& store, std::string_view key, const RegressionTable& table) {
    std::array<std::int32_t, 12> flat{};
    for (size_t i = 0; i < 12; ++i)
        flat[i] = table[i / 3][i % 3];
    store.WriteIntegerList(key, 12, false, flat);
}

std::string chartSection(int group) {
    return "Auswertung\\Grafik\\Attribute" + std::to_string(group);
}

} // namespace

bool SensorAvailable(int sensor) {
    return isSensorSlot(sensor) && sensorTables().available[static_cast<size_t>(sensor)];
}

void SetSensorAvailable(int sensor, bool available) {
    if (isSensorSlot(sensor)) sensorTables().available[static_cast<size_t>(sensor)] = available;
}

std::string SensorName(int sensor) {
    return isSensorSlot(sensor) ? sensorTables().names[static_cast<size_t>(sensor)] : std::string();
}

void SetSensorName(int sensor, std::string_view name) {
    if (isSensorSlot(sensor)) sensorTables().names[static_cast<size_t>(sensor)] = std::string(name);
}

void ResetSensorTables() {
    sensorTables() = SensorTables();
}

// ---- t_elcglobalobject -------------------------------------------------------------------

t_elcglobalobject::t_elcglobalobject(std::string_view installationFolder, std::string_view name)
    : t_scanglobalobject(name, installationFolder) {
    flagStore = true;
    extensionFlags.Set(2, false);
    extensionFlags.Set(10, true);
    correctionFileMode = -1;
    extremeValueFilterId = -1;
    for (int bit : {9, 10, 11, 13, 14, 15})
        SetFlag(bit, true);
    for (int bit : {9, 10, 11})
        SetFlag2(bit, true);
    // Readings must be stable before they are taken, whatever a settings file says.
    OnLoad = [](t_globalobject& sender, int) {
        sender.SetFlag(GlobalFlag::StableRequired, true);
        return false;
    };
    measuredValueTable3 = measuredValueTables[0];
    for (int g = 0; g < 2; ++g) {
        ApplyDefaultChartLines(chartGroups[static_cast<size_t>(g)], g);
        for (int e = 1; e <= chartGroups[static_cast<size_t>(g)].UsedCount(); ++e)
            chartGroups[static_cast<size_t>(g)].Entry(e)->shown = true;
    }
}

void t_elcglobalobject::AssignLayer(const t_globalobject& other) {
    if (const auto* o = dynamic_cast<const t_elcglobalobject*>(&other)) {
        waitingTimes = o->waitingTimes;
        minimumInterval = o->minimumInterval;
        tableStartTime = o->tableStartTime;
        dataFolder2D = o->dataFolder2D;
        recordFolder2D = o->recordFolder2D;
        entries_ = o->entries_;
        portMissing_ = o->portMissing_;
        displayDecimals = o->displayDecimals;
        displayUnits = o->displayUnits;
        statusWindowWidths = o->statusWindowWidths;
        statusWindowHeights = o->statusWindowHeights;
        tableColumnWidths = o->tableColumnWidths;
        displayColors = o->displayColors;
        regressionSelection = o->regressionSelection;
        regressionSub = o->regressionSub;
        measuringDirection = o->measuringDirection;
        channelInversion = o->channelInversion;
        measurementParameters = o->measurementParameters;
        clipboardDepth = o->clipboardDepth;
        clearClipboard = o->clearClipboard;
        reportParameters = o->reportParameters;
        measuredValueTable3 = o->measuredValueTable3;
        chartGroups = o->chartGroups;
        channelCodes_ = o->channelCodes_;
        signRules_ = o->signRules_;
        notedPorts_ = o->notedPorts_;
        acousticSignals = o->acousticSignals;
        applicationLayout = o->applicationLayout;
    }
    t_scanglobalobject::AssignLayer(other);
}

int t_elcglobalobject::Capacity(int kind) const {
    switch (kind) {
    case CapacityKind::DataChannels:
        return 3;
    case CapacityKind::ClipboardDepth:
        return clipboardDepth;
    case CapacityKind::SensorEntries:
        return 1;
    default:
        return 0;
    }
}

void t_elcglobalobject::Load(int kind, std::string_view file, int option) {
    t_scanglobalobject::Load(kind, file, option);
    {
        t_reginifile store(kind, section, file);
        store.ReadIntegerList(kApplicationLayoutKey, 10, applicationLayout);
        if (const auto stored = ReadTextIfPresent(store, kDataFolder2DKey))
            dataFolder2D.AssignText(t_dualstring::TextMode::Committed, InternalPath(*stored));
        if (const auto stored = ReadTextIfPresent(store, kConfigurationFileKey))
            configurationFile = InternalPath(*stored);

        store.SetPath(t_reginifile::PathLevel::Subsection, flowSection);
        {
            // The data channels may show up to five decimals, as the display settings offer
            // them; the position keeps its narrower range.
            auto decimals = displayDecimals;
            readEachInRange(store, kDisplayDecimalsKey, decimals, 0, kMaxChannelDecimals);
            if (decimals[0] > kMaxPositionDecimals) decimals[0] = displayDecimals[0];
            displayDecimals = decimals;
        }
        readEachInRange(store, kDisplayUnitsKey, displayUnits, 0, 5);
        store.ReadIntegerList(kStatusWindowWidthsKey, 2, statusWindowWidths);
        store.ReadIntegerList(kStatusWindowHeightsKey, 2, statusWindowHeights);
        store.ReadIntegerList(kDisplayColorsKey, 4, displayColors);
        store.ReadIntegerList(kTableColumnWidthsKey, 2, tableColumnWidths);
        waitingTimes[0].Load(store, kWaitingTimeKeys[0]);
        waitingTimes[1].Load(store, kWaitingTimeKeys[1]);
        minimumInterval.Load(store, kMinimumIntervalKey);
        tableStartTime.Load(store, kTableStartTimeKey);
        readFlags(store, kMeasuringDirectionKey, measuringDirection);
        readFlags(store, kChannelInversionKey, channelInversion);
        std::array<std::int32_t, 3> depths{}, sensors{}, ports{};
        for (size_t i = 0; i < 3; ++i) {
            depths[i] = entries_[i].depth;
            sensors[i] = entries_[i].sensor;
            ports[i] = entries_[i].port;
        }
        store.ReadIntegerList(kDepthsKey, 3, depths);
        store.ReadRealList(kMeasurementParametersKey, 10, measurementParameters);
        for (size_t s = 0; s < 2; ++s) {
            if (const auto text = ReadTextIfPresent(store, kAcousticSignalKeys[s]))
                acousticSignals[s].FromText(*text);
            // Sound files are not played; such a signal is silent from now on.
            if (acousticSignals[s].mode == 3) acousticSignals[s].mode = 0;
        }
        clipboardDepth = store.ReadInteger(kClipboardDepthKey, clipboardDepth, 100, 1);
        clearClipboard = store.ReadBool(kClearClipboardKey, clearClipboard);
        store.ReadIntegerList(kSensorsKey, 3, sensors);
        store.ReadIntegerList(kSensorPortsKey, 3, ports);
        store.ReadIntegerList(kChannelCodesKey, 3, channelCodes_);
        for (size_t i = 0; i < 3; ++i)
            entries_[i] = {sensors[i], ports[i], depths[i]};
        portMissing_ = {};

        store.SetPath(t_reginifile::PathLevel::Subsection, subsection);
        if (const auto stored = ReadTextIfPresent(store, kRecordFolder2DKey))
            recordFolder2D.AssignText(t_dualstring::TextMode::Committed, InternalPath(*stored));
        readRegression(store, kRegressionSelectionKey, regressionSelection, 2);
        readRegression(store, kRegressionSubKey, regressionSub, 1);
        if (regressionSelection[2][1] == 1) regressionSelection[2][1] = 2;
        for (RegressionTable* table : {&regressionSelection, &regressionSub})
            for (size_t row = 0; row < 2; ++row)
                (*table)[row][1] = (*table)[row][2] = (*table)[row][0];
        std::array<std::int32_t, 10> report = reportParameters;
        if (store.ReadIntegerList(kReportParametersKey, 10, report) == 10) {
            auto take = [&](size_t i, int minimum, int maximum) {
                if (report[i] >= minimum && report[i] <= maximum) reportParameters[i] = report[i];
            };
            take(0, 6, 20);
            reportParameters[1] = report[1];
            take(2, 0, 2);
            take(3, 6, 20);
            for (size_t i = 4; i < 8; ++i)
                take(i, 0, 1000);
        }

        store.SetPath(t_reginifile::PathLevel::Section, kEvaluationSection);
        std::array<std::int32_t, 2> rules{signRules_[0], signRules_[1]};
        store.ReadIntegerList(kSignRulesKey, 2, rules);
        signRules_[0] = validRule(rules[0]);
        signRules_[1] = validRule(rules[1]);
    }
    validateSensors();
    measuredValueTable3.Load(kind, file, TableSection(3));
    for (int g = 1; g <= 2; ++g) {
        t_global2dgrafikparameter& group = chartGroups[static_cast<size_t>(g - 1)];
        group.Load(kind, file, chartSection(g));
        // Settings written by earlier versions hold their all-black starting lines, which
        // nobody chose: they give way to this version's distinct ones.
        if (HasFormerDefaultLines(group)) ApplyDefaultChartLines(group, g - 1);
    }
}

bool t_elcglobalobject::Save(int kind, std::string_view file, int option) const {
    bool written = t_scanglobalobject::Save(kind, file, option);
    {
        t_reginifile store(kind, section, file);
        store.WriteIntegerList(kApplicationLayoutKey, 10, false, applicationLayout);
        store.WriteText(kDataFolder2DKey, ExternalPath(dataFolder2D.Text()));
        store.WriteText(kConfigurationFileKey, ExternalPath(configurationFile));

        store.SetPath(t_reginifile::PathLevel::Subsection, flowSection);
        store.WriteIntegerList(kDisplayDecimalsKey, 4, false, displayDecimals);
        store.WriteIntegerList(kDisplayUnitsKey, 3, false, displayUnits);
        store.WriteIntegerList(kStatusWindowWidthsKey, 2, false, statusWindowWidths);
        store.WriteIntegerList(kStatusWindowHeightsKey, 2, false, statusWindowHeights);
        store.WriteIntegerList(kDisplayColorsKey, 4, true, displayColors);
        store.WriteIntegerList(kTableColumnWidthsKey, 2, false, tableColumnWidths);
        waitingTimes[0].Save(store, kWaitingTimeKeys[0]);
        waitingTimes[1].Save(store, kWaitingTimeKeys[1]);
        minimumInterval.Save(store, kMinimumIntervalKey);
        tableStartTime.Save(store, kTableStartTimeKey);
        store.WriteBoolList(kMeasuringDirectionKey, 2,
                            std::span<const std::uint8_t>(measuringDirection));
        store.WriteBoolList(kChannelInversionKey, 6,
                            std::span<const std::uint8_t>(channelInversion));
        std::array<std::int32_t, 3> depths{}, sensors{}, ports{};
        for (size_t i = 0; i < 3; ++i) {
            depths[i] = entries_[i].depth;
            sensors[i] = portMissing_[i] ? -entries_[i].sensor : entries_[i].sensor;
            ports[i] = entries_[i].port;
        }
        store.WriteIntegerList(kDepthsKey, 3, false, depths);
        // Automatic decimals: one decimal would turn a measuring interval of 0.05 s into 0.1
        // (and 0.01 into 0), and the flow control would run on values the operator never set.
        store.WriteRealList(kMeasurementParametersKey, 10, measurementParameters,
                            kAutomaticDecimals);
        store.WriteText(kAcousticSignalKeys[0], acousticSignals[0].ToText());
        store.WriteText(kAcousticSignalKeys[1], acousticSignals[1].ToText());
        store.WriteInteger(kClipboardDepthKey, clipboardDepth);
        store.WriteBool(kClearClipboardKey, clearClipboard);
        store.WriteIntegerList(kSensorsKey, 3, false, sensors);
        store.WriteIntegerList(kSensorPortsKey, 3, false, ports);
        store.WriteIntegerList(kChannelCodesKey, 3, false, channelCodes_);

        store.SetPath(t_reginifile::PathLevel::Subsection, subsection);
        store.WriteText(kRecordFolder2DKey, ExternalPath(recordFolder2D.Text()));
        writeRegression(store, kRegressionSelectionKey, regressionSelection);
        writeRegression(store, kRegressionSubKey, regressionSub);
        store.WriteIntegerList(kReportParametersKey, 10, false, reportParameters);

        store.SetPath(t_reginifile::PathLevel::Section, kEvaluationSection);
        store.WriteIntegerList(kSignRulesKey, 2, false, signRules_);
        written = store.Flush() && written;
    }
    written = measuredValueTable3.Save(kind, file, TableSection(3)) && written;
    for (int g = 1; g <= 2; ++g)
        written =
            chartGroups[static_cast<size_t>(g - 1)].Save(kind, file, chartSection(g)) && written;
    return written;
}

void t_elcglobalobject::validateSensors() {
    t_sensorentry& first = entries_[0];
    const int number = sensorNumber(first.sensor);
    if (!isSensorSlot(number) || !SensorAvailable(number)) first.sensor = -1;
    if (first.sensor < 0 || first.port < 1 || first.port > kSerialPorts) first.port = 0;
    for (size_t i = 1; i < 3; ++i) {
        entries_[i].sensor = -1;
        entries_[i].port = 0;
    }
    for (std::int32_t& code : channelCodes_)
        code = validCode(code);
}

int t_elcglobalobject::SensorQuery(int index, int kind) const {
    const bool isEntry = index >= 1 && index <= 3;
    const t_sensorentry* entry = isEntry ? &entries_[static_cast<size_t>(index - 1)] : nullptr;
    switch (kind) {
    case SensorQueryKind::EntrySensor:
        return entry ? sensorNumber(entry->sensor) : 0;
    case SensorQueryKind::SensorPort:
    case SensorQueryKind::SensorDepth: {
        if (index < 1) return 0;
        int result = 0;
        for (const t_sensorentry& e : entries_)
            if (e.sensor == index) result = kind == SensorQueryKind::SensorPort ? e.port : e.depth;
        return result;
    }
    case SensorQueryKind::ChannelCount:
        return entry && hasTwoChannels(sensorNumber(entry->sensor)) ? 2 : 0;
    case SensorQueryKind::SignedSensor:
        return entry ? entry->sensor : 0;
    case SensorQueryKind::EntryPort:
        return entry ? entry->port : 0;
    default:
        return 0;
    }
}

void t_elcglobalobject::SetSensorEntry(int entry, int sensor, bool active, int port) {
    if (entry < 1 || entry > 3) return;
    t_sensorentry& e = entries_[static_cast<size_t>(entry - 1)];
    const t_sensorentry before = e;
    const int number = sensorNumber(sensor);
    e.sensor = active ? number : -number;
    if (port >= 0) e.port = port;
    // The entry set as it stands (a dialog closed unchanged) keeps what the next start needs.
    if (!(e == before)) portMissing_[static_cast<size_t>(entry - 1)] = false;
}

void t_elcglobalobject::AdoptPorts(std::span<const std::int32_t> ports) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        t_sensorentry& e = entries_[i];
        if (e.sensor <= 0) continue;
        const size_t sensor = static_cast<size_t>(e.sensor);
        const std::int32_t port = sensor < ports.size() ? ports[sensor] : 0;
        if (port < 1) {
            e.sensor = -e.sensor;
            portMissing_[i] = true;
        } else {
            e.port = port;
        }
    }
}

int t_elcglobalobject::CheckSensors() const {
    const t_sensorentry& first = entries_[0];
    const int f = first.sensor > 0 ? first.port : 0;
    const int g = first.sensor > 0 && f > 0 ? first.sensor : 0;
    if (g == 0) return SensorCheck::NoActiveSensor;
    const auto& codes = channelCodes_;
    if (codes[0] == 0 && codes[1] == 0 && codes[2] == 0) return SensorCheck::NoDataChannel;
    for (int code : {1, 2})
        if (std::count(codes.begin(), codes.end(), code) >= 2) return SensorCheck::ChannelUsedTwice;
    return SensorCheck::Usable;
}

std::string t_elcglobalobject::SensorTypeName(int entry) const {
    if (entry < 1 || entry > 3) return {};
    return SensorName(sensorNumber(entries_[static_cast<size_t>(entry - 1)].sensor));
}

std::string t_elcglobalobject::ChannelName(int entry, int channel) const {
    if (entry < 1 || entry > 3 ||
        !hasTwoChannels(sensorNumber(entries_[static_cast<size_t>(entry - 1)].sensor)))
        return {};
    return channel == 1 ? "X" : channel == 2 ? "Y" : "";
}

bool t_elcglobalobject::SignRuleInverted(int channel) const {
    return SignRule(channel) == SignRuleCode::Inverted;
}

void t_elcglobalobject::ResetSensorConfiguration() {
    SetSensorEntry(1, kElcomatSensor, true, 1);
    portMissing_ = {};
    channelCodes_ = {1, 2, 0};
}

t_sensorentry t_elcglobalobject::SensorEntry(int entry) const {
    if (entry < 1 || entry > 3) return {};
    return entries_[static_cast<size_t>(entry - 1)];
}

void t_elcglobalobject::SetDepth(int entry, int depth) {
    if (entry >= 1 && entry <= 3) entries_[static_cast<size_t>(entry - 1)].depth = depth;
}

int t_elcglobalobject::ChannelCode(int channel) const {
    return channel >= 1 && channel <= 3 ? channelCodes_[static_cast<size_t>(channel - 1)] : 0;
}

void t_elcglobalobject::SetChannelCode(int channel, int code) {
    if (channel >= 1 && channel <= 3)
        channelCodes_[static_cast<size_t>(channel - 1)] = validCode(code);
}

int t_elcglobalobject::SignRule(int channel) const {
    return channel >= 1 && channel <= 3 ? signRules_[static_cast<size_t>(channel - 1)] : 0;
}

void t_elcglobalobject::SetSignRule(int channel, int rule) {
    if (channel >= 1 && channel <= 3)
        signRules_[static_cast<size_t>(channel - 1)] = validRule(rule);
}

int t_elcglobalobject::NotedPort(int sensor) const {
    return sensor >= 1 && sensor <= 16 ? notedPorts_[static_cast<size_t>(sensor - 1)] : 0;
}

void t_elcglobalobject::SetNotedPort(int sensor, int port) {
    if (sensor >= 1 && sensor <= 16) notedPorts_[static_cast<size_t>(sensor - 1)] = port;
}

std::unique_ptr<t_elcglobalobject> NewGlobalSettings(const std::string& folder) {
    auto settings = std::make_unique<t_elcglobalobject>(folder);
    settings->OnChange = [](t_globalobject& changed) {
        changed.SetFlag(GlobalFlag::StableRequired, true);
    };
    return settings;
}

std::unique_ptr<t_elcglobalobject> CopyOfSettings(const t_elcglobalobject& settings) {
    auto copy = std::make_unique<t_elcglobalobject>(settings.FolderAlias().RealText());
    copy->Assign(settings);
    return copy;
}
