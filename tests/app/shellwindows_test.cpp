/*
 * Tests the shell windows against fake platform services: the progress window's throttled bar, the
 * trimmed version label, the information and splash windows, saving the log text, the page-list
 * dialog's navigation between pages, and actions that bind a menu item and a tool button together.
 * The fixture installs its fake services before each test and removes them afterwards, so clock
 * readings and message boxes made by the code under test reach the fakes that the checks read.
 */
#include "app/nuvapplication.h"
#include "app/shell/action.h"
#include "app/shell/globaldialog.h"
#include "app/shell/infoform.h"
#include "app/shell/logform.h"
#include "app/shell/progressform.h"
#include "platform/fake/fakeservices.h"
#include "support/testfolder.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ShellWindows : public ::testing::Test {
protected:
    // TearDown installs null again because the fake services are destroyed with the fixture, and a
    // later test must not reach them.
    void SetUp() override { platform::install(&services); }
    void TearDown() override { platform::install(nullptr); }
    platform::fake::FakeServices services;
};

TEST_F(ShellWindows, ProgressWindowFollowsTheHookAtMostEvery200Milliseconds) {
    t_progressform form;
    EXPECT_EQ(form.size(), QSize(320, 68));
    // The later clock advances are counted from this start value.
    services.fakeClock().set(10000);
    std::uint32_t range = 0;
    // Narrowing to the span 0.5 to 1.0 puts the bar at 500 of 1000, and later positions fall
    // inside that span: position 0.2 gives 500 + 0.2 × 500 = 600.
    EXPECT_EQ(form.Callback(pcPushNarrow, range, 0.5, 1.0), 0);
    EXPECT_EQ(form.barValue(), 500);
    form.Callback(pcPosition, range, 0.2, 0);
    EXPECT_EQ(form.barValue(), 600);
    // The reports arrive 40, 80, 120 and 160 ms after the last update, so none of them moves the
    // bar.
    for (double f : {0.4, 0.6, 0.8, 1.0}) { // four reports within 200 ms
        services.fakeClock().advance(40);
        form.Callback(pcPosition, range, f, 0);
    }
    EXPECT_EQ(form.barValue(), 600);
    // Now 201 ms have passed, so the next report is shown: 1.0 in the narrowed span is 1000.
    services.fakeClock().advance(41);
    form.Callback(pcPosition, range, 1.0, 0);
    EXPECT_EQ(form.barValue(), 1000);
}

TEST_F(ShellWindows, VersionLabelLosesAValidShortDateOnly) {
    // A trailing " - dd.mm.yy" part is dropped only when it is a real calendar date, and the space
    // before the dash stays. February 29 counts only in a leap year; the day 31 in February or
    // April, day 00 and month 13 are kept, as are strings without such a part.
    const std::pair<const char*, const char*> cases[] = {
        {"KIV - 2.31 - 01.02.13", "KIV - 2.31 "},
        {"KIV - 2.31 - 29.02.12", "KIV - 2.31 "}, // a leap year
        {"KIV - 2.31 - 29.02.13", "KIV - 2.31 - 29.02.13"},
        {"KIV - 2.31 - 31.02.13", "KIV - 2.31 - 31.02.13"},
        {"KIV - 2.31 - 31.04.13", "KIV - 2.31 - 31.04.13"},
        {"KIV - 2.31 - 00.01.13", "KIV - 2.31 - 00.01.13"},
        {"KIV - 2.31 - 12.13.13", "KIV - 2.31 - 12.13.13"},
        {"KIV - 2.31.4711", "KIV - 2.31.4711"},
        {"1.2.3", "1.2.3"},
    };
    for (const auto& [label, shown] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(InfoVersionLabel(label), shown);
    }
}

TEST_F(ShellWindows, InfoWindowShowsItsPictureVersionAndButtons) {
    // The label shows "KIV - 2.31", so the part of the version after the semicolon never reaches
    // it.
    t_nuvapplication application("KIV", "2.31; 03/2024", "Linux");
    // The window is made with new and not deleted here, because closing it deletes it.
    auto* info = new T_nuv_infoform(T_nuv_infoform::Info, application, nullptr);
    EXPECT_EQ(info->windowTitle(), "KIV - Information");
    EXPECT_EQ(info->findChild<QLabel*>(QStringLiteral("VersionLabel"))->text(), "KIV - 2.31");
    EXPECT_EQ(info->findChild<QLabel*>(QStringLiteral("Picture"))->size(), QSize(512, 410));
    info->show();
    EXPECT_FALSE(info->findChild<QPushButton*>(QStringLiteral("SystemInfoButton"))->isVisible());
    // QPointer becomes null once the window is destroyed, so it can be checked without touching
    // freed memory.
    QPointer<T_nuv_infoform> alive = info;
    info->findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
    // The deletion requested on close happens only when deferred-delete events are processed, so
    // without this call the pointer would still be set.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()); // the window releases itself

    application.options |= T_nuv_infoform::kSystemInfoOption;
    T_nuv_infoform withSystemInfo(T_nuv_infoform::Info, application, nullptr);
    // This window lives on the stack, so deletion on close is turned off; otherwise closing it
    // would delete a stack object.
    withSystemInfo.setAttribute(Qt::WA_DeleteOnClose, false);
    withSystemInfo.show();
    EXPECT_TRUE(
        withSystemInfo.findChild<QPushButton*>(QStringLiteral("SystemInfoButton"))->isVisible());

    T_nuv_infoform splash(T_nuv_infoform::Splash, application, nullptr);
    splash.setAttribute(Qt::WA_DeleteOnClose, false);
    splash.show();
    EXPECT_EQ(splash.size(), QSize(512, 410)); // the picture alone
    EXPECT_EQ(splash.findChild<QPushButton*>(QStringLiteral("CloseButton")), nullptr);
}

TEST_F(ShellWindows, LogWindowSavesItsTextWholeOrSaysItCouldNot) {
    TestFolder folder;
    T_logform log;
    log.SetLines({"first line", "second\tline"});
    // Only the bare file name is expected back from lastFileName, without the folder.
    const std::string saved = folder.File("Protokoll.TXT");
    ASSERT_TRUE(log.Save(QString::fromStdString(saved)));
    // Lines are joined with a newline and no final newline, and tabs are kept.
    EXPECT_EQ(ReadBytes(saved), "first line\nsecond\tline");
    EXPECT_EQ(log.lastFileName(), "Protokoll.TXT");
    EXPECT_TRUE(services.shownBoxes().empty());

    // The folder "missing" does not exist, so the write fails; no partial file is left and exactly
    // one message box reports the full path.
    const std::string nowhere = folder.File("missing/Protokoll.TXT");
    EXPECT_FALSE(log.Save(QString::fromStdString(nowhere)));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    ASSERT_EQ(services.shownBoxes().size(), 1u);
    EXPECT_EQ(services.shownBoxes()[0].number, 7991);
    EXPECT_EQ(services.shownBoxes()[0].text, "Error writing file " + nowhere + ".");

    log.Clear();
    EXPECT_TRUE(log.text().isEmpty());
}

// A page-list dialog whose pages count their steps and may refuse to be left.
class PagesDialog : public T_nuv_globaldialog1 {
public:
    PagesDialog() {
        for (const char* caption : {"General", "Sensors", "Record", "Print"})
            AddPage(QString::fromLatin1(caption), QStringLiteral("Hint of ") + caption);
    }
    // Each step is recorded as the mode and then the index of the active page among all four
    // pages.
    void LoadPage(int mode) override {
        T_nuv_globaldialog1::LoadPage(mode);
        steps.push_back("load " + std::to_string(mode) + " " + std::to_string(ActivePage()));
    }
    bool StorePage(int mode) override {
        steps.push_back("store " + std::to_string(mode) + " " + std::to_string(ActivePage()));
        // A refusal keeps the dialog on the current page, or keeps it open.
        return !refuse;
    }
    QListWidget* list() const { return findChild<QListWidget*>(QStringLiteral("PageList")); }
    QString name() const { return findChild<QLabel*>(QStringLiteral("PageName"))->text(); }
    void click(int row) {
        list()->setCurrentRow(row);
        // setCurrentRow alone does not emit itemClicked, so the signal is emitted here the way a
        // user's click would emit it.
        emit list()->itemClicked(list()->item(row));
    }
    std::vector<std::string> steps;
    bool refuse = false;
};

TEST_F(ShellWindows, PageListDialogListsVisiblePagesAndKeepsAPageThatRefusesToBeLeft) {
    PagesDialog dialog;
    dialog.SetPageVisible(0, false); // the first page hidden: it opens on the second
    dialog.SetPageVisible(2, false);
    dialog.show();
    // List rows count only visible pages while ActivePage counts all pages: row 0 is page 1 and
    // row 1 is page 3.
    ASSERT_EQ(dialog.list()->count(), 2);
    EXPECT_EQ(dialog.list()->item(0)->text(), "Sensors");
    EXPECT_EQ(dialog.list()->item(1)->text(), "Print");
    EXPECT_EQ(dialog.ActivePage(), 1);
    EXPECT_EQ(dialog.name(), "   Sensors");
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("PageHint"))->text(), "Hint of Sensors");

    dialog.click(1);
    EXPECT_EQ(dialog.ActivePage(), 3);
    EXPECT_EQ(dialog.name(), "   Print");

    dialog.refuse = true;
    // The store is refused, so the dialog stays on page 3 and selects row 1 again instead of the
    // clicked row.
    dialog.click(0);
    EXPECT_EQ(dialog.ActivePage(), 3);
    EXPECT_EQ(dialog.list()->currentRow(), 1); // the old row selected again
    EXPECT_FALSE(dialog.SetActivePage(1));

    // "Accept" stores without closing; "Ok" closes only when the page can be stored.
    dialog.refuse = false;
    dialog.acceptButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.refuse = true;
    dialog.button(T_nuv_globaldialog1::ResultOk)->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.refuse = false;
    dialog.button(T_nuv_globaldialog1::ResultOk)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), T_nuv_globaldialog1::ResultOk);
    // Opening loads page 1 in mode 0; leaving a page stores it in mode 2 and the newly shown page
    // loads in mode 1. The refused click and SetActivePage each store page 3 in mode 2, Accept
    // stores in mode 1, and both Ok clicks store in mode 0.
    EXPECT_EQ(dialog.steps,
              (std::vector<std::string>{"load 0 1", "store 2 1", "load 1 3", "store 2 3",
                                        "store 2 3", "store 1 3", "store 0 3", "store 0 3"}));
}

TEST_F(ShellWindows, ActionTiesMenuItemAndToolButtonToOneHandlerAndState) {
    QMenu menu;
    QAction* item = menu.addAction(QStringLiteral("Grid"));
    QToolButton button;
    button.setCheckable(true);
    button.setToolTip(QStringLiteral("Show the grid"));
    t_actionlist actions;
    std::vector<QObject*> clicks;
    // The handler records which widget fired the action, so the test can tell a menu click from a
    // button click.
    t_action* grid = actions.AddActionWithButton(
        0, item, false, [&](t_action& a) { clicks.push_back(a.clickedComponent()); }, &button);
    EXPECT_EQ(actions.Action(0), grid);
    // Any index without an action, including a negative one, gives nullptr.
    EXPECT_EQ(actions.Action(1), nullptr);
    EXPECT_EQ(actions.Action(-1), nullptr);

    // The action took the button's hint and handed it to the menu item; it became checkable
    // with the button.
    EXPECT_EQ(grid->hint(), "Show the grid");
    EXPECT_EQ(item->statusTip(), "Show the grid");
    EXPECT_TRUE(grid->checkable());
    // Passing false made the action start disabled, and its state is copied to both widgets.
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(button.isEnabled());

    grid->SetEnabled(true);
    EXPECT_TRUE(item->isEnabled() && button.isEnabled());
    item->trigger(); // the menu item toggles the state of both
    EXPECT_TRUE(grid->checked());
    EXPECT_TRUE(button.isChecked());
    button.click(); // and the button back
    EXPECT_FALSE(grid->checked());
    EXPECT_FALSE(item->isChecked());
    // The handler ran once for each click, with the menu item first and then the button.
    EXPECT_EQ(clicks, (std::vector<QObject*>{item, &button}));

    grid->SetHint(QStringLiteral("Grid on/off"));
    EXPECT_EQ(button.toolTip(), "Grid on/off");
    EXPECT_EQ(item->statusTip(), "Grid on/off");

    // A plain action ignores SetChecked; a hint number gives the hint from the message texts.
    QAction* info = menu.addAction(QStringLiteral("Info"));
    // The number 7456 selects the hint from the message texts, and an empty handler is accepted.
    t_action* plain = actions.AddAction(7456, info, {});
    EXPECT_EQ(info->statusTip(), "Information");
    plain->SetChecked(true);
    // The menu item was not checkable, so the action is not either and keeps unchecked.
    EXPECT_FALSE(plain->checked());
    EXPECT_FALSE(info->isChecked());
}

} // namespace
