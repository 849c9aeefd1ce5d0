#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "data/kivdaten.h"
#include "platform/fake/fakeservices.h"
#include "records/kivprotocolentrylist.h"
#include "records/protocoleditor.h"
#include "records/protokollzusatz.h"
#include "support/testfolder.h"
#include "values/messwertdatei.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class RecordEditor : public ::testing::Test {
protected:
    void SetUp() override {
        platform::install(&fake);
        std::unique_ptr<t_messwertdatei> file;
        ASSERT_EQ(ReadMeasuredValueFile(std::string(KIV_FIXTURES) + "/rotary-4x2.ASC", file), 0);
        ASSERT_TRUE(record.LoadFile(*file));
    }
    void TearDown() override { platform::install(nullptr); }

    int entryNumber(const t_protocoleditorentrylist& list, const std::string& name) const {
        for (int n = 1; list.EntryAt(n); ++n)
            if (list.EntryAt(n)->InnerName() == name) return n;
        ADD_FAILURE() << name;
        return 0;
    }

    platform::fake::FakeServices fake;
    TestFolder folder;
    t_kivdaten record;
    t_protokollzusatz additional;
};

TEST_F(RecordEditor, InsertedWildcardsShowInTheRegeneratedRecord) {
    t_kivprotocolentrylist entries(record, additional, record.RecordLayout1());
    t_protocoleditor editor(&record, entries, folder.Path());
    editor.RestoreTemplate();
    ASSERT_TRUE(editor.TemplateMode());

    // Length and decimals for a number, left alignment for a text; decimals of a text are
    // left out.
    const std::string distance =
        editor.WildcardText(entryNumber(entries, "MP_DIST"), 0, 8, false, 2);
    const std::string name = editor.WildcardText(entryNumber(entries, "NAME"), 0, 22, true, 3);
    EXPECT_EQ(distance, "@MP_DIST,8,2@");
    EXPECT_EQ(name, "@NAME,-22@");

    editor.TextChanged("Sample " + name + "|\nPitch " + distance);
    EXPECT_TRUE(editor.Template().IsChanged());
    editor.Update(); // with a measurement: no question about saving the template
    EXPECT_FALSE(editor.TemplateMode());
    EXPECT_EQ(editor.Shown(), "Sample Rotary table RT-400   |\nPitch    30.00");
    EXPECT_TRUE(fake.shownBoxes().empty());

    // Back to the template: its wildcards are there; a changed field changes the record.
    editor.RestoreTemplate();
    EXPECT_EQ(editor.Shown(), "Sample @NAME,-22@|\nPitch @MP_DIST,8,2@");
    editor.TextChanged("Pitch " +
                       editor.WildcardText(entryNumber(entries, "MP_DIST"), 0, 0, false, 1));
    editor.decimalSeparator = ',';
    editor.Update();
    EXPECT_EQ(editor.Shown(), "Pitch 30,0");
}

TEST_F(RecordEditor, TemplatesRoundTripInWindows1252AndAreFoundInTheTemplateFolder) {
    t_kivprotocolentrylist entries(record, additional, record.RecordLayout1());
    t_protocoleditor editor(&record, entries, folder.Path());
    // "Winkel ° / Maß", as an earlier installation wrote it.
    const std::string text = "Winkel \xB0 / Ma\xDF\n@NAME@";
    editor.RestoreTemplate();
    editor.TextChanged(text);
    ASSERT_TRUE(editor.Template().SaveTo(folder.File("MINE.PVL")));
    EXPECT_EQ(ReadBytes(folder.File("MINE.PVL")), "Winkel \xB0 / Ma\xDF\r\n@NAME@\r\n");

    // Stored under a folder that is gone: found in the template folder, and produced at once.
    t_protocoleditor other(&record, entries, folder.Path());
    ASSERT_TRUE(other.LoadTemplateNamed("/gone/elsewhere/MINE.PVL"));
    EXPECT_EQ(other.Template().Text(), text);
    EXPECT_EQ(other.Shown(), "Winkel \xB0 / Ma\xDF\nRotary table RT-400");

    // Nowhere at all: the record's own message, and an empty text area.
    EXPECT_FALSE(other.LoadTemplateNamed(folder.File("NONE.PVL")));
    EXPECT_EQ(other.Shown(), "");
    ASSERT_EQ(fake.shownBoxes().size(), 1u);
    EXPECT_EQ(fake.shownBoxes()[0].text, LoadText(8580));
}

// The template the program ships is never saved over, also not by the question on closing:
// saving it asks for a name and proposes one of the operator's own; other templates are saved
// where they are.
TEST_F(RecordEditor, TheShippedTemplateIsSavedUnderAnotherName) {
    std::vector<FileDialogRequest> asked;
    std::string answer;
    SetFileChooser([&](const FileDialogRequest& request, std::string& name) {
        asked.push_back(request);
        name = answer;
        return !answer.empty();
    });
    const std::string shipped = folder.File("STANDARD.PVL");
    WriteBytes(shipped, "Shipped\r\n");
    t_kivprotocolentrylist entries(record, additional, record.RecordLayout1());
    t_protocoleditor editor(&record, entries, folder.Path());
    ASSERT_TRUE(editor.LoadTemplateNamed(shipped));
    editor.RestoreTemplate();
    editor.TextChanged("Mine");
    ASSERT_TRUE(editor.Template().IsStandardTemplate());

    // "Save" and "Yes" to the closing question: the dialog, which the operator cancels.
    EXPECT_EQ(editor.Template().Save({}, false, false), t_nuvfilecontrol::kCancelled);
    fake.queueAnswer(mrYes);
    EXPECT_EQ(editor.Template().QuerySave({}, true), t_nuvfilecontrol::kCancelled);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, 1);
    EXPECT_EQ(std::filesystem::path(asked[0].name).filename(), "STANDARD-1.PVL");
    EXPECT_EQ(ReadBytes(shipped), "Shipped\r\n");

    // A name chosen: the template is written there and is the operator's from now on.
    answer = folder.File("MINE.PVL");
    EXPECT_EQ(editor.Template().Save({}, false, false), t_nuvfilecontrol::kGoOn);
    EXPECT_EQ(ReadBytes(shipped), "Shipped\r\n");
    EXPECT_EQ(ReadBytes(answer), "Mine\r\n");
    EXPECT_FALSE(editor.Template().IsStandardTemplate());
    editor.TextChanged("Mine again");
    EXPECT_EQ(editor.Template().Save({}, false, false), t_nuvfilecontrol::kGoOn);
    EXPECT_EQ(asked.size(), 3u); // saved in place, no dialog
    EXPECT_EQ(ReadBytes(answer), "Mine again\r\n");
    SetFileChooser({});
}

TEST(RecordEditorPages, PageBreakGoesBeforeTheCaretLine) {
    EXPECT_EQ(t_protocoleditor::WithPageBreak("a\nb\nc", 1), "a\n@\\page\nb\nc");
    EXPECT_EQ(t_protocoleditor::WithPageBreak("a", 0), "@\\page\na");
    EXPECT_EQ(t_protocoleditor::WithPageBreak("a\nb", 5), "a\nb\n@\\page\n");
}

} // namespace
