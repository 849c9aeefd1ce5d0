#include "support/channelfixture.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "data/filehistory.h"
#include "data/kivdaten.h"
#include "data/nuvfilecontrol.h"
#include "platform/fake/fakeservices.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

class MeasurementDocument : public t_nuvfilecontrol {
public:
    using t_nuvfilecontrol::t_nuvfilecontrol;
    std::unique_ptr<t_messwertfileobject> CreateData() override {
        return std::make_unique<t_kivdaten>();
    }
};

// Documents on fake message boxes and a file dialog that answers from a queue of names
// (an empty name cancels) and records where it started.
class Documents : public ::testing::Test {
protected:
    void SetUp() override {
        platform::install(&fake);
        SetFileChooser([this](const FileDialogRequest& request, std::string& name) {
            requests.push_back(request);
            if (names.empty()) return false;
            name = names.front();
            names.erase(names.begin());
            return !name.empty();
        });
        list.closeWindow = [this](t_nuvfilecontrol& control) {
            if (!control.CanClose()) return false;
            std::erase_if(owned, [&](const auto& p) { return p.get() == &control; });
            return true;
        };
    }
    void TearDown() override {
        owned.clear();
        SetFileChooser({});
        platform::install(nullptr);
    }

    // A new measurement of two positions with readings, as after a measurement.
    MeasurementDocument& newMeasurement() {
        owned.push_back(std::make_unique<MeasurementDocument>("", ".ASC", &folders, &list));
        auto& doc = static_cast<MeasurementDocument&>(*owned.back());
        const t_kivvorlage t =
            ChannelTemplate(2, 1).Unidirectional().Procedure(t_kivvorlage::QuasiPilgrim);
        EXPECT_TRUE(doc.CreateDataFor(3, 0, &t));
        auto& record = static_cast<t_kivdaten&>(*doc.Data());
        record.Channel(0)->CycleColumn(1, 0)[0].Store(1.5);
        record.Channel(0)->CycleColumn(1, 0)[1].Store(-2.0);
        doc.Notify(0, 0);
        return doc;
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : fake.shownBoxes())
            texts.push_back(box.text);
        return texts;
    }

    platform::fake::FakeServices fake;
    TestFolder folder;
    t_foldermemory folders;
    t_nuvfilelist list;
    std::vector<std::unique_ptr<t_nuvfilecontrol>> owned;
    std::vector<std::string> names;
    std::vector<FileDialogRequest> requests;
};

std::string saveQuestionUnnamed() {
    return LoadText(7986) + LoadText(7988);
}

TEST_F(Documents, NewChangedDocumentAsksBeforeClosingAndCancelKeepsIt) {
    MeasurementDocument& doc = newMeasurement();
    EXPECT_TRUE(doc.IsUnnamed());
    EXPECT_TRUE(doc.IsChanged());
    EXPECT_EQ(doc.Caption(), "Unnamed 1");

    fake.queueAnswer(mrCancel);
    EXPECT_FALSE(doc.CanClose());
    ASSERT_EQ(boxTexts(), std::vector<std::string>{saveQuestionUnnamed()});
    EXPECT_EQ(fake.shownBoxes()[0].caption, "Warning");
    EXPECT_TRUE(doc.HasData());
    EXPECT_TRUE(doc.IsChanged());

    // Yes with the save dialog cancelled: still open, still changed.
    fake.queueAnswer(mrYes);
    EXPECT_FALSE(doc.CanClose());
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, t_nuvfilecontrol::kSaveDialog);
    EXPECT_TRUE(doc.HasData());
    EXPECT_TRUE(doc.IsChanged());

    // No discards.
    fake.queueAnswer(mrNo);
    EXPECT_TRUE(doc.CanClose());
    EXPECT_FALSE(doc.HasData());
}

TEST_F(Documents, SaveAsNamesTheDocumentRemembersTheFolderAndReadsBack) {
    MeasurementDocument& doc = newMeasurement();
    // No extension typed: the default one is put on.
    names = {folder.File("table")};
    EXPECT_EQ(doc.Save("", false, false), t_nuvfilecontrol::kGoOn); // unnamed: asks for a name
    EXPECT_EQ(doc.FileName(), folder.File("table.ASC"));
    EXPECT_FALSE(doc.IsUnnamed());
    EXPECT_FALSE(doc.IsChanged());
    EXPECT_EQ(doc.Caption(), folder.File("table.ASC"));
    EXPECT_EQ(folders.folder, folder.Path());
    EXPECT_TRUE(fake.shownBoxes().empty());

    // Save as to its own name does not ask about overwriting.
    names = {folder.File("table.ASC")};
    EXPECT_EQ(doc.Save(doc.FileName(), true, false), t_nuvfilecontrol::kGoOn);
    EXPECT_TRUE(fake.shownBoxes().empty());
    EXPECT_EQ(requests.back().folder, folder.Path());

    // The recent list puts it on top; a second controller opens it with the same reading.
    t_filehistory history(folder.File("history.ini"));
    history.Add(doc.FileName());
    MeasurementDocument other("", ".ASC", &folders, &list);
    ASSERT_TRUE(other.LoadFile(history.Entries().front(), 2));
    const auto& record = static_cast<t_kivdaten&>(*other.Data());
    EXPECT_DOUBLE_EQ(record.Channel(0)->CycleColumn(1, 0)[1].value, -2.0);
    EXPECT_EQ(record.fileName, "table.ASC");
    EXPECT_FALSE(other.IsChanged());
}

TEST_F(Documents, SaveAsOverAnotherFileAsksAndNoShowsTheDialogAgain) {
    MeasurementDocument& doc = newMeasurement();
    WriteBytes(folder.File("OLD.ASC"), "keep me");
    names = {folder.File("OLD.ASC"), folder.File("NEW.ASC")};
    fake.queueAnswer(mrNo);
    EXPECT_EQ(doc.Save("", true, false), t_nuvfilecontrol::kGoOn);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{FormatText(7989, folder.File("OLD.ASC"))});
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(ReadBytes(folder.File("OLD.ASC")), "keep me");
    EXPECT_EQ(doc.FileName(), folder.File("NEW.ASC"));
}

TEST_F(Documents, FailingSaveKeepsTheDocumentChangedThePreviousFileAndSaysSo) {
    MeasurementDocument& doc = newMeasurement();
    names = {folder.File("T.ASC")};
    ASSERT_EQ(doc.Save("", false, false), t_nuvfilecontrol::kGoOn);
    const std::string saved = ReadBytes(folder.File("T.ASC"));
    auto& record = static_cast<t_kivdaten&>(*doc.Data());
    record.Channel(0)->CycleColumn(1, 0)[0].Store(9.0);
    doc.Notify(0, 0);

    // A file-size limit of a few bytes makes every write fail as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    tiny.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &tiny);
    // Closing: Yes, and the save fails.
    fake.queueAnswer(mrYes);
    const bool closed = doc.CanClose();
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(closed);
    EXPECT_TRUE(doc.HasData());
    EXPECT_TRUE(doc.IsChanged());
    ASSERT_EQ(fake.shownBoxes().size(), 2u);
    EXPECT_EQ(fake.shownBoxes()[1].text, "Error writing file " + folder.File("T.ASC") + ".");
    EXPECT_EQ(ReadBytes(folder.File("T.ASC")), saved);
}

TEST_F(Documents, UnreadableFilesOpenNothingAndSayWhy) {
    WriteBytes(folder.File("FOREIGN.ASC"), "this is no measured-value file\n");
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        // A file that is not a measured-value file: the line and what belongs there.
        {folder.File("FOREIGN.ASC"),
         "Error reading file " + folder.File("FOREIGN.ASC") +
             ".\n\nLine 1: the file head: NUVM, version, number of series, date (dd.mm.yyyy), "
             "time (hh:mm:ss), number of header lines + 1 expected."},
        {folder.File("GONE.ASC"),
         "Error reading file " + folder.File("GONE.ASC") + ".\n\nFile not found."},
        {folder.File("nofolder/X.ASC"),
         "Error reading file " + folder.File("nofolder/X.ASC") + ".\n\nFolder not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MeasurementDocument doc("", ".ASC", &folders, &list);
        names = {c.file};
        EXPECT_EQ(doc.Open("", 2), t_nuvfilecontrol::kCancelled);
        EXPECT_FALSE(doc.HasData());
        EXPECT_TRUE(doc.IsUnnamed());
        ASSERT_FALSE(fake.shownBoxes().empty());
        EXPECT_EQ(fake.shownBoxes().back().text, c.message);
    }
}

TEST_F(Documents, CloseAllAsksOnceAndNoDiscardsEveryChange) {
    newMeasurement();
    newMeasurement();
    EXPECT_EQ(list.Item(1)->Caption(), "Unnamed 2");

    fake.queueAnswer(mrCancel);
    EXPECT_EQ(list.CloseAll(), 2);

    fake.queueAnswer(mrNo);
    EXPECT_EQ(list.CloseAll(), 0);
    EXPECT_EQ(fake.shownBoxes().size(), 2u); // the collective question twice, nothing more
    EXPECT_EQ(fake.shownBoxes()[1].text, LoadText(7992));
}

TEST_F(Documents, CloseAllWithYesAsksEachAndCancelStops) {
    newMeasurement();
    newMeasurement();
    fake.queueAnswer(mrYes);    // the collective question
    fake.queueAnswer(mrNo);     // the last document: discard
    fake.queueAnswer(mrCancel); // the first: stop
    EXPECT_EQ(list.CloseAll(), 1);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{LoadText(7992), saveQuestionUnnamed(),
                                                    saveQuestionUnnamed()}));
    EXPECT_TRUE(list.Item(0)->IsChanged());
}

TEST(FileHistory, NewestFirstAtMostFourAndKeptInTheStore) {
    TestFolder folder;
    const std::string store = folder.File("history.ini");
    t_filehistory history(store);
    for (const char* name : {"A.ASC", "B.ASC", "C.ASC", "D.ASC", "E.ASC"})
        history.Add(name);
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"E.ASC", "D.ASC", "C.ASC", "B.ASC"}));
    history.Add("C.ASC");
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"C.ASC", "E.ASC", "D.ASC", "B.ASC"}));
    history.Remove("E.ASC");

    t_filehistory reread(store);
    reread.Load();
    EXPECT_EQ(reread.Entries(), (std::vector<std::string>{"C.ASC", "D.ASC", "B.ASC"}));
    const std::string text = ReadBytes(store);
    EXPECT_NE(text.find("[File-History]"), std::string::npos);
    EXPECT_NE(text.find("Item0=C.ASC"), std::string::npos);
}

} // namespace
