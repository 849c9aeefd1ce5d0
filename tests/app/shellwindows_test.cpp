#include "app/nuvapplication.h"
#include "app/shell/infoform.h"
#include "app/shell/logform.h"
#include "app/shell/progressform.h"
#include "platform/fake/fakeservices.h"
#include "support/testfolder.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ShellWindows : public ::testing::Test {
protected:
    void SetUp() override { platform::install(&services); }
    void TearDown() override { platform::install(nullptr); }
    platform::fake::FakeServices services;
};

TEST_F(ShellWindows, ProgressWindowFollowsTheHookAtMostEvery200Milliseconds) {
    t_progressform form;
    EXPECT_EQ(form.size(), QSize(320, 68));
    services.fakeClock().set(10000);
    std::uint32_t range = 0;
    EXPECT_EQ(form.Callback(pcPushNarrow, range, 0.5, 1.0), 0);
    EXPECT_EQ(form.barValue(), 500);
    form.Callback(pcPosition, range, 0.2, 0);
    EXPECT_EQ(form.barValue(), 600);
    for (double f : {0.4, 0.6, 0.8, 1.0}) { // four reports within 200 ms
        services.fakeClock().advance(40);
        form.Callback(pcPosition, range, f, 0);
    }
    EXPECT_EQ(form.barValue(), 600);
    services.fakeClock().advance(41);
    form.Callback(pcPosition, range, 1.0, 0);
    EXPECT_EQ(form.barValue(), 1000);
}

TEST_F(ShellWindows, VersionLabelLosesAValidShortDateOnly) {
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
    t_nuvapplication application("KIV", "2.31; 03/2024", "Linux");
    auto* info = new T_nuv_infoform(T_nuv_infoform::Info, application, nullptr);
    EXPECT_EQ(info->windowTitle(), "KIV - Information");
    EXPECT_EQ(info->findChild<QLabel*>(QStringLiteral("VersionLabel"))->text(), "KIV - 2.31");
    EXPECT_EQ(info->findChild<QLabel*>(QStringLiteral("Picture"))->size(), QSize(512, 410));
    info->show();
    EXPECT_FALSE(info->findChild<QPushButton*>(QStringLiteral("SystemInfoButton"))->isVisible());
    QPointer<T_nuv_infoform> alive = info;
    info->findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()); // the window releases itself

    application.options |= T_nuv_infoform::kSystemInfoOption;
    T_nuv_infoform withSystemInfo(T_nuv_infoform::Info, application, nullptr);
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
    const std::string saved = folder.File("Protokoll.TXT");
    ASSERT_TRUE(log.Save(QString::fromStdString(saved)));
    EXPECT_EQ(ReadBytes(saved), "first line\nsecond\tline");
    EXPECT_EQ(log.lastFileName(), "Protokoll.TXT");
    EXPECT_TRUE(services.shownBoxes().empty());

    const std::string nowhere = folder.File("missing/Protokoll.TXT");
    EXPECT_FALSE(log.Save(QString::fromStdString(nowhere)));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    ASSERT_EQ(services.shownBoxes().size(), 1u);
    EXPECT_EQ(services.shownBoxes()[0].number, 7991);
    EXPECT_EQ(services.shownBoxes()[0].text, "Error writing file " + nowhere + ".");

    log.Clear();
    EXPECT_TRUE(log.text().isEmpty());
}

} // namespace
