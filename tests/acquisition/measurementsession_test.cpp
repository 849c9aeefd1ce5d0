#include "acquisition/measurementsession.h"

#include "acquisition/kivmessung.h"
#include "data/kivdaten.h"
#include "platform/fake/fakeservices.h"
#include "settings/elcglobalobject.h"
#include "support/channelfixture.h"
#include "support/testfolder.h"
#include "templates/kivpolygonliste.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A measurement typed in on X: three positions, one cycle, forward only.
class Session : public ::testing::Test {
protected:
    Session() {
        platform::install(&fake);
        fake.fakeClock().set(100000);
        ResetSensorTables();
        measurementTemplate = ChannelTemplate(3, 1).Unidirectional();
        measurementTemplate.SetFlag(t_kivvorlage::LogX, true);
        journalPath = folder.File("kiv.JRN");
        process = newProcess();
    }
    ~Session() override {
        process.reset();
        platform::install(nullptr);
    }

    std::unique_ptr<t_kiv_messung> newProcess() {
        auto p = std::make_unique<t_kiv_messung>(settings, 10, folder.File("kiv.INI"));
        p->AssignChannels();
        return p;
    }

    // A new measurement, open and ready for its first reading.
    void begin(MeasurementSession& session, const MeasurementSession::Start& start) {
        session.PrepareNew(measurementTemplate, start);
        ASSERT_TRUE(process->Prepare(&record));
        ASSERT_EQ(session.Open(), MeasurementSession::Opened::Ok);
        session.WatchStep();
    }

    int take(double x) {
        fake.advance(1000);
        process->EnterValue(1, x);
        return process->Capture(t_kiv_messung::ByKey);
    }

    static std::vector<double> xValues(const t_kivdaten& r) {
        std::vector<double> values;
        for (int p = 1; p <= 3; ++p) {
            const MeasuredValue* v = r.ReadingCell(0, 1, 0, p);
            values.push_back(v && v->IsValid() ? v->Value() : -999.0);
        }
        return values;
    }

    platform::fake::FakeServices fake;
    TestFolder folder;
    t_elcglobalobject settings{folder.Path()};
    t_kivvorlage measurementTemplate;
    std::string journalPath;
    t_kivdaten record;
    std::unique_ptr<t_kiv_messung> process;
};

// The journal is there from the start with what describes the measurement, every reading is
// noted where it was taken, and once the file is saved the journal is gone.
TEST_F(Session, ANewMeasurementIsJournalledNotedAndSaved) {
    MeasurementSession session(*process, record, journalPath);
    MeasurementSession::Start start;
    start.outFile = folder.File("M.ASC");
    start.templateName = "Three";
    start.name = "RT 400";
    start.descending = true;
    start.firstSurface = 2;
    start.additional.comment = "from the additional data";
    start.additional.data[0] = "ACME";
    begin(session, start);

    ASSERT_TRUE(MeasurementSession::InterruptedWaiting(journalPath));
    const auto journal = MeasurementSession::ReadInterrupted(journalPath);
    ASSERT_TRUE(journal);
    const MeasurementJournal::Header& h = journal->header;
    EXPECT_EQ(h.outFile, start.outFile);
    EXPECT_EQ(h.templateName, "Three");
    EXPECT_EQ(h.templateLines, measurementTemplate.Lines());
    EXPECT_EQ(h.name, "RT 400");
    EXPECT_EQ(h.comment, "from the additional data");
    EXPECT_EQ(h.recordData[0], "ACME");
    EXPECT_EQ(h.start, record.StartTime());
    EXPECT_EQ(h.surfaceOrder, 1);
    EXPECT_EQ(h.firstSurface, 2);
    EXPECT_TRUE(h.ascending);
    EXPECT_TRUE(journal->readings.empty());

    // Nothing taken yet: nothing to note.
    EXPECT_FALSE(session.NoteReading());
    ASSERT_EQ(take(1.5), t_kiv_messung::Taken);
    const auto first = session.NoteReading();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->step, 1);
    EXPECT_EQ(first->position, 1);
    ASSERT_TRUE(first->cells[0]);
    EXPECT_EQ(first->cells[0]->Value(), 1.5);
    EXPECT_FALSE(first->cells[1]) << "Y is not measured";
    // A reading refused within the minimum interval changes no cell.
    process->EnterValue(1, 7.0);
    ASSERT_EQ(process->Capture(t_kiv_messung::ByKey), t_kiv_messung::NotNow);
    EXPECT_FALSE(session.NoteReading());
    for (int step : {2, 3}) {
        ASSERT_EQ(take(step), t_kiv_messung::Taken);
        const auto noted = session.NoteReading();
        ASSERT_TRUE(noted);
        EXPECT_EQ(noted->step, step);
        EXPECT_EQ(noted->cells[0]->Value(), step);
    }
    EXPECT_EQ(MeasurementSession::ReadInterrupted(journalPath)->readings.size(), 3u);

    process->Finish(0);
    ASSERT_TRUE(session.Save(start.outFile));
    EXPECT_FALSE(MeasurementSession::InterruptedWaiting(journalPath));
    t_kivdaten saved;
    ASSERT_TRUE(LoadMeasurement(start.outFile, saved));
    EXPECT_EQ(xValues(saved), (std::vector<double>{1.5, 2.0, 3.0}));
    EXPECT_EQ(saved.fileName, "M.ASC");
    process->End(0);
}

// A file that cannot be written keeps the journal; the measurement taken up from it on a fresh
// process and record has every reading, its own template, sample data and direction, and its
// file can then be written.
TEST_F(Session, AFileThatCannotBeWrittenLeavesTheJournalToResumeFrom) {
    settings.measuringDirection[0] = 0; // walked from the last position back
    {
        MeasurementSession session(*process, record, journalPath);
        MeasurementSession::Start start;
        start.outFile = folder.File("missing/M.ASC");
        start.name = "kept";
        begin(session, start);
        for (double x : {3.0, 2.0, 1.0})
            ASSERT_EQ(take(x), t_kiv_messung::Taken);
        process->Finish(0);
        EXPECT_FALSE(session.Save(start.outFile));
        EXPECT_TRUE(MeasurementSession::InterruptedWaiting(journalPath));
        process->End(0);
    }
    const std::vector<double> taken = xValues(record);
    EXPECT_EQ(taken, (std::vector<double>{1.0, 2.0, 3.0}));

    // As after a restart: the configuration walks forward again, the template lists are new.
    settings.measuringDirection[0] = 1;
    process = newProcess();
    const auto interrupted = MeasurementSession::ReadInterrupted(journalPath);
    ASSERT_TRUE(interrupted);
    t_kivdaten again;
    t_kivpolygonliste polygons{""};
    MeasurementSession session(*process, again, journalPath);
    ASSERT_TRUE(session.PrepareResumed(*interrupted, polygons, settings));
    EXPECT_EQ(settings.measuringDirection[0], 0);
    ASSERT_TRUE(process->Prepare(&again));
    ASSERT_EQ(session.Open(), MeasurementSession::Opened::Ok);
    EXPECT_EQ(xValues(again), taken);
    EXPECT_EQ(again.sample.Text(t_xycomment::Name), "kept");
    EXPECT_EQ(again.StartTime(), record.StartTime());
    EXPECT_EQ(again.Template().Lines(), measurementTemplate.Lines());
    EXPECT_EQ(process->GetState(), t_kiv_messung::Complete);

    const std::string out = folder.File("M.ASC");
    process->Finish(0);
    ASSERT_TRUE(session.Save(out));
    EXPECT_FALSE(MeasurementSession::InterruptedWaiting(journalPath));
    t_kivdaten saved;
    ASSERT_TRUE(LoadMeasurement(out, saved));
    EXPECT_EQ(xValues(saved), taken);
    process->End(0);
}

// Cancelled, nothing is kept; stopped before the end, the readings wait for a resume; a journal
// that does not fit its template is refused and the measurement ends without a reading.
TEST_F(Session, EndingsWithoutAFile) {
    {
        MeasurementSession session(*process, record, journalPath);
        begin(session, {});
        ASSERT_EQ(take(1.0), t_kiv_messung::Taken);
        session.Discard(1);
        EXPECT_FALSE(process->Query(5)) << "the measurement is finished";
        EXPECT_FALSE(MeasurementSession::InterruptedWaiting(journalPath));
        process->End(1);
    }
    {
        MeasurementSession session(*process, record, journalPath);
        begin(session, {});
        ASSERT_EQ(take(1.0), t_kiv_messung::Taken);
        ASSERT_EQ(take(2.0), t_kiv_messung::Taken);
        session.Suspend();
        EXPECT_FALSE(process->Query(5));
        process->End(1);
        const auto kept = MeasurementSession::ReadInterrupted(journalPath);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->readings.size(), 2u);
    }

    // Two positions only: the second reading would go on with a third that does not exist.
    auto misfit = MeasurementSession::ReadInterrupted(journalPath);
    ASSERT_TRUE(misfit);
    t_kivvorlage small = ChannelTemplate(2, 1).Unidirectional();
    small.SetFlag(t_kivvorlage::LogX, true);
    misfit->header.templateLines = small.Lines();
    const std::string before = ReadBytes(journalPath);
    t_kivdaten other;
    t_kivpolygonliste polygons{""};
    MeasurementSession session(*process, other, journalPath);
    ASSERT_TRUE(session.PrepareResumed(*misfit, polygons, settings));
    ASSERT_TRUE(process->Prepare(&other));
    EXPECT_EQ(session.Open(), MeasurementSession::Opened::DoesNotFit);
    EXPECT_FALSE(process->Query(5));
    EXPECT_EQ(ReadBytes(journalPath), before) << "the journal is left as it was";
}

// A resumed measurement's readings come back into their cells while it is opened; none of them
// is a reading taken now (a script counting the noted readings would count them twice).
TEST_F(Session, ReadingsTakenUpAreNotNotedAgain) {
    {
        MeasurementSession session(*process, record, journalPath);
        begin(session, {});
        ASSERT_EQ(take(1.0), t_kiv_messung::Taken);
        ASSERT_EQ(take(2.0), t_kiv_messung::Taken);
        session.Suspend();
        process->End(1);
    }
    process = newProcess();
    const auto interrupted = MeasurementSession::ReadInterrupted(journalPath);
    ASSERT_TRUE(interrupted);
    t_kivdaten again;
    t_kivpolygonliste polygons{""};
    MeasurementSession session(*process, again, journalPath);

    // The command line notes readings whenever the process refreshes its view.
    struct NotingView : t_kivmessung_view {
        MeasurementSession* session = nullptr;
        std::vector<int> noted;
        void Refresh(int, int) override {
            if (const auto r = session->NoteReading()) noted.push_back(r->step);
        }
        void Reset() override {}
        bool IsVisible() const override { return true; }
    } view;
    view.session = &session;
    process->AttachView(&view);
    ASSERT_TRUE(session.PrepareResumed(*interrupted, polygons, settings));
    ASSERT_TRUE(process->Prepare(&again));
    session.WatchStep(); // as the command line does before it opens
    ASSERT_EQ(session.Open(), MeasurementSession::Opened::Ok);
    EXPECT_FALSE(session.NoteReading());
    EXPECT_TRUE(view.noted.empty()) << view.noted.front();
    ASSERT_EQ(take(3.0), t_kiv_messung::Taken);
    if (const auto r = session.NoteReading()) view.noted.push_back(r->step);
    EXPECT_EQ(view.noted, std::vector<int>{3}) << "the reading taken now is noted";
    process->AttachView(nullptr);
    process->Finish(0);
    process->End(0);
}

} // namespace
