#include "base/messagetext.h"
#include "base/programfile.h"
#include "data/kivdaten.h"
#include "records/kivprotocolentrylist.h"
#include "records/protokollzusatz.h"
#include "records/recordtemplate.h"
#include "support/testfolder.h"
#include "templates/kivvorlage.h"
#include "values/messwertdatei.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The rotary-table fixture: 4 positions 0 … 90 degrees, 2 cycles, linear and bidirectional,
// measured from 08:00:05 to 08:20:40 on 11.12.2026.
class KivRecordFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::unique_ptr<t_messwertdatei> file;
        ASSERT_EQ(ReadMeasuredValueFile(std::string(KIV_FIXTURES) + "/rotary-4x2.ASC", file), 0);
        ASSERT_TRUE(record.LoadFile(*file));
        record.recordData[2] = "Very long product name";
        record.fileName = "rotary-4x2.ASC";
        record.folder = "/data/rt";
    }

    std::string Line(const std::string& line, char separator = '.') {
        t_kivprotocolentrylist list(record, additional, record.RecordLayout1());
        std::vector<std::string> lines{line};
        list.repl_template(lines, &record, 0, separator);
        return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " lines)";
    }

    t_kivdaten record;
    t_protokollzusatz additional; // the default titles: six in use
};

TEST_F(KivRecordFixture, WildcardsOfTheRotaryTableRecord) {
    const std::pair<const char*, const char*> cases[] = {
        {"@NAME@|@NAME,5@|@NAME,-22@|",
         "Rotary table RT-400|Rotary table RT-400|Rotary table RT-400   |"},
        {"@DATUM@|@DATUM,2@|@DATUM,12@", "11.12.2026|11.12.26|  11.12.2026"},
        {"@UHRZEIT@ @COMMENT@", "08:00:05 4 positions, 2 cycles"},
        {"@DATE-START@ @TIME-START@ @DATE-STOP@ @TIME-STOP@ @TIME-DIFF@",
         "11.12.26 08:00:05 11.12.26 08:20:40 00:20:35"},
        {"@DATEINAME@ in @DATEIPFAD@", "rotary-4x2.ASC in /data/rt"},
        // Additional data are cut to their field, texts of the measurement never.
        {"[@ZUSATZ3,5@][@ZUSATZ3,-25@][@ZUSATZ1,3@][@ZUSATZ3@]",
         "[Very ][Very long product name   ][   ][Very long product name]"},
        {"@ZUSATZ7@", "@ZUSATZ7@"}, // only six titles are in use
        {"@MS_MODE@|@MS_MODE,-34@|",
         "Linear procedure  bidirectional|Linear procedure  bidirectional   |"},
        {"@MS_ZYKL@ cycles, @MP_ANZ,3@ positions, @MP_DIST@ apart",
         "2 cycles,   4 positions, 30 apart"},
        // Nominal positions count from 1; outside the measurement they are blanks.
        {"@P[1]@|@P[2]@|@P[4],8,3@|@P[0],6@|@P[5]@|", "0|30|  90.000|      ||"},
        {"@(@P[4]@-@P[2]@,6,2)|@(@P[0]@+1,4)|@(@MP_DIST@*3600)", " 60.00|    |108000"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(Line(line), expected) << line;

    EXPECT_EQ(Line("@P[4],8,3@ @MP_DIST,0,1@ @(@P[2]@/4,0,3)", ','), "  90,000 30,0 7,500");
}

TEST_F(KivRecordFixture, DescriptionsFollowTheEntries) {
    const t_kivprotocolentrylist list(record, additional, 40);
    EXPECT_EQ(list.Count(), 16 + 6);
    EXPECT_EQ(list.Description(1), "Filename");
    EXPECT_EQ(list.Description(3), "Sample name");
    // The times are described as well: the wildcard list shows no bare wildcard.
    EXPECT_EQ(list.Description(7), "Date of the measurement start (dd.mm.yyyy)");
    EXPECT_EQ(list.Description(11), "Duration of the measurement (hh:mm:ss)");
    EXPECT_EQ(list.Description(12), "Additional 1 (Customer)");
    EXPECT_EQ(list.Description(13), "Additional 2 (Product type)");
    EXPECT_EQ(list.EntryAt(18)->Name(), "@MS_MODE@");
    EXPECT_EQ(list.Description(18), LoadText(t_kivprotocolentrylist::kFirstResultText));
    EXPECT_EQ(list.Description(22), LoadText(t_kivprotocolentrylist::kFirstResultText + 4));
    EXPECT_EQ(list.Description(23), "");
    EXPECT_EQ(list.EntryAt(22)->Name(), "@P[0]@");
    EXPECT_EQ(list.maxTableLines, 40);

    t_protokollzusatz none;
    none.titleCount = 0;
    const t_kivprotocolentrylist bare(record, none, 40);
    EXPECT_EQ(bare.Count(), 16);
    EXPECT_EQ(bare.Description(12), LoadText(t_kivprotocolentrylist::kFirstResultText));
}

TEST_F(KivRecordFixture, DurationsBeyondADayAndUnknownEnds) {
    record.SetTime(t_kivdaten::TimeKind::Start, 46000.25);
    record.SetTime(t_kivdaten::TimeKind::End, 46001.5); // a day and six hours later
    EXPECT_EQ(Line("@TIME-DIFF@"), "30:00:00");
    // A file without its end, or without its start: what was not recorded is not printed
    // (a date-time of 0 would read 30.12.99 00:00:00).
    record.SetTime(t_kivdaten::TimeKind::End, 0);
    EXPECT_EQ(Line("[@DATE-STOP@][@TIME-STOP@][@TIME-DIFF@][@DATE-START@]"), "[][][][09.12.25]");
    record.SetTime(t_kivdaten::TimeKind::Start, 0);
    record.SetTime(t_kivdaten::TimeKind::End, 46001.5);
    EXPECT_EQ(Line("[@DATE-START@][@TIME-START@][@TIME-DIFF@][@TIME-STOP@]"), "[][][][12:00:00]");
}

TEST(KivRecordWithoutData, MeasurementValuesVanish) {
    const t_kivdaten record;
    const t_protokollzusatz additional;
    t_kivprotocolentrylist list(record, additional, 40);
    std::vector<std::string> lines{"[@MS_MODE@][@MP_ANZ@][@MP_DIST,5@][@P[1],4@][@DATEINAME@]"};
    list.repl_template(lines, nullptr, 0, '.');
    EXPECT_EQ(lines[0], "[][][     ][    ][]");
}

TEST(KivRecordNewMeasurement, TakesTheAdditionalRecordData) {
    t_protokollzusatz additional;
    additional.standardData = {"RT-7", "after repair"};
    additional.data[1] = "T 400";
    additional.dataIndex = RecordDataIndex::Comment;
    t_kivdaten record;
    record.SetAdditionalRecordData(additional.ForNewMeasurement());
    const t_kivvorlage measurementTemplate;
    record.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &measurementTemplate);
    EXPECT_EQ(record.sample.Text(t_xycomment::Name), "RT-7");
    EXPECT_EQ(record.sample.Text(t_xycomment::Comment), "after repair");
    EXPECT_EQ(record.recordData[1], "T 400");
    EXPECT_EQ(record.recordDataIndex, RecordDataIndex::Comment);
}

TEST(StandardRecordTemplate, ShipsAndInstallsOnce) {
    const std::vector<std::string> lines = SplitTemplateLines(StandardRecordTemplate());
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(SplitTemplateLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(JoinTemplateLines(lines), StandardRecordTemplate());

    const std::string folder = ::testing::TempDir() + "/kiv-standard-template";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(InstallStandardRecordTemplate(folder));
    std::vector<std::string> installed;
    ASSERT_TRUE(ReadRecordTemplate(folder + "/STANDARD.PVL", installed));
    EXPECT_EQ(installed, lines);
    // An operator's edited copy is never overwritten.
    {
        std::ofstream edited(folder + "/STANDARD.PVL", std::ios::binary | std::ios::trunc);
        edited << "mine\r\n";
    }
    ASSERT_TRUE(InstallStandardRecordTemplate(folder));
    ASSERT_TRUE(ReadRecordTemplate(folder + "/STANDARD.PVL", installed));
    EXPECT_EQ(installed, std::vector<std::string>{"mine"});
    std::filesystem::remove_all(folder);
}

// The template a measurement names is looked for in the record-template folder of the settings
// before the program folder; the shipped template stands in only under its own name.
TEST(RecordTemplateLookup, LooksWhereTheDocumentWindowLooks) {
    TestFolder program, templates;
    SetProgramLocation(program.Path(), "kiv");
    WriteBytes(program.File("BOTH.PVL"), "program\r\n");
    WriteBytes(templates.File("BOTH.PVL"), "template folder\r\n");
    WriteBytes(program.File("OWN.PVL"), "own\r\n");
    WriteBytes(program.File("STANDARD.PVL"), "edited standard\r\n");
    const std::string shipped = SplitTemplateLines(StandardRecordTemplate()).front();

    struct Case {
        const char* what;
        std::string stored, folder;
        std::optional<std::string> firstLine; // none: not found
    } cases[] = {
        {"a bare name: the template folder first", "BOTH.PVL", templates.Path(), "template folder"},
        {"no template folder: the program folder", "BOTH.PVL", "", "program"},
        {"then the program folder", "OWN.PVL", templates.Path(), "own"},
        {"a Windows path: its bare name", "C:\\KIV\\BOTH.PVL", templates.Path(), "template folder"},
        {"a path as written", program.File("BOTH.PVL"), templates.Path(), "program"},
        {"the installed standard template", "STANDARD.PVL", templates.Path(), "edited standard"},
        {"the standard template not installed", "C:\\KIV\\standard.pvl", templates.Path(), shipped},
        {"no template named", "", templates.Path(), shipped},
        {"an own template that is gone", "GONE.PVL", templates.Path(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        const bool found = FindRecordTemplate(c.stored, c.folder, lines);
        ASSERT_EQ(found, c.firstLine.has_value());
        if (found) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), *c.firstLine);
        }
    }
    SetProgramLocation("", "");
}

} // namespace
