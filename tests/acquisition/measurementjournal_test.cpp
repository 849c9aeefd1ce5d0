#include "acquisition/measurementjournal.h"

#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

MeasurementJournal::Reading reading(int step, double x) {
    MeasurementJournal::Reading r;
    r.step = step;
    r.cycle = 1;
    r.position = step;
    r.nextStep = step + 1;
    MeasuredValue v;
    v.Store(x);
    r.cells[0] = v;
    r.offsets = {0.1 + 0.2, -1e-300, 0.0};
    return r;
}

TEST(MeasurementJournal, KeepsHeaderAndReadingsExactly) {
    TestFolder folder;
    MeasurementJournal journal(folder.File("kiv.JRN"));
    MeasurementJournal::Header h;
    h.outFile = "/data/M 1.ASC";
    h.templateName = "Table \xE4"; // a Windows-1252 character
    h.templateLines = {"_'Table';''_", "0;1;12;0;0;30;2;0;0;0;3;0;0", "__", "__"};
    h.polygonLines = {"_'P12';''_", "7;12"};
    h.name = "line\r\nbreak";
    h.start = 46000.123456789;
    h.surfaceOrder = 1;
    h.firstSurface = 5;
    h.ascending = false;
    ASSERT_TRUE(journal.Begin(h));
    ASSERT_TRUE(journal.Append(reading(1, 1.0 / 3.0)));
    MeasurementJournal::Reading invalid = reading(2, 0.0);
    invalid.cells[0]->Invalidate();
    invalid.cells[1].reset();
    invalid.complete = true;
    ASSERT_TRUE(journal.Append(invalid));
    journal.Close();

    const auto read = MeasurementJournal::Read(journal.Path());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->torn);
    EXPECT_EQ(read->header.outFile, h.outFile);
    EXPECT_EQ(read->header.templateName, h.templateName);
    EXPECT_EQ(read->header.templateLines, h.templateLines);
    EXPECT_EQ(read->header.polygonLines, h.polygonLines);
    EXPECT_EQ(read->header.name, "line  break") << "a value stays on its line";
    EXPECT_EQ(read->header.start, h.start);
    EXPECT_EQ(read->header.surfaceOrder, 1);
    EXPECT_EQ(read->header.firstSurface, 5);
    EXPECT_FALSE(read->header.ascending);
    ASSERT_EQ(read->readings.size(), 2u);
    EXPECT_EQ(read->readings[0].cells[0]->value, 1.0 / 3.0);
    EXPECT_EQ(read->readings[0].cells[0]->flags, 3);
    EXPECT_EQ(read->readings[0].offsets, reading(1, 0).offsets);
    EXPECT_FALSE(read->readings[1].cells[0]->IsValid());
    EXPECT_FALSE(read->readings[1].cells[1]);
    EXPECT_TRUE(read->readings[1].complete);

    // Reopened, it goes on where it stopped; a reading the flow control released brings when
    // its signal came back and the span of what it averaged, one without them stays as before.
    ASSERT_TRUE(journal.Reopen());
    MeasurementJournal::Reading timed = reading(3, 3.0);
    timed.timing = MeasurementJournal::Reading::Timing{1797150000.125, 1797150001.5, 1797150002.25};
    ASSERT_TRUE(journal.Append(timed));
    journal.Close();
    const auto reread = MeasurementJournal::Read(journal.Path());
    ASSERT_EQ(reread->readings.size(), 3u);
    EXPECT_FALSE(reread->readings[0].timing);
    EXPECT_EQ(reread->readings[2].timing, timed.timing);
    EXPECT_TRUE(journal.Discard());
    EXPECT_FALSE(MeasurementJournal::Exists(journal.Path()));
}

// Every field of the header comes back as it was written, and a journal written by an earlier
// run of the program (the same keys, in their order) reads into the same header: a journal
// waiting across an update must still resume.
TEST(MeasurementJournal, EveryHeaderFieldRoundTripsUnderItsKey) {
    MeasurementJournal::Header h;
    h.outFile = "/data/M.ASC";
    h.templateName = "Table";
    h.templateLines = {"_'Table';''_", "0;1;12;0;0;30;2;0;0;0;3;0;0"};
    h.polygonLines = {"_'P12';''_"};
    h.name = "RT 400";
    h.comment = "after repair";
    h.date = "13.12.2026";
    h.time = "07:25:00";
    h.recordData = {"ACME", "", "Line 3"};
    h.recordDataIndex = 2;
    h.start = 46000.25;
    h.surfaceOrder = 1;
    h.firstSurface = 7;
    h.ascending = false;
    const std::string earlier = "KIV measurement journal 1\n"
                                "out=/data/M.ASC\n"
                                "template=Table\n"
                                "T=_'Table';''_\n"
                                "T=0;1;12;0;0;30;2;0;0;0;3;0;0\n"
                                "P=_'P12';''_\n"
                                "name=RT 400\n"
                                "comment=after repair\n"
                                "date=13.12.2026\n"
                                "time=07:25:00\n"
                                "D=ACME\n"
                                "D=\n"
                                "D=Line 3\n"
                                "dataindex=2\n"
                                "start=46000.25\n"
                                "surfaceorder=1\n"
                                "firstsurface=7\n"
                                "ascending=0\n"
                                "end of header\n";

    TestFolder folder;
    MeasurementJournal journal(folder.File("kiv.JRN"));
    ASSERT_TRUE(journal.Begin(h));
    journal.Close();
    // Today's header: the same fields, and a checksum over all of it in its last line.
    const std::string written = ReadBytes(journal.Path());
    const auto fields = [](const std::string& text) {
        const size_t first = text.find('\n') + 1;
        return text.substr(first, text.rfind("end of header") - first);
    };
    EXPECT_TRUE(written.starts_with("KIV measurement journal 2\n"));
    EXPECT_EQ(fields(written), fields(earlier));
    EXPECT_TRUE(written.ends_with("\nend of header *" + written.substr(written.rfind('*') + 1)));
    const auto read = MeasurementJournal::Read(journal.Path());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->header == h);
    WriteBytes(journal.Path(), earlier);
    const auto readEarlier = MeasurementJournal::Read(journal.Path());
    ASSERT_TRUE(readEarlier);
    EXPECT_TRUE(readEarlier->header == h);

    // Unknown keys of a later version are skipped; a number that does not read is damage.
    WriteBytes(journal.Path(),
               "KIV measurement journal 1\nlater=1\nfirstsurface=7\nend of header\n");
    ASSERT_TRUE(MeasurementJournal::Read(journal.Path()));
    EXPECT_EQ(MeasurementJournal::Read(journal.Path())->header.firstSurface, 7);
    WriteBytes(journal.Path(), "KIV measurement journal 1\nfirstsurface=x\nend of header\n");
    EXPECT_FALSE(MeasurementJournal::Read(journal.Path()));
}

// A count mark goes into the header afterwards, the readings kept byte for byte and the journal
// open for more; a reader of an earlier version skips the keys it does not know.
TEST(MeasurementJournal, AMarkJoinsTheHeaderAndKeepsTheReadings) {
    TestFolder folder;
    MeasurementJournal journal(folder.File("kiv.JRN"));
    MeasurementJournal::Header h;
    h.templateName = "Table";
    ASSERT_TRUE(journal.Begin(h));
    ASSERT_TRUE(journal.Append(reading(1, 1.5)));
    ASSERT_TRUE(journal.Append(reading(2, -0.25)));
    const std::string before = ReadBytes(journal.Path());
    EXPECT_EQ(before.find("mark"), std::string::npos) << "an unmarked journal stays as it was";

    ASSERT_TRUE(journal.Mark(8022, "The table stopped\nearly."));
    ASSERT_TRUE(journal.Append(reading(3, 2.0)));
    journal.Close();
    const std::string after = ReadBytes(journal.Path());
    // Everything after the header's end line (with its checksum) goes over byte for byte.
    const std::string readings = before.substr(before.find('\n', before.find("end of header")) + 1);
    EXPECT_NE(after.find(readings), std::string::npos) << after;
    const auto read = MeasurementJournal::Read(journal.Path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->header.mark, 8022);
    EXPECT_EQ(read->header.markText, "The table stopped early.");
    EXPECT_EQ(read->header.templateName, "Table");
    ASSERT_EQ(read->readings.size(), 3u);
    EXPECT_EQ(read->readings[1].cells[0]->value, -0.25);
    EXPECT_FALSE(read->torn);
}

// A crash can cut the last line anywhere, or leave garbage behind it: what was complete counts,
// nothing after the damage does.
TEST(MeasurementJournal, ADamagedTailIsDropped) {
    TestFolder folder;
    MeasurementJournal journal(folder.File("kiv.JRN"));
    ASSERT_TRUE(journal.Begin({}));
    ASSERT_TRUE(journal.Append(reading(1, 1.25)));
    ASSERT_TRUE(journal.Append(reading(2, 2.5)));
    journal.Close();
    const std::string whole = ReadBytes(journal.Path());
    const size_t secondLine = whole.rfind("R 2 ");

    struct Case {
        const char* what;
        std::string text;
        size_t readings;
        bool torn;
    } cases[] = {
        {"intact", whole, 2, false},
        {"cut inside the number", whole.substr(0, secondLine + 20), 1, true},
        {"cut before the line end", whole.substr(0, whole.size() - 1), 1, true},
        {"a changed digit",
         whole.substr(0, secondLine) + "R 2 1 0 3" + whole.substr(secondLine + 9), 1, true},
        {"garbage after the end", whole + std::string(3, '\0') + "R 3", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(journal.Path(), std::ios::binary | std::ios::trunc) << c.text;
        const auto read = MeasurementJournal::Read(journal.Path());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->readings.size(), c.readings);
        EXPECT_EQ(read->torn, c.torn);
    }
    // Without its complete header it is no journal.
    std::ofstream(journal.Path(), std::ios::binary | std::ios::trunc) << whole.substr(0, 40);
    EXPECT_FALSE(MeasurementJournal::Read(journal.Path()));
    EXPECT_FALSE(MeasurementJournal::Read(folder.File("none.JRN")));
}

// One changed character in the header would resume a different measurement: every such
// change is refused as damage, as the damaged readings are.
TEST(MeasurementJournal, AChangedHeaderIsRefused) {
    TestFolder folder;
    MeasurementJournal journal(folder.File("kiv.JRN"));
    MeasurementJournal::Header h;
    h.templateLines = {"_'Table';''_", "0;1;4;0;0;90;2;0;0;0;3;0;0"};
    h.surfaceOrder = 0;
    h.ascending = true;
    ASSERT_TRUE(journal.Begin(h));
    ASSERT_TRUE(journal.Append(reading(1, 1.25)));
    journal.Close();
    const std::string whole = ReadBytes(journal.Path());
    ASSERT_TRUE(MeasurementJournal::Read(journal.Path()));

    const auto changed = [&whole](const std::string& from, const std::string& to) {
        const size_t at = whole.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return whole.substr(0, at) + to + whole.substr(at + from.size());
    };
    const struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"step angle 90 -> 91", changed(";90;", ";91;")},
        {"cycles 2 -> 3", changed(";90;2;", ";90;3;")},
        {"direction", changed("ascending=1", "ascending=0")},
        {"surface order", changed("surfaceorder=0", "surfaceorder=1")},
        {"a line of the header lost", changed("surfaceorder=0\n", "")},
        {"the checksum itself", changed("end of header *", "end of header *1")},
        {"the checksum missing", changed("end of header *", "end of header\n*")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(journal.Path(), c.text);
        EXPECT_FALSE(MeasurementJournal::Read(journal.Path()));
        EXPECT_FALSE(journal.Reopen()) << "nothing is appended to a damaged journal";
        EXPECT_EQ(ReadBytes(journal.Path()), c.text);
    }
}

// The disk fills up while a reading's line is being written (a file-size limit stands in for
// it). Nothing of that line may stay behind: the operator takes the reading again, and that
// line, glued onto the rest of the failed one, would be lost with every line after it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(MeasurementJournal, AnAppendThatFailsPartWayLeavesNothingBehind) {
    TestFolder folder;
    MeasurementJournal journal(folder.File("kiv.JRN"));
    ASSERT_TRUE(journal.Begin({}));
    ASSERT_TRUE(journal.Append(reading(1, 1.25)));
    const auto complete = std::filesystem::file_size(journal.Path());
    {
        const FileSizeLimit full(complete + 10); // ten bytes of the next line fit
        EXPECT_FALSE(journal.Append(reading(2, 2.5)));
        EXPECT_EQ(journal.LastError(), EFBIG);
        EXPECT_EQ(std::filesystem::file_size(journal.Path()), complete);
        EXPECT_FALSE(journal.Append(reading(2, 2.5))) << "still full";
    }
    EXPECT_EQ(std::filesystem::file_size(journal.Path()), complete);
    ASSERT_TRUE(journal.Append(reading(2, 2.75))); // taken again once there is room
    ASSERT_TRUE(journal.Append(reading(3, 3.5)));
    journal.Close();

    const auto read = MeasurementJournal::Read(journal.Path());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->torn);
    ASSERT_EQ(read->readings.size(), 3u);
    EXPECT_EQ(read->readings[1].cells[0]->value, 2.75);
    EXPECT_EQ(read->readings[2].step, 3);
}

// A power cut leaves a torn last line. The journal taken up again is cut back to its last
// complete line before the first new reading goes in, so that a second interruption does not
// lose what the first resume took.
TEST(MeasurementJournal, AResumedJournalIsCutBackToItsLastCompleteLine) {
    TestFolder folder;
    MeasurementJournal journal(folder.File("kiv.JRN"));
    ASSERT_TRUE(journal.Begin({}));
    ASSERT_TRUE(journal.Append(reading(1, 1.25)));
    ASSERT_TRUE(journal.Append(reading(2, 2.5)));
    journal.Close();
    const std::string whole = ReadBytes(journal.Path());
    const size_t secondLine = whole.rfind("R 2 ");
    const std::string first = whole.substr(0, secondLine);

    const struct Case {
        const char* what;
        std::string text;
        size_t kept; // readings that survive the interruption
    } cases[] = {
        {"torn inside a number", whole.substr(0, secondLine + 20), 1},
        {"torn before the line end", whole.substr(0, whole.size() - 1), 1},
        {"a damaged last line", first + "R 2 1 0 3" + whole.substr(secondLine + 9), 1},
        {"garbage after the last line", whole + std::string(3, '\0') + "R 3", 2},
        {"intact", whole, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(journal.Path(), c.text);
        ASSERT_TRUE(journal.Reopen());
        ASSERT_TRUE(journal.Append(reading(7, 7.5)));
        journal.Close();
        const auto read = MeasurementJournal::Read(journal.Path());
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->torn);
        ASSERT_EQ(read->readings.size(), c.kept + 1);
        EXPECT_EQ(read->readings.back().step, 7);
    }

    // A journal of an earlier version, where the reading taken again after a full disk was
    // glued onto the rest of the failed line: that reading and the ones after it count.
    WriteBytes(journal.Path(), first + whole.substr(secondLine, 25) + whole.substr(secondLine) +
                                   whole.substr(secondLine));
    const auto glued = MeasurementJournal::Read(journal.Path());
    ASSERT_TRUE(glued);
    EXPECT_FALSE(glued->torn);
    EXPECT_EQ(glued->readings.size(), 3u);
}

} // namespace
