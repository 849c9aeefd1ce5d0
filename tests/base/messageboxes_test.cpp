#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "platform/fake/fakeservices.h"

#include <gtest/gtest.h>

namespace {

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override { platform::install(&fake); }
    void TearDown() override { platform::install(nullptr); }

    const platform::MessageBoxRequest& last() const { return fake.shownBoxes().back(); }
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (const auto& b : last().buttons)
            out.push_back(b.caption);
        return out;
    }
    std::string defaultCaption() const { return last().buttons.at(last().defaultIndex).caption; }
    std::string cancelCaption() const { return last().buttons.at(last().cancelIndex).caption; }

    platform::fake::FakeServices fake;
};

TEST_F(MessageBoxes, StandardBoxesCaptionsButtonsAndIcons) {
    using platform::MessageIcon;
    struct Case {
        int (*show)();
        const char* caption;
        std::vector<std::string> buttons;
        MessageIcon icon;
        const char* focused;
        const char* escape;
    } cases[] = {
        {[] { return ShowInformation(0, "i"); },
         "Information",
         {"Ok"},
         MessageIcon::Information,
         "Ok",
         "Ok"},
        {[] { return ShowWarning(0, "w"); }, "Warning", {"Ok"}, MessageIcon::Warning, "Ok", "Ok"},
        {[] { return ShowError(0, "e"); }, "Error", {"Ok"}, MessageIcon::Error, "Ok", "Ok"},
        {[] { return AskYesNo(0, "q"); },
         "Please confirm",
         {"Yes", "No"},
         MessageIcon::Information,
         "Yes",
         "No"},
        {[] { return AskWarningYesNo(0, "q", mrNo); },
         "Warning",
         {"Yes", "No"},
         MessageIcon::Information,
         "No",
         "No"},
        {[] { return AskWarningYesNoCancel(0, "q"); },
         "Warning",
         {"Yes", "No", "Cancel"},
         MessageIcon::Information,
         "Yes",
         "Cancel"},
        {[] { return AskOkCancel(0, "q", mrCancel); },
         "Please confirm",
         {"Ok", "Cancel"},
         MessageIcon::Question,
         "Cancel",
         "Cancel"},
        // a default outside the set is ignored
        {[] { return AskYesNo(0, "q", mrCancel); },
         "Please confirm",
         {"Yes", "No"},
         MessageIcon::Information,
         "Yes",
         "No"},
    };
    for (const Case& c : cases) {
        fake.queueAnswer(mrYes);
        EXPECT_EQ(c.show(), mrYes);
        EXPECT_EQ(last().caption, c.caption);
        EXPECT_EQ(captions(), c.buttons) << c.caption;
        EXPECT_EQ(last().icon, c.icon) << c.caption;
        EXPECT_EQ(defaultCaption(), c.focused) << c.caption;
        EXPECT_EQ(cancelCaption(), c.escape) << c.caption;
    }
}

TEST_F(MessageBoxes, RetryIsTheDefaultWithoutOkAndYes) {
    ShowMessageBox(0, 0, "c", mrNone, mbAbort | mbRetry | mbIgnore, MessageKind::Error, "t");
    EXPECT_EQ(defaultCaption(), "Repeat");
    EXPECT_EQ(cancelCaption(), "Abort"); // neither Cancel, No nor Ok: the first button
}

TEST_F(MessageBoxes, NumberedTextIsLoadedAndCaptionNumberWins) {
    ShowMessageBox(7217, 7990, "ignored", mrNone, mbOk, MessageKind::Error, "ignored too");
    EXPECT_EQ(last().caption, "No activity");
    EXPECT_EQ(last().text, "Error reading file %s.");
}

TEST_F(MessageBoxes, MissingTextShowsTheSoftwareErrorAndCancels) {
    fake.queueAnswer(mrYes);
    EXPECT_EQ(AskYesNo(3), mrCancel);
    ASSERT_EQ(fake.shownBoxes().size(), 1u);
    EXPECT_EQ(last().caption, "Error");
    EXPECT_EQ(last().text, FormatText(MessageText::MissingText, 3));
    EXPECT_NE(last().text.find("Resource-ID 3 not found"), std::string::npos);
    EXPECT_EQ(captions(), std::vector<std::string>{"Ok"});
}

TEST_F(MessageBoxes, ModalCounterIsRaisedWhileABoxIsOpen) {
    struct Observing : platform::MessageBoxPresenter {
        int seen = -1;
        int show(const platform::MessageBoxRequest&) override {
            seen = ModalDialogCount();
            return mrOk;
        }
    };
    struct Services : platform::fake::FakeServices {
        Observing boxes;
        platform::MessageBoxPresenter& messageBoxes() override { return boxes; }
    } services;
    platform::install(&services);
    EXPECT_EQ(ModalDialogCount(), 0);
    ShowInformation(0, "x");
    EXPECT_EQ(services.boxes.seen, 1);
    EXPECT_EQ(ModalDialogCount(), 0);
}

} // namespace
