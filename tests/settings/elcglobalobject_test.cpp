#include "settings/elcglobalobject.h"

#include "settings/inifile.h"
#include "settings/reginifile.h"
#include "support/globalsettings_expect.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

void ExpectSameElcObjects(const t_elcglobalobject& a, const t_elcglobalobject& b) {
    ExpectSameScanLayers(a, b);
    EXPECT_EQ(a.configurationFile, b.configurationFile);
    EXPECT_TRUE(a.waitingTimes == b.waitingTimes);
    EXPECT_TRUE(a.minimumInterval == b.minimumInterval);
    EXPECT_EQ(a.dataFolder2D.Text(), b.dataFolder2D.Text());
    EXPECT_EQ(a.recordFolder2D.Text(), b.recordFolder2D.Text());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(a.SensorEntry(i) == b.SensorEntry(i)) << "entry " << i;
        EXPECT_EQ(a.ChannelCode(i), b.ChannelCode(i)) << "channel " << i;
        EXPECT_EQ(a.SignRule(i), b.SignRule(i)) << "channel " << i;
    }
    EXPECT_EQ(a.displayDecimals, b.displayDecimals);
    EXPECT_EQ(a.displayUnits, b.displayUnits);
    EXPECT_EQ(a.statusWindowWidths, b.statusWindowWidths);
    EXPECT_EQ(a.statusWindowHeights, b.statusWindowHeights);
    EXPECT_EQ(a.tableColumnWidths, b.tableColumnWidths);
    EXPECT_EQ(a.displayColors, b.displayColors);
    EXPECT_EQ(a.regressionSelection, b.regressionSelection);
    EXPECT_EQ(a.regressionSub, b.regressionSub);
    EXPECT_EQ(a.measuringDirection, b.measuringDirection);
    EXPECT_EQ(a.channelInversion, b.channelInversion);
    EXPECT_EQ(a.measurementParameters, b.measurementParameters);
    EXPECT_EQ(a.clipboardDepth, b.clipboardDepth);
    EXPECT_EQ(a.clearClipboard, b.clearClipboard);
    EXPECT_EQ(a.reportParameters, b.reportParameters);
    EXPECT_TRUE(a.measuredValueTable3 == b.measuredValueTable3);
    EXPECT_TRUE(a.chartGroups == b.chartGroups);
    EXPECT_TRUE(a.acousticSignals == b.acousticSignals);
    EXPECT_EQ(a.applicationLayout, b.applicationLayout);
}

class ElcSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSensorTables();
        SetSensorAvailable(kDa400Sensor, true);
        SetSensorName(kElcomatSensor, "ELCOMAT");
        SetSensorName(kDa400Sensor, "TH-DA 400");
    }
    void TearDown() override { ResetSensorTables(); }

    // A fresh object loaded from `content` the way the program loads it.
    std::unique_ptr<t_elcglobalobject> Loaded(const std::string& content) {
        WriteBytes(file, content);
        auto s = std::make_unique<t_elcglobalobject>(installation);
        EXPECT_TRUE(s->LoadWithEvents(StoreKind::IniFile, file, 0));
        return s;
    }

    TestFolder folder;
    std::string installation = folder.Path() + "/kiv";
    std::string file = folder.File("kiv.INI");
};

TEST_F(ElcSettings, EveryFieldOfEveryLayerTravelsThroughTheFile) {
    t_elcglobalobject saved(installation);
    ChangeEveryScanField(saved, installation);
    // These stay switched off in this program: neither read nor written.
    saved.correctionFileMode = -1;
    saved.defaultCorrectionFile.clear();
    saved.extremeValueFilterId = -1;
    saved.extremeValueFilterValue = 10;

    saved.configurationFile = installation + "/other.INI";
    saved.waitingTimes[0].Set(t_doubleparam::SetKind::Value, 1200);
    saved.waitingTimes[1].Set(t_doubleparam::SetKind::Value, 1.5);
    saved.minimumInterval.Set(t_doubleparam::SetKind::Value, 0.1);
    saved.dataFolder2D.AssignText(t_dualstring::TextMode::Committed, installation + "/2d");
    saved.recordFolder2D.AssignText(t_dualstring::TextMode::Committed, "/srv/2d protokolle");
    saved.SetSensorEntry(1, kDa400Sensor, true, 36);
    saved.SetDepth(1, 100);
    saved.SetChannelCode(1, kClipboardCode);
    saved.SetChannelCode(2, 2);
    saved.SetChannelCode(3, 0);
    saved.SetSignRule(1, t_elcglobalobject::SignRuleCode::Inverted);
    saved.SetSignRule(3, t_elcglobalobject::SignRuleCode::AsDelivered); // Z is never stored
    saved.displayDecimals = {0, 4, 3, 2};
    saved.displayUnits = {5, 1, 0};
    saved.statusWindowWidths = {640, 480};
    saved.statusWindowHeights = {-1, 200};
    saved.tableColumnWidths = {10, 300};
    saved.displayColors = {0x00FFFFFF, 0x12345678, -1, 0};
    saved.regressionSelection = {{{0, 0, 0}, {1, 1, 1}, {2, 0, 1}, {2, 1, 0}}};
    saved.regressionSub = {{{0, 0, 0}, {1, 1, 1}, {0, 1, 0}, {1, 0, 1}}};
    saved.measuringDirection = {0, 1};
    saved.channelInversion = {1, 0, 1, 1, 0, 1};
    saved.measurementParameters = {-5, 5, 1, -30, 2, 0.5, 1.5, 0.01, 1e-6, 123456.789};
    saved.clipboardDepth = 100;
    saved.clearClipboard = true;
    saved.reportParameters = {20, -7, 2, 6, 0, 1000, 3, 999, 0, 0};
    saved.measuredValueTable3.SetTitle(2, "Tabelle 3");
    saved.measuredValueTable3.SetParameter(5, 21);
    saved.chartGroups[0].Entry(12)->lineWidth = 5;
    saved.chartGroups[1].Entry(1)->shown = false;
    saved.chartGroups[1].limits = {2000, 1};
    saved.acousticSignals[0].FromText("2;'signal.wav';440;250;880;125;5;2");
    saved.acousticSignals[1].FromText("1;'';100;1000;40;0;0;1");
    saved.applicationLayout = {0, 7, 1, 3, 9, 9, 9, 9, 0, 1};
    ASSERT_TRUE(saved.SaveWithEvents(StoreKind::IniFile, file, 0));

    t_elcglobalobject loaded(installation);
    loaded.textFolder.stored = true; // program switches, not stored
    loaded.recordDefaultsSwitch = true;
    ASSERT_TRUE(loaded.LoadWithEvents(StoreKind::IniFile, file, 0));
    ExpectSameElcObjects(saved, loaded);
    EXPECT_EQ(loaded.SensorEntry(1), (t_sensorentry{kDa400Sensor, 36, 100}));

    const t_reginifile store(StoreKind::IniFile, "Main", file);
    EXPECT_EQ(store.ReadText("Standard-ConfigDatei"), "[PROGRAMM]/other.INI");
    EXPECT_EQ(store.ReadText("Korrekturdateiabzug", "<none>"), "<none>");
    EXPECT_EQ(t_reginifile(StoreKind::IniFile, "Messablauf", file)
                  .ReadText("Extremwertfilter-Id", "<none>"),
              "<none>");
    EXPECT_EQ(
        t_reginifile(StoreKind::IniFile, "Main\\Messablauf", file).ReadText("Messanzeige-Farben"),
        "$00FFFFFF,$12345678,$FFFFFFFF,$0");
}

TEST_F(ElcSettings, CreationDefaultsAndTheLoadEvent) {
    const t_elcglobalobject fresh(installation);
    for (int bit : {5, 9, 10, 11, 13, 14, 15, 19})
        EXPECT_TRUE(fresh.Flag(bit)) << bit;
    EXPECT_EQ(fresh.FlagWord(), 0x8EE20u);
    EXPECT_EQ(fresh.Flag2Word(), 0xE00u);
    EXPECT_TRUE(fresh.extensionFlags.Get(10));
    EXPECT_FALSE(fresh.extensionFlags.Get(2));
    EXPECT_EQ(fresh.SensorEntry(1), (t_sensorentry{-1, 0, 10}));
    EXPECT_EQ(fresh.ChannelCode(1), kManualInputCode);
    EXPECT_EQ(fresh.ChannelCode(3), kManualInputCode);
    EXPECT_EQ(fresh.chartGroups[0].Entry(1)->color, PaletteColor(12));
    for (int group : {0, 1})
        for (int e = 1; e <= 12; ++e) {
            const t_grafikentry& entry = *fresh.chartGroups[static_cast<size_t>(group)].Entry(e);
            const t_grafikentry line = DefaultChartEntry(group, e);
            EXPECT_EQ(entry.color, line.color) << e;
            EXPECT_EQ(entry.lineStyle, line.lineStyle) << e;
            EXPECT_EQ(entry.lineWidth, line.lineWidth) << e;
        }
    EXPECT_TRUE(fresh.measuredValueTable3 == fresh.measuredValueTables[0]);
    EXPECT_EQ(fresh.waitingTimes[1].Value(), 5);
    EXPECT_EQ(fresh.CheckSensors(), t_elcglobalobject::SensorCheck::NoActiveSensor);

    // A file that clears "stable values required" cannot switch it off.
    const auto s = Loaded("[Main]\nGlobal-Flags=0\n");
    EXPECT_EQ(s->FlagWord(), 1u << 14);
}

// The data channels show up to five decimals, the position up to four; each item out of its
// range keeps the default alone.
TEST_F(ElcSettings, DisplayDecimalsAreReadInTheRangeOfTheirItem) {
    struct Case {
        const char* stored; // position, X, Y, Z
        std::array<std::int32_t, 4> loaded;
    };
    const Case cases[] = {
        {"4,5,0,5", {4, 5, 0, 5}},
        {"5,6,5,-1", {1, 1, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const auto s =
            Loaded(std::string("[Main\\Messablauf]\nMessanzeige-Dezimale=") + c.stored + "\n");
        EXPECT_EQ(s->displayDecimals, c.loaded);
    }
}

TEST_F(ElcSettings, ADamagedFileLoadsDefaultsAndValidatedValues) {
    const auto s = Loaded("[Main]\n"
                          "Messung-Clipboard-Mittelwert=0\n"
                          "[Main\\Messablauf]\n"
                          "Messanzeige-Dezimale=5,2,x,4\n"
                          "Messanzeige-Units=6,5,-1\n"
                          "Messung-Startzeit=10\n"
                          "Messautomatik-Wartezeit0=0\n"
                          "Messautomatik-Wartezeit1=1.5.2\n"
                          "Messsensoren=5,9,9\n"
                          "Messsensorports=40,3,3\n"
                          "Messkanaele=1,2,7\n"
                          "Messung-Signal1=3;'x.wav';800;600;2000;600;20;3\n"
                          "Messung-Signal2=1;'';30;600;2000;600;20;3\n"
                          "[Main\\Protokoll]\n"
                          "Messung-Regression-ID=3,1,0,0,2,1,1,1,0,5,-1,2\n"
                          "Messung-Regression-Sub=1,0,1,0,1,1,2,0,1,1,1,1\n"
                          "Report-Parameter=12,1,1,12,1,1,1,1,1\n"
                          "[Auswertung\\Protokoll]\n"
                          "Auswertung-VZ-Regel=3,7\n");
    EXPECT_EQ(s->clipboardDepth, 1);
    EXPECT_EQ(s->Capacity(t_elcglobalobject::CapacityKind::ClipboardDepth), 1);
    EXPECT_EQ(s->displayDecimals, (std::array<std::int32_t, 4>{1, 2, 1, 4}));
    EXPECT_EQ(s->displayUnits, (std::array<std::int32_t, 3>{0, 5, 0}));
    EXPECT_EQ(s->minimumInterval.Value(), 5);
    EXPECT_EQ(s->waitingTimes[0].Value(), 1);
    EXPECT_EQ(s->waitingTimes[1].Value(), 5);
    EXPECT_EQ(s->SensorEntry(1), (t_sensorentry{-1, 0, 10})) << "sensor 5 is not available";
    EXPECT_EQ(s->SensorEntry(2), (t_sensorentry{-1, 0, 10}));
    EXPECT_EQ(s->SensorEntry(3), (t_sensorentry{-1, 0, 10}));
    EXPECT_EQ(s->ChannelCode(1), 1);
    EXPECT_EQ(s->ChannelCode(2), 2);
    EXPECT_EQ(s->ChannelCode(3), 0);
    EXPECT_EQ(s->acousticSignals[0].mode, 0) << "a sound-file signal turns silent";
    EXPECT_EQ(s->acousticSignals[0].fileName, "x.wav");
    EXPECT_EQ(s->acousticSignals[1], t_mysound()) << "a rejected text keeps the signal";
    using Table = std::array<std::array<std::int32_t, 3>, 4>;
    EXPECT_EQ(s->regressionSelection, (Table{{{2, 2, 2}, {0, 0, 0}, {1, 2, 0}, {2, 0, 2}}}));
    EXPECT_EQ(s->regressionSub, (Table{{{1, 1, 1}, {0, 0, 0}, {1, 0, 1}, {1, 1, 1}}}));
    EXPECT_EQ(s->reportParameters,
              (std::array<std::int32_t, 10>{8, 61, 0, 8, 250, 120, 100, 80, 0, 0}))
        << "nine items change nothing";
    EXPECT_EQ(s->SignRule(1), t_elcglobalobject::SignRuleCode::Inverted);
    EXPECT_EQ(s->SignRule(2), t_elcglobalobject::SignRuleCode::AsDelivered);
    EXPECT_TRUE(s->SignRuleInverted(1));
    EXPECT_FALSE(s->SignRuleInverted(2));
    EXPECT_FALSE(s->SignRuleInverted(4));
}

// Settings of earlier versions hold the all-black lines those started with: nobody chose them,
// so this version's distinct lines take their place; lines anyone changed are kept, all of them.
TEST_F(ElcSettings, FormerDefaultChartLinesGiveWayToTheNewOnes) {
    const std::string former = "[Auswertung\\Grafik\\Attribute2]\n"
                               "Messung-Linienstile=0,0,0,0,0,0,0,0,0,0,0,0\n"
                               "Messung-Liniendicken=1,1,1,1,1,1,1,1,1,1,1,1\n"
                               "Messung-Linienanzeige=1,1,1,1,1,0,1,1,1,1,1,1\n"
                               "Messung-Linienfarben=$00FF0000,$00FF0000,$00FFFF00,$00FF00FF,"
                               "$0,$0,$0,$0,$0,$0,$0,$0\n";
    const auto s = Loaded(former);
    for (int e = 1; e <= 12; ++e) {
        EXPECT_EQ(s->chartGroups[1].Entry(e)->color, DefaultChartEntry(1, e).color) << e;
        EXPECT_EQ(s->chartGroups[1].Entry(e)->lineWidth, DefaultChartEntry(1, e).lineWidth);
    }
    EXPECT_FALSE(s->chartGroups[1].Entry(6)->shown) << "what is shown stays a choice";

    std::string chosen = former;
    chosen.replace(chosen.find("$0,$0,$0,$0,$0,$0,$0,$0"), 2, "$8");
    const auto t = Loaded(chosen);
    EXPECT_EQ(t->chartGroups[1].Entry(5)->color, 8);
    EXPECT_EQ(t->chartGroups[1].Entry(6)->color, 0);
    EXPECT_EQ(t->chartGroups[1].Entry(2)->color, PaletteColor(9));
}

TEST_F(ElcSettings, ReportParametersAreTakenItemByItemWhenAllTenAreThere) {
    const auto s = Loaded("[Main\\Protokoll]\nReport-Parameter=5,-3,3,21,1001,0,1000,-1,77,88\n");
    EXPECT_EQ(s->reportParameters,
              (std::array<std::int32_t, 10>{8, -3, 0, 8, 250, 0, 1000, 80, 0, 0}));
    const auto t = Loaded("[Main\\Protokoll]\nReport-Parameter=20,1,2,6,0,0,0,0,1,1,5\n");
    EXPECT_EQ(t->reportParameters, (std::array<std::int32_t, 10>{20, 1, 2, 6, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ElcSettings, SensorEntriesAreValidatedWhenLoaded) {
    struct Case {
        const char *sensors, *ports;
        bool da400Available;
        t_sensorentry expected;
    } cases[] = {
        {"5,9,9", "3", true, {-1, 0, 10}},
        {"1", "40", true, {1, 0, 10}},
        {"1", "36", true, {1, 36, 10}},
        {"1", "-2", true, {1, 0, 10}},
        {"-1", "7", true, {-1, 0, 10}},
        {"9", "2", false, {-1, 0, 10}},
        {"9", "2", true, {9, 2, 10}},
        {"-9", "5", true, {-9, 0, 10}},
        {"0", "1", true, {-1, 0, 10}},
        {"13", "1", true, {-1, 0, 10}},
        {"-2147483648", "1", true, {-1, 0, 10}},
    };
    for (const Case& c : cases) {
        SetSensorAvailable(kDa400Sensor, c.da400Available);
        const auto s = Loaded(std::string("[Main\\Messablauf]\nMesssensoren=") + c.sensors +
                              "\nMesssensorports=" + c.ports + ",4,4\n");
        EXPECT_EQ(s->SensorEntry(1), c.expected) << c.sensors << " / " << c.ports;
        EXPECT_EQ(s->SensorEntry(2), (t_sensorentry{-1, 0, 10}));
    }
    struct Codes {
        const char* stored;
        std::array<int, 3> expected;
    } codes[] = {{"1,2,7", {1, 2, 0}}, {"21,22,0", {21, 22, 0}}, {"3,-1,21", {0, 0, 21}}};
    for (const Codes& c : codes) {
        const auto s = Loaded(std::string("[Main\\Messablauf]\nMesskanaele=") + c.stored + "\n");
        EXPECT_EQ((std::array<int, 3>{s->ChannelCode(1), s->ChannelCode(2), s->ChannelCode(3)}),
                  c.expected)
            << c.stored;
    }
}

TEST_F(ElcSettings, CheckSensorsJudgesTheConfiguration) {
    using Check = t_elcglobalobject::SensorCheck;
    constexpr int M = kManualInputCode, C = kClipboardCode;
    struct Case {
        bool activeWithPort;
        std::array<int, 3> codes;
        int expected;
    } cases[] = {
        {true, {1, 1, 0}, Check::ChannelUsedTwice}, {true, {0, 0, 0}, Check::NoDataChannel},
        {true, {0, 0, M}, Check::Usable},           {true, {1, 2, 0}, Check::Usable},
        {true, {2, M, 2}, Check::ChannelUsedTwice}, {true, {M, M, C}, Check::Usable},
        {false, {1, 1, 0}, Check::NoActiveSensor},  {false, {0, 0, 0}, Check::NoActiveSensor},
    };
    for (const Case& c : cases) {
        t_elcglobalobject s(installation);
        s.SetSensorEntry(1, kElcomatSensor, c.activeWithPort, 3);
        for (int ch = 1; ch <= 3; ++ch)
            s.SetChannelCode(ch, c.codes[static_cast<size_t>(ch - 1)]);
        EXPECT_EQ(s.CheckSensors(), c.expected)
            << c.activeWithPort << " " << c.codes[0] << c.codes[1] << c.codes[2];
    }
    t_elcglobalobject noPort(installation);
    noPort.SetSensorEntry(1, kElcomatSensor, true, 0);
    noPort.SetChannelCode(1, 1);
    noPort.SetChannelCode(2, 1);
    EXPECT_EQ(noPort.CheckSensors(), t_elcglobalobject::SensorCheck::NoActiveSensor)
        << "an active sensor without a port is no sensor";
}

TEST_F(ElcSettings, SensorQueriesAndEntryOperations) {
    t_elcglobalobject s(installation);
    s.SetSensorEntry(1, -kDa400Sensor, true, 4); // the sign of the number does not matter
    s.SetDepth(1, 25);
    s.SetSensorEntry(2, kElcomatSensor, false, 6);
    s.SetSensorEntry(3, kDa400Sensor, true, -1); // port kept
    s.SetSensorEntry(4, 1, true, 1);             // ignored
    using Kind = t_elcglobalobject::SensorQueryKind;
    struct Case {
        int index, kind, expected;
    } cases[] = {
        {1, Kind::EntrySensor, 9},   {2, Kind::EntrySensor, 1},
        {4, Kind::EntrySensor, 0},   {0, Kind::EntrySensor, 0},
        {9, Kind::SensorPort, 0},    {1, Kind::SensorPort, 0}, // only an active entry matches
        {5, Kind::SensorPort, 0},    {-9, Kind::SensorPort, 0},
        {1, Kind::ChannelCount, 2},  {2, Kind::ChannelCount, 2},
        {4, Kind::ChannelCount, 0},  {9, Kind::SensorDepth, 10},
        {1, Kind::SensorDepth, 0},   {2, Kind::SignedSensor, -1},
        {3, Kind::SignedSensor, 9},  {-3, Kind::SignedSensor, 0},
        {9, Kind::SignedSensor, 0},  {2, Kind::EntryPort, 6},
        {1, Kind::EntryPort, 4},     {7, Kind::EntryPort, 0},
        {1, Kind::EntryPort + 1, 0}, {1, -1, 0}, // no such kind
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.SensorQuery(c.index, c.kind), c.expected) << c.index << "/" << c.kind;
    s.SetSensorEntry(3, 5, false, 0);
    EXPECT_EQ(s.SensorQuery(9, Kind::SensorPort), 4);
    EXPECT_EQ(s.SensorQuery(9, Kind::SensorDepth), 25);

    // Found ports by sensor number (element 0 unused): entry 1 takes port 7; an entry whose
    // sensor found no port, or lies beyond the list, turns inactive.
    s.SetSensorEntry(2, kElcomatSensor, true, 6);
    s.SetSensorEntry(3, 12, true, 8);
    std::array<std::int32_t, 10> found{};
    found[kDa400Sensor] = 7;
    s.AdoptPorts(found);
    EXPECT_EQ(s.SensorEntry(1), (t_sensorentry{9, 7, 25}));
    EXPECT_EQ(s.SensorEntry(2), (t_sensorentry{-1, 6, 10}));
    EXPECT_EQ(s.SensorEntry(3), (t_sensorentry{-12, 8, 10}));

    EXPECT_EQ(s.SensorTypeName(1), "TH-DA 400");
    EXPECT_EQ(s.SensorTypeName(2), "ELCOMAT");
    EXPECT_EQ(s.SensorTypeName(3), "");
    EXPECT_EQ(s.SensorTypeName(0), "");
    EXPECT_EQ(s.ChannelName(1, 1), "X");
    EXPECT_EQ(s.ChannelName(2, 2), "Y");
    EXPECT_EQ(s.ChannelName(1, 3), "");
    EXPECT_EQ(s.ChannelName(3, 1), "");
    EXPECT_EQ(s.ChannelName(4, 1), "");

    using Capacity = t_elcglobalobject::CapacityKind;
    EXPECT_EQ(s.Capacity(Capacity::DataChannels), 3);
    EXPECT_EQ(s.Capacity(Capacity::SensorEntries), 1);
    EXPECT_EQ(s.Capacity(Capacity::SensorEntries + 1), 0);
    s.SetNotedPort(16, 3);
    s.SetNotedPort(17, 3);
    EXPECT_EQ(s.NotedPort(16), 3);
    EXPECT_EQ(s.NotedPort(17), 0);

    s.ResetSensorConfiguration();
    EXPECT_EQ(s.SensorEntry(1), (t_sensorentry{1, 1, 25}));
    EXPECT_EQ(s.CheckSensors(), t_elcglobalobject::SensorCheck::Usable);
    EXPECT_EQ(s.ChannelCode(3), 0);
}

TEST_F(ElcSettings, AssignCopiesTheConcreteLayerToo) {
    t_elcglobalobject source(installation);
    ChangeEveryScanField(source, installation);
    source.SetSensorEntry(1, 9, true, 12);
    source.SetChannelCode(3, 22);
    source.SetSignRule(2, 3);
    source.SetNotedPort(1, 5);
    source.acousticSignals[1].mode = 2;
    source.chartGroups[0].Entry(7)->caption = "x";
    t_elcglobalobject copy(installation);
    copy.Assign(source);
    ExpectSameElcObjects(source, copy);
    EXPECT_EQ(copy.NotedPort(1), 5);
    ASSERT_TRUE(copy.OnLoad) << "the copy keeps its own load event";
    copy.SetFlag(GlobalFlag::StableRequired, false);
    copy.OnLoad(copy, t_globalobject::EventPhase::After);
    EXPECT_TRUE(copy.Flag(GlobalFlag::StableRequired));
}

// A sensor whose port cannot be opened at a start is measured without for that run; stored, it
// stays as configured, so that the adapter plugged in again works at the next start. Only the
// operator's own change of the entry is stored.
TEST_F(ElcSettings, ASensorWithoutItsPortIsStoredAsConfigured) {
    auto s = Loaded("[Main\\Messablauf]\nMesssensoren=1,-1,-1\nMesssensorports=3,0,0\n");
    ASSERT_EQ(s->SensorEntry(1).sensor, kElcomatSensor);
    std::array<std::int32_t, 10> found{}; // no port opened
    s->AdoptPorts(found);
    EXPECT_EQ(s->SensorEntry(1).sensor, -kElcomatSensor) << "measured without it";
    EXPECT_NE(s->CheckSensors(), t_elcglobalobject::SensorCheck::Usable);
    ASSERT_TRUE(s->SaveWithEvents(StoreKind::IniFile, file, 0));
    const t_sensorentry stored = Loaded(ReadBytes(file))->SensorEntry(1);
    EXPECT_EQ(stored.sensor, kElcomatSensor);
    EXPECT_EQ(stored.port, 3);

    // The settings dialog closed unchanged sets the entry as it stands: still stored active.
    s->SetSensorEntry(1, kElcomatSensor, false, 3);
    ASSERT_TRUE(s->SaveWithEvents(StoreKind::IniFile, file, 0));
    EXPECT_EQ(Loaded(ReadBytes(file))->SensorEntry(1).sensor, kElcomatSensor);
    // Switched off by the operator after it was switched on again: stored inactive.
    s->SetSensorEntry(1, kElcomatSensor, true, 3);
    s->SetSensorEntry(1, kElcomatSensor, false, 3);
    ASSERT_TRUE(s->SaveWithEvents(StoreKind::IniFile, file, 0));
    EXPECT_EQ(Loaded(ReadBytes(file))->SensorEntry(1).sensor, -kElcomatSensor);
}

} // namespace
