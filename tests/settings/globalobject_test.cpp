/*
 * Checks the scan settings object against an INI store. Every field must survive a save and load.
 * Absent or unusable values leave the object's values alone or are pulled into range, and
 * switched-off parts are skipped both ways. Load and save events can veto the operation. The
 * fixture reads single keys back through t_reginifile, so the tests see the stored text as well as
 * the object's state. Further tests cover the flag words and their change callback, Assign between
 * the base and scan layers, and the numbering and storage of measured-value tables and chart
 * groups.
 */
#include "settings/scanglobalobject.h"

#include "settings/global2dgrafikparameter.h"
#include "settings/inifile.h"
#include "settings/reginifile.h"
#include "support/globalsettings_expect.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the flag changes it is told about.
class Recording : public t_scanglobalobject {
public:
    using t_scanglobalobject::t_scanglobalobject;
    // A set is recorded as +bit and a clear as -bit, so SetFlag(7, true) followed by SetFlag(7,
    // false) yields 7, then -7.
    void FlagChanged(int bit, bool value) override { changes.push_back(value ? bit : -bit); }
    std::vector<int> changes;
};

// Each test gets its own temporary folder, and the installation path lies inside it, so paths
// below the installation can be stored through the alias.
class GlobalSettings : public ::testing::Test {
protected:
    TestFolder folder;
    std::string installation = folder.Path() + "/kiv";
    std::string file = folder.File("kiv.INI");

    // Flushes an IniFile on the path first, so changes still held by the shared document reach the
    // disk before the bytes are read.
    std::string Content() {
        IniFile(file).Flush();
        return ReadBytes(file);
    }
    // Reads through a new store with "<missing>" as fallback, so an absent key shows up as that
    // text rather than as an empty string.
    std::string Value(const std::string& section, const std::string& key) {
        return t_reginifile(StoreKind::IniFile, section, file).ReadText(key, "<missing>");
    }
};

TEST_F(GlobalSettings, EveryFieldTravelsThroughTheFile) {
    t_scanglobalobject saved("kiv", installation);
    ChangeEveryScanField(saved, installation);
    ASSERT_TRUE(saved.Save(StoreKind::IniFile, file, 0));

    t_scanglobalobject loaded("kiv", installation);
    // Switched on so the load also reads the text folder and the record defaults, which an object
    // without these switches neither reads nor writes.
    loaded.textFolder.stored = true;
    loaded.recordDefaultsSwitch = true;
    loaded.Load(StoreKind::IniFile, file, 0);
    ExpectSameScanLayers(saved, loaded);
    // A line break cannot stay inside one INI line, so the title is stored with a backslash and n
    // in its place, as the raw value below shows, and turned back on load.
    EXPECT_EQ(loaded.measuredValueTables[0].Title(1), "Pos\nGrad");

    // Paths inside the installation are stored through the alias, keeping their case.
    EXPECT_EQ(Value("Main", "Daten-Verzeichnis"), "[PROGRAMM]/Daten");
    EXPECT_EQ(Value("Main\\Protokoll", "Standard-Protokollvorlage"), "[PROGRAMM]/Standard.PVL");
    EXPECT_EQ(Value("Main\\Protokoll", "Protokoll-Dezimalzeichen"), ",");
    EXPECT_EQ(Value("Messablauf\\Messwerttabelle1", "Messwerttabelle-Titel1"), "Pos\\nGrad");
    EXPECT_EQ(Value("Main\\Protokoll", "Protokollvorgabe-Daten2"), "Daten 2");
    // Integers and booleans go to the section without subsection.
    EXPECT_EQ(Value("Main", "Protokoll-Aktualisierung"), "0");

    // A moved installation finds its folders again.
    t_scanglobalobject moved("kiv", folder.Path() + "/elsewhere/");
    moved.Load(StoreKind::IniFile, file, 0);
    EXPECT_EQ(moved.dataFolder.Text(), folder.Path() + "/elsewhere/Daten");
}

TEST_F(GlobalSettings, AFileWithoutTheKeysKeepsEveryDefault) {
    WriteBytes(file, "[Other]\nX=1\n");
    t_scanglobalobject defaults("kiv", installation);
    t_scanglobalobject loaded("kiv", installation);
    // Both objects get the same switch and list entry before the load, so the comparison shows
    // that missing keys neither reset the switch nor clear the record defaults list.
    loaded.recordDefaultsSwitch = defaults.recordDefaultsSwitch = true;
    loaded.recordDefaults.data.Add("kept");
    defaults.recordDefaults.data.Add("kept");
    loaded.Load(StoreKind::IniFile, file, 0);
    ExpectSameScanLayers(defaults, loaded);
    // Bits 5 and 19 are set in a new object, as FlagWord in the flag test also shows.
    EXPECT_TRUE(loaded.Flag(5));
    EXPECT_TRUE(loaded.Flag(19));
    EXPECT_EQ(loaded.recordHeaderDecimals, (std::array<std::int32_t, 2>{4, 1}));
    EXPECT_EQ(loaded.extremeValueFilterValue, 10);
}

TEST_F(GlobalSettings, StoredValuesAreCheckedWhenRead) {
    struct Case {
        const char* content;
        std::function<void(const t_scanglobalobject&)> check;
    } cases[] = {
        {"[Main\\Protokoll]\nProtokoll-Dezimalzeichen=;\n",
         [](const auto& s) { EXPECT_EQ(s.recordDecimalChar, '.'); }},
        {"[Main\\Protokoll]\nProtokoll-Dezimalzeichen=,\n",
         [](const auto& s) { EXPECT_EQ(s.recordDecimalChar, ','); }},
        {"[Main\\Protokoll]\nProtokoll-Dezimalzeichen=,,\n",
         [](const auto& s) { EXPECT_EQ(s.recordDecimalChar, '.'); }},
        {"[Messablauf]\nGlaettung-Automatik=15\nExtremwertfilter-Wert=0\n",
         [](const auto& s) {
             // A filter value of 0 becomes 0.001, neither 0 nor the initial 10.
             EXPECT_EQ(s.smoothingAutomatic, 10);
             EXPECT_EQ(s.extremeValueFilterValue, 0.001);
         }},
        {"[Messablauf]\nGlaettung-Verfahren=2\nExtremwertfilter-Id=9\n"
         "Homeposition-MaxAbweichung=1e9\n",
         [](const auto& s) {
             EXPECT_EQ(s.SmoothingMethod(), 0);
             EXPECT_EQ(s.extremeValueFilterId, 3);
             EXPECT_EQ(s.homePositionMaxDeviation, 0) << "1e9 is not a number here";
         }},
        {"[Main\\Protokoll]\nProtokoll-Kopfdezimale=7\n[Main]\nKorrekturdateiabzug=5\n",
         [](const auto& s) {
             EXPECT_EQ(s.recordHeaderDecimals, (std::array<std::int32_t, 2>{4, 1}));
             EXPECT_EQ(s.correctionFileMode, 2);
         }},
        {"[Messablauf\\Messwerttabelle2]\nMesswerttabelle-Dezimale=9,-5,x\n",
         [](const auto& s) {
             // The list is split at commas and each item is handled by itself: 9 and -5 are pulled
             // to 8 and -1, and the unreadable third item changes nothing.
             const t_globalmwtabparameter& t = s.measuredValueTables[1];
             EXPECT_EQ(t.Decimals(1), 8);
             EXPECT_EQ(t.Decimals(2), -1);
             EXPECT_EQ(t.Decimals(3), 2) << "an unreadable item keeps its value";
         }},
    };
    // A new file and a new object for each case keep one case's values from reaching the next;
    // SCOPED_TRACE tags any failure with the file content.
    for (const Case& c : cases) {
        WriteBytes(file, c.content);
        t_scanglobalobject s("kiv", installation);
        s.Load(StoreKind::IniFile, file, 0);
        SCOPED_TRACE(c.content);
        c.check(s);
    }
}

TEST_F(GlobalSettings, SwitchedOffPartsAreNeitherReadNorWritten) {
    WriteBytes(file, "[Main]\nStandard-Korrekturdatei=x\nKorrekturdateiabzug=0\n"
                     "[Messablauf]\nExtremwertfilter-Id=2\nExtremwertfilter-Wert=5\n"
                     "[Messablauf\\Messwerttabelle1]\nMesswerttabelle-Textfile=t\n");
    t_scanglobalobject s("kiv", installation);
    // A mode or id of -1, or inUse false, switches a part off, so its keys in the file are not
    // read and the values set here survive the load.
    s.correctionFileMode = -1;
    s.extremeValueFilterId = -1;
    s.measuredValueTables[0].inUse = false;
    s.Load(StoreKind::IniFile, file, 0);
    EXPECT_EQ(s.defaultCorrectionFile, "");
    EXPECT_EQ(s.correctionFileMode, -1);
    EXPECT_EQ(s.extremeValueFilterId, -1);
    EXPECT_EQ(s.extremeValueFilterValue, 10);
    EXPECT_EQ(s.measuredValueTables[0].textFile, "");

    TestFolder other;
    const std::string empty = other.File("new.INI");
    // With flagStore off the flag word is left out too; the search includes '=' so only that exact
    // key name counts.
    s.flagStore = false;
    ASSERT_TRUE(s.Save(StoreKind::IniFile, empty, 0));
    IniFile(empty).Flush();
    const std::string written = ReadBytes(empty);
    // "Extremwertfilter" matches both filter keys and "Messwerttabelle1" the section of table 1;
    // table 2 is still on and must be written.
    for (const char* key : {"Korrekturdateiabzug", "Extremwertfilter", "Messwerttabelle1",
                            "Global-Flags=", "Text-Verzeichnis", "Protokollvorgabe"})
        EXPECT_EQ(written.find(key), std::string::npos) << key;
    EXPECT_NE(written.find("Messwerttabelle2"), std::string::npos);
}

TEST_F(GlobalSettings, LoadAndSaveEventsCanVetoAndSeeBothPhases) {
    WriteBytes(file, "[Main]\nMessvorlage-Nr=5\n");
    using Phase = t_globalobject::EventPhase;
    t_scanglobalobject s("kiv", installation);
    std::vector<int> phases;
    // Returning true vetoes: at Before the load stops, After is never sent and templateNumber
    // stays 0.
    s.OnLoad = [&](t_globalobject&, int phase) {
        phases.push_back(phase);
        return true;
    };
    EXPECT_FALSE(s.LoadWithEvents(StoreKind::IniFile, file, 0));
    EXPECT_EQ(phases, std::vector<int>{Phase::Before});
    EXPECT_EQ(s.templateNumber, 0);

    phases.clear();
    // Returning false lets the load run, with one call before it and one after it.
    s.OnLoad = [&](t_globalobject&, int phase) {
        phases.push_back(phase);
        return false;
    };
    EXPECT_TRUE(s.LoadWithEvents(StoreKind::IniFile, file, 0));
    EXPECT_EQ(phases, (std::vector<int>{Phase::Before, Phase::After}));
    EXPECT_EQ(s.templateNumber, 5);

    // Vetoes at Before, so nothing is saved and the file keeps 5 instead of 6.
    s.OnSave = [](t_globalobject&, int phase) { return phase == Phase::Before; };
    s.templateNumber = 6;
    EXPECT_FALSE(s.SaveWithEvents(StoreKind::IniFile, file, 0));
    EXPECT_EQ(Value("Main", "Messvorlage-Nr"), "5");
}

TEST_F(GlobalSettings, SaveReportsAStoreThatCannotBeWritten) {
    t_scanglobalobject s("kiv", installation);
    // The folder does not exist, so the file cannot be created, and Save must report that.
    EXPECT_FALSE(s.Save(StoreKind::IniFile, folder.File("missing-folder/kiv.INI"), 0));
}

TEST(GlobalFlags, FlagChangedOnlyForRealChangesInsideTheWord) {
    Recording s("kiv", "/opt/kiv");
    s.SetFlag(5, true); // already set at creation
    s.SetFlag(7, true);
    s.SetFlag(7, false);
    // Bits outside 0 to 31 are ignored by the first word: 32 and -1 neither change it nor call
    // FlagChanged.
    s.SetFlag(32, true);
    s.SetFlag(-1, true);
    // Bits of the second word are reported shifted by 32, so bit 4 arrives as 36, and setting it a
    // second time reports nothing.
    s.SetFlag2(4, true);
    s.SetFlag2(4, true);
    EXPECT_EQ(s.changes, (std::vector<int>{7, -7, 36}));
    EXPECT_FALSE(s.Flag(32));
    EXPECT_TRUE(s.Flag2(4));
    EXPECT_EQ(s.FlagWord(), (1u << 5) | (1u << 19));
}

TEST(GlobalAssign, CopiesTheSharedLayersAndKeepsTheEvents) {
    t_scanglobalobject source("kiv", "/opt/kiv");
    ChangeEveryScanField(source, "/opt/kiv");
    bool sourceEvent = false;
    // The flag is set only if the handler runs, so a false flag at the end shows that no Assign
    // called it.
    source.OnLoad = [&](t_globalobject&, int) { return sourceEvent = true; };

    t_scanglobalobject target("kiv", "/opt/kiv");
    int changed = 0;
    target.OnChange = [&](t_globalobject&) { ++changed; };
    target.Assign(source);
    ExpectSameScanLayers(source, target);
    // OnChange fires once for the whole copy, not once per field.
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(target.OnLoad) << "a copied handler would act on the source";

    // Only the layers both objects have are copied.
    t_globalobject base("kiv", "/opt/kiv");
    t_scanglobalobject fresh("kiv", "/opt/kiv");
    base.defaultRecordTemplate = "x.PVL";
    // A base object copied into a scan object fills only the base fields; the scan-only filter
    // value keeps its 10.
    fresh.Assign(base);
    EXPECT_EQ(fresh.defaultRecordTemplate, "x.PVL");
    EXPECT_EQ(fresh.extremeValueFilterValue, 10);
    // The other way round, base takes the base fields from source, here its ',' decimal character.
    base.Assign(source);
    EXPECT_EQ(base.recordDecimalChar, ',');
    EXPECT_FALSE(sourceEvent);
}

TEST(ParameterGroups, TablesAndChartsKeepTheirNumbering) {
    t_globalmwtabparameter t;
    // Indices count from 1; outside the valid ones SetParameter refuses, and reads give 0 or an
    // empty title.
    EXPECT_EQ(t.Parameter(4), 60);
    EXPECT_EQ(t.Parameter(6), 8);
    EXPECT_FALSE(t.SetParameter(12, 1));
    EXPECT_FALSE(t.SetParameter(0, 1));
    EXPECT_EQ(t.Parameter(13), 0);
    EXPECT_EQ(t.Decimals(3), 2);
    t.SetDecimals(4, 20);
    EXPECT_EQ(t.Decimals(4), 8);
    EXPECT_EQ(t.Title(13), "");

    // Colours pack red in the lowest byte, then green, then blue: 65535 is 0x00FFFF, with red and
    // green at 255.
    t_global2dgrafikparameter chart(4);
    EXPECT_EQ(chart.Entry(1)->color, 65535);    // yellow
    EXPECT_EQ(chart.Entry(3)->color, 16776960); // aqua: blue 255, green 255
    // Entries are numbered from 1 up to the count given to the constructor; 0 and count + 1 give
    // nullptr.
    EXPECT_EQ(chart.Entry(5), nullptr);
    EXPECT_EQ(chart.Entry(0), nullptr);
    // The constructor keeps the count between 1 and 20.
    EXPECT_EQ(t_global2dgrafikparameter(50).UsedCount(), 20);
    EXPECT_EQ(t_global2dgrafikparameter(0).UsedCount(), 1);
    EXPECT_EQ(PaletteColor(12), 255);
    EXPECT_EQ(PaletteColor(16), 0);
}

TEST_F(GlobalSettings, ChartGroupsKeepTheirEntriesAndCheckTheLimits) {
    t_global2dgrafikparameter chart(3);
    chart.Entry(2)->lineStyle = 2;
    chart.Entry(2)->lineWidth = 3;
    chart.Entry(3)->color = PaletteColor(9);
    chart.Entry(1)->shown = false;
    chart.Entry(1)->caption = "not stored";
    chart.limits = {500, 1};
    ASSERT_TRUE(chart.Save(StoreKind::IniFile, file, "Auswertung\\Grafik\\Attribute1"));
    // Colours are written as hex with a $ prefix, in entry order; entry 2 keeps colour 0, and
    // entry 3 holds PaletteColor(9).
    EXPECT_EQ(Value("Auswertung\\Grafik\\Attribute1", "Messung-Linienfarben"),
              "$0000FFFF,$0,$00FF0000");
    EXPECT_EQ(Value("Auswertung\\Grafik\\Attribute1", "Messung-Linienanzeige"), "0,1,1");

    t_global2dgrafikparameter back(3);
    back.Load(StoreKind::IniFile, file, "Auswertung\\Grafik\\Attribute1");
    // Captions are not stored, so the original must drop its caption before operator== can match
    // the loaded copy.
    chart.Entry(1)->caption.clear();
    EXPECT_TRUE(back == chart);

    // Each of these lines is refused, unlike the {500, 1} stored above, and the new group keeps
    // {1000, 100}.
    for (const char* limits : {"100,1000", "1000,0.5", "7"}) {
        WriteBytes(file, std::string("[G]\nMessvorlagen-Grenzwerte=") + limits + "\n");
        t_global2dgrafikparameter g(1);
        g.Load(StoreKind::IniFile, file, "G");
        EXPECT_EQ(g.limits, (std::array<double, 2>{1000, 100})) << limits;
    }
}

} // namespace
