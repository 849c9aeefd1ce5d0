#include "acquisition/kivmessung.h"
#include "acquisition/measurementsession.h"
#include "acquisition/sensordaten.h"
#include "app/documents/kivfilecontrol.h"
#include "app/documents/nuvfilewindow.h"
#include "app/kivmainform.h"
#include "app/measurement/messoptionsdialog.h"
#include "app/measurement/messwertstatusform.h"
#include "app/settings/parameterdialog.h"
#include "app/shell/passwordform.h"
#include "app/shell/progressform.h"
#include "app/shell/welcomeform.h"
#include "app/startupconfiguration.h"
#include "app/templates/vldialog.h"
#include "base/messageboxes.h"
#include "base/programfile.h"
#include "base/progress.h"
#include "base/runtimeoptions.h"
#include "base/shellcommand.h"
#include "data/nuvfilecontrol.h"
#include "platform/qt/messagedialog.h"
#include "platform/qt/qtservices.h"
#include "platform/qt/termination.h"
#include "platform/serialport.h"
#include "settings/elcglobalobject.h"
#include "settings/password.h"
#include "settings/reginifile.h"
#include "support/elcomat_devsim.h"
#include "support/testfolder.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>

namespace {

// The program's services with message boxes that are recorded and answered with Ok.
// Questions take the queued answers first.
class RecordingServices : public platform::qt::QtServices, private platform::MessageBoxPresenter {
public:
    platform::MessageBoxPresenter& messageBoxes() override { return *this; }
    std::vector<std::string> texts;
    std::deque<int> answers;

    // Shows a box itself instead (a real modal box); its result is the answer.
    static inline std::function<int(platform::MessageBoxRequest)> onShow;

private:
    int show(const platform::MessageBoxRequest& request) override {
        if (onShow) return onShow(request);
        texts.push_back(request.text);
        if (answers.empty()) return 1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class MainForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        SetProgramLocation(home.path().toStdString(), "kiv");
        platform::install(&services);
    }
    void TearDown() override {
        // The start-up configuration pointed the settings files into this test's folder.
        ResetStoreDefaults();
        platform::install(nullptr);
    }

    std::string ini() const { return ProgramFile("INI"); }

    void configure(const ProgramArguments& cl = {}) { configuration.Apply(cl, application); }

    std::unique_ptr<T_kiv_mainform> startWindow(const ProgramArguments& commandLine = {}) {
        auto form = std::make_unique<T_kiv_mainform>(application, commandLine);
        form->setStatusPumpMs(0);
        form->setSplashPauseMs(0);
        QSignalSpy ready(form.get(), &T_NUVMainForm::startupFinished);
        EXPECT_TRUE(ready.wait(5000));
        return form;
    }

    QString status(const T_kiv_mainform& form) const {
        return form.findChild<QLabel*>(QStringLiteral("StatusPanel"))->text();
    }
    QAction* action(const T_kiv_mainform& form, const char* name) const {
        return form.findChild<QAction*>(QString::fromLatin1(name));
    }

    QTemporaryDir home;
    RecordingServices services;
    t_nuvapplication application{"KIV", "2.31; 03/2024", "Linux"};
    t_startupconfiguration configuration;
};

TEST_F(MainForm, StartsWithCaptionStatusAndCommands) {
    configure();
    auto form = startWindow();
    EXPECT_EQ(form->startupState(), T_NUVMainForm::Ready);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "KIV - 2.31 - [Standard-Mode]");
    EXPECT_EQ(form->size(), QSize(760, 580));
    EXPECT_EQ(status(*form), "Status:   No activity ");
    // A new installation measures with manual input on the data channels: the sensors came up.
    ASSERT_NE(form->measurement(), nullptr);
    EXPECT_EQ(form->measurement()->FirstChannel(), 1);

    form->ShowStatus(2);
    EXPECT_EQ(status(*form), "Status:   Program-initialization... ");
    std::string text = "Reading";
    EXPECT_EQ(SendShellCommand(nullptr, scStatusText, 0, &text), 0);
    EXPECT_EQ(status(*form), "Status:   Reading ");
    form->ShowStatus(-1);
    EXPECT_EQ(status(*form), "");

    QAction* exit = action(*form, "CMDateiExit");
    QAction* leave = action(*form, "CMOptionServiceStop");
    ASSERT_TRUE(exit && leave);
    EXPECT_TRUE(exit->isEnabled());
    EXPECT_FALSE(leave->isEnabled()); // service mode only
    EXPECT_EQ(SendShellCommand(nullptr, scDisableCommands), 0);
    EXPECT_FALSE(exit->isEnabled());
    SendShellCommand(nullptr, scEnableCommands);
    EXPECT_TRUE(exit->isEnabled());

    form->SetServiceLevel(T_NUVMainForm::ServiceLevel::Service);
    EXPECT_EQ(form->windowTitle(), "KIV - 2.31 - [Service-Mode]");
    EXPECT_TRUE(leave->isEnabled());
    EXPECT_EQ(SendShellCommand(nullptr, scServiceLevel), T_NUVMainForm::ServiceLevel::Service);
    leave->trigger();
    EXPECT_EQ(SendShellCommand(nullptr, scServiceLevel), T_NUVMainForm::ServiceLevel::Standard);
    EXPECT_EQ(form->windowTitle(), "KIV - 2.31 - [Standard-Mode]");

    std::string line = "log";
    EXPECT_EQ(SendShellCommand(nullptr, scLogLine, 0, &line), 0);
    EXPECT_TRUE(form->logLines().empty()); // the log window is hidden in this program
    EXPECT_EQ(SendShellCommand(nullptr, 4711), 0);

    form.reset();
    EXPECT_EQ(SendShellCommand(nullptr, scStatusText), -1); // no main window any more
}

// The main window comes back where it was, its frame included, however often the program
// starts (it must not creep by a title bar each time); a place stored off the screen (a
// monitor since removed, a hand-edited or older file) is brought back whole onto it.
TEST_F(MainForm, WindowPlaceSurvivesRestartsAndStaysOnTheScreen) {
    configure();
    {
        auto form = startWindow();
        form->resize(700, 500);
        form->move(100, 120);
        EXPECT_TRUE(form->close());
    }
    EXPECT_NE(ReadBytes(ini()).find("[Windowposition]"), std::string::npos);
    QRect first;
    for (int start = 1; start <= 3; ++start) {
        auto form = startWindow();
        if (start == 1) first = form->frameGeometry();
        EXPECT_EQ(form->frameGeometry(), first) << "start " << start;
        EXPECT_EQ(form->size(), QSize(700, 500));
        EXPECT_TRUE(form->close());
    }

    const struct {
        std::vector<std::int32_t> stored;
        const char* what;
    } cases[] = {
        {{-500, -300, 700, 500, 0}, "above and left of the screen"},
        {{5000, 4000, 700, 500, 0}, "beyond the screen"},
        {{10, 10, 9000, 9000, 0}, "larger than the screen"},
        {{100, 0, 700, 500}, "an older file: the inside at the top edge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIniIntegerList(ini(), "Windowposition", "Window1", c.stored,
                            static_cast<int>(c.stored.size()), false);
        auto form = startWindow();
        const QRect screen = form->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(form->frameGeometry()))
            << form->frameGeometry().x() << "," << form->frameGeometry().y() << " "
            << form->frameGeometry().width() << "x" << form->frameGeometry().height();
        EXPECT_TRUE(form->close());
    }
}

// A first start with documents on the command line: the greeting comes first, modal, and the
// documents open once it is answered, so that no document window hides it.
TEST_F(MainForm, CommandLineDocumentsOpenAfterTheGreeting) {
    configure();
    ASSERT_EQ(application.startCount, 0);
    ProgramArguments commandLine;
    commandLine.documents = {KIV_FIXTURES "/rotary-4x2.ASC"};
    auto form = startWindow(commandLine);
    auto* welcome = form->findChild<T_kiv_welcomeform*>();
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_EQ(welcome->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(form->documents()->Count(), 0);
    welcome->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); // "Skip"
    ASSERT_EQ(form->documents()->Count(), 1);
    EXPECT_TRUE(form->documents()->Item(0)->FileName().ends_with("rotary-4x2.ASC"));
    services.answers.assign(4, mrNo);
}

TEST_F(MainForm, ClosingTidiesTheConfiguration) {
    WriteBytes(ini(),
               "\r\n\r\n[Application]\r\nStartCount=3\r\n\r\n\r\nLogFile=0\r\n[Other]\r\nA=1\r\n");
    configure();
    auto form = startWindow();
    ASSERT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    const std::string tidy = ReadBytes(ini());
    EXPECT_EQ(tidy.rfind("[Application]", 0), 0u) << tidy; // leading blank lines gone
    EXPECT_NE(tidy.find("StartCount=4\r\nLogFile=0\r\n\r\n[Other]"), std::string::npos) << tidy;
    EXPECT_EQ(tidy.find("\r\n\r\n\r\n"), std::string::npos) << tidy;
}

TEST_F(MainForm, ApplicationSwitchesAndInit) {
    WriteBytes(ini(),
               "[Application]\r\nStartCount=5\r\nDateCheck=0\r\nTimeCheck=7\r\nLogFile=1\r\n");
    configure();
    EXPECT_EQ(application.startCount, 5);
    EXPECT_FALSE(Runtime().dateCheck);
    EXPECT_TRUE(Runtime().timeCheck); // 7 is clamped to 1
    EXPECT_NE(ReadBytes(ini()).find("StartCount=6"), std::string::npos);
    EXPECT_NE(configuration.log(), nullptr);

    // "/INIT" deletes the configuration before it is read: every switch is at its default.
    t_startupconfiguration fresh;
    ProgramArguments init;
    init.init = true;
    fresh.Apply(init, application);
    EXPECT_EQ(application.startCount, 0);
    EXPECT_TRUE(Runtime().dateCheck);
    EXPECT_EQ(fresh.log(), nullptr);
    const std::string after = ReadBytes(ini());
    EXPECT_NE(after.find("StartCount=1"), std::string::npos) << after;
    EXPECT_EQ(after.find("DateCheck"), std::string::npos) << after;
    // Serial ports named in the configuration.
    WriteBytes(ini(), "[Hardware\\Ports]\r\nCOM3=/dev/pts/42\r\n");
    EXPECT_EQ(platform::ComPortDevicePath(3), "/dev/pts/42");
    EXPECT_EQ(platform::ComPortDevicePath(250).rfind("/dev/tty", 0), 0u);
}

TEST_F(MainForm, GlobalSettingsAreSavedOnClosingAndLoadedAtStart) {
    configure();
    {
        auto form = startWindow();
        ASSERT_NE(form->globalSettings(), nullptr);
        form->globalSettings()->defaultRecordTemplate = "MY.PVL";
        form->globalSettings()->SetFlag2(GlobalFlag2::MayEditRecord, true);
        EXPECT_EQ(SendShellCommand(nullptr, scServiceLevel, ServiceLevelQuery::ForDocuments),
                  T_NUVMainForm::ServiceLevel::Service); // granted by the flag
        EXPECT_EQ(SendShellCommand(nullptr, scServiceLevel, ServiceLevelQuery::Plain),
                  T_NUVMainForm::ServiceLevel::Standard);
        ASSERT_TRUE(form->close());
    }
    EXPECT_NE(ReadBytes(ini()).find("MY.PVL"), std::string::npos);
    // The print layout of this program goes with the settings.
    EXPECT_NE(ReadBytes(ini()).find("[Main\\Druck]\r\nOrientierung=0\r\nMarginLeft=10.0\r\n"
                                    "MarginTop=5.0\r\nMarginRight=0.0\r\nMarginBottom=5.0"),
              std::string::npos)
        << ReadBytes(ini());
    auto form = startWindow();
    EXPECT_EQ(form->globalSettings()->defaultRecordTemplate, "MY.PVL");
    EXPECT_TRUE(form->globalSettings()->Flag2(19));
}

TEST_F(MainForm, FirstStartCreatesThePolygonAndTemplateFiles) {
    configure();
    auto form = startWindow();
    EXPECT_EQ(services.texts,
              (std::vector<std::string>{"The polygon file kiv.POL was not found in the program "
                                        "folder.\r\nThe file is created now.",
                                        "The measurement template file kiv.MVL was not found in "
                                        "the program folder.\r\nThe file is created now."}));
    EXPECT_NE(ReadBytes(ProgramFile("POL")).find("[Polygons]\r\nCount=0"), std::string::npos);
    EXPECT_NE(ReadBytes(ProgramFile("MVL")).find("[Messvorlagen]\r\nCount=0"), std::string::npos);
}

TEST_F(MainForm, TemplatesAreLinkedToTheirPolygons) {
    WriteBytes(ProgramFile("POL"),
               "[Polygons]\r\nCount=1\r\nSelect=0\r\nItem0_1=_'P8';''_\r\n"
               "Item0_2=0;8;0;0;0;0;0\r\nItem0_3=1;2;3;4;5;6;7;8;0;0;0;0;0;0;0;0\r\n");
    WriteBytes(ProgramFile("MVL"),
               "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\nItem0_1=_'T';''_\r\n"
               "Item0_2=0;0;9;0;0;45;5;0;5;5;9;0;0\r\nItem0_3=__\r\nItem0_4=_P8_\r\n");
    configure();
    auto form = startWindow();
    EXPECT_TRUE(services.texts.empty());
    ASSERT_EQ(form->templates()->Count(), 1);
    const auto* t = static_cast<const t_kivvorlage*>(form->templates()->ItemAt(0));
    EXPECT_TRUE(t->HasFlag(t_kivvorlage::UsesPolygon));
    EXPECT_EQ(t->GetInt(1), 9);
    EXPECT_EQ(t->PointValue(3, 1), 4.0);
}

// Answers the next password dialog: fills its fields and presses Ok, then, when the input is
// refused, Cancel. The texts of the boxes shown meanwhile are recorded by the services.
void answerPasswordDialog(std::vector<QString> inputs) {
    QTimer::singleShot(0, [inputs] {
        auto* dialog = qobject_cast<T_nuv_passwordform1*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const char* names[] = {"Password1", "Password2"};
        for (size_t i = 0; i < inputs.size(); ++i)
            dialog->findChild<QLineEdit*>(QString::fromLatin1(names[i]))->setText(inputs[i]);
        dialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        if (dialog->isVisible())
            dialog->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
    });
}

TEST_F(MainForm, ServiceModeIsEnteredWithThePasswordAndLeftWithout) {
    configure();
    auto form = startWindow();
    ASSERT_EQ(SendShellCommand(nullptr, scServiceLevel), 0);
    const std::string plain = form->password().Password(t_nuv_password::Plain);

    answerPasswordDialog({QStringLiteral("wrong")});
    action(*form, "CMOptionServiceStart")->trigger();
    EXPECT_EQ(SendShellCommand(nullptr, scServiceLevel), 0);
    ASSERT_FALSE(services.texts.empty());
    EXPECT_EQ(services.texts.back(), "Invalid password.");

    // Changing the password from standard mode asks for the current one first: a wrong one
    // changes nothing.
    answerPasswordDialog({QStringLiteral("wrong")});
    form->ChangeServicePassword();
    EXPECT_EQ(SendShellCommand(nullptr, scServiceLevel), 0);
    EXPECT_TRUE(form->password().Matches(plain));

    answerPasswordDialog({QString::fromStdString(plain)});
    action(*form, "CMOptionServiceStart")->trigger();
    EXPECT_EQ(SendShellCommand(nullptr, scServiceLevel), 1);
    EXPECT_EQ(form->windowTitle(), "KIV - 2.31 - [Service-Mode]");
    EXPECT_FALSE(action(*form, "CMOptionServiceStart")->isEnabled());

    // A new password: refused while the repetition differs, then taken and stored scrambled.
    services.texts.clear();
    answerPasswordDialog({QStringLiteral("abc"), QStringLiteral("abd")});
    action(*form, "CMOptionServicePasswort")->trigger();
    answerPasswordDialog({QStringLiteral("Turn42"), QStringLiteral("Turn42")});
    action(*form, "CMOptionServicePasswort")->trigger();
    EXPECT_EQ(services.texts,
              (std::vector<std::string>{
                  "The input and repeated input of the new password are not identical.",
                  "New password accepted."}));
    EXPECT_TRUE(form->password().Matches("Turn42"));
    const std::string stored = ReadBytes(ini());
    EXPECT_NE(stored.find("Password=" + form->password().Password(t_nuv_password::Stored)),
              std::string::npos);
    EXPECT_EQ(stored.find("Turn42"), std::string::npos);

    action(*form, "CMOptionServiceStop")->trigger();
    EXPECT_EQ(SendShellCommand(nullptr, scServiceLevel), 0);
    ASSERT_TRUE(form->close());
    form.reset();

    // The stored password counts at the next start: "/PW=" with it starts in service mode,
    // with anything else in standard mode.
    for (const auto& [given, level] : {std::pair{"Turn42", 1}, std::pair{"turn42", 0}}) {
        SCOPED_TRACE(given);
        ProgramArguments commandLine;
        commandLine.password = given;
        auto again = startWindow(commandLine);
        EXPECT_EQ(SendShellCommand(nullptr, scServiceLevel), level);
    }
}

TEST_F(MainForm, ShellCommandsDriveTheProgressSplashAndInfoWindows) {
    configure();
    auto form = startWindow();
    EXPECT_EQ(form->splashWindow(), nullptr); // the start-up closed its splash

    t_progressform& progress = form->progressWindow();
    EXPECT_EQ(progress.windowTitle(), "Please wait...");
    EXPECT_EQ(SendShellCommand(nullptr, scProgressVisible), 0);
    SendShellCommand(nullptr, scProgressShow, 1);
    EXPECT_EQ(SendShellCommand(nullptr, scProgressVisible), 1);
    std::string text = "Evaluating";
    SendShellCommand(nullptr, scProgressText, 0, &text);
    EXPECT_EQ(progress.text(), "Evaluating");
    SendShellCommand(nullptr, scProgressText, 7456);
    EXPECT_EQ(progress.text(), "Information");
    SendShellCommand(nullptr, scProgressText, 0);
    EXPECT_EQ(progress.text(), "");
    std::uint32_t range = 0;
    EXPECT_EQ(ReportProgress(nullptr, pcPushNarrow, range, 0.25, 0.75), 0);
    EXPECT_EQ(progress.barValue(), 250);
    SendShellCommand(nullptr, scProgressShow, 0);
    EXPECT_EQ(SendShellCommand(nullptr, scProgressVisible), 0);

    // A new splash closes the open one.
    SendShellCommand(nullptr, scSplash, 1);
    QPointer<T_nuv_infoform> first = form->splashWindow();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    SendShellCommand(nullptr, scSplash, 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(form->splashWindow(), nullptr);
    SendShellCommand(nullptr, scSplash, 0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->splashWindow(), nullptr);

    // The info window is modal; its system-information button shows with argument 1, and
    // with argument 2 only in service mode.
    for (const auto& [argument, level, button] :
         {std::tuple{1, 0, true}, std::tuple{2, 0, false}, std::tuple{2, 1, true}}) {
        SCOPED_TRACE(testing::Message() << argument << " at level " << level);
        form->SetServiceLevel(level);
        bool shown = false, buttonShown = false;
        QTimer::singleShot(0, [&] {
            auto* info = qobject_cast<T_nuv_infoform*>(QApplication::activeModalWidget());
            ASSERT_NE(info, nullptr);
            shown = info->isVisible();
            buttonShown =
                info->findChild<QPushButton*>(QStringLiteral("SystemInfoButton"))->isVisible();
            info->findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
        });
        EXPECT_EQ(SendShellCommand(nullptr, scInfoDialog, argument), 1);
        EXPECT_TRUE(shown);
        EXPECT_EQ(buttonShown, button);
    }
}

// Answers the template editor that a new measurement opens in select mode (the current
// template is taken) and then, when it comes, the parameter dialog with Ok.
void acceptTemplateSelection() {
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<T_kiv_vldialog*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        QTimer::singleShot(0, [] {
            if (auto* parameters =
                    qobject_cast<T_kiv_messoptionsdialog*>(QApplication::activeModalWidget()))
                parameters->okButton()->click();
        });
        editor->findChild<QPushButton*>(QStringLiteral("ResultAccept"))->click();
    });
}

// Every file of the program folder, name and bytes.
std::map<std::string, std::string> folderBytes(const QString& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.toStdString()))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadBytes(entry.path().string());
    return files;
}

// The settings dialog (F9) changes no file until the operator takes its settings: visiting
// every page and leaving with Escape leaves each file as it was, to the byte. Taken with Ok,
// the values nobody touched keep their stored form, the README's 0.5 s inside the deadlock
// bound too.
TEST_F(MainForm, SettingsCancelledLeaveEveryFileAndOkKeepsUntouchedValues) {
    const std::string flow = "Messung-Automatik=-10,10,2,6,0.2,4,0.5,0.2,0.3";
    WriteBytes(ini(), "[Application]\r\nStartCount=3\r\n[Messablauf]\r\nGlobal-Flags2=12800\r\n"
                      "[Main\\Messablauf]\r\n" +
                          flow + "\r\n");
    configure();
    auto form = startWindow();
    form->SetServiceLevel(1);
    services.texts.clear(); // the lists were created at the start
    const auto before = folderBytes(home.path());
    ASSERT_NE(before.at("kiv.INI").find(flow), std::string::npos) << before.at("kiv.INI");

    int pagesVisited = 0;
    auto visitEveryPage = [&](int finalKey) {
        QTimer::singleShot(0, [&, finalKey] {
            auto* dialog = qobject_cast<T_kiv_parameterdialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->button(T_nuv_globaldialog1::ResultOk)->isDefault());
            for (int page = 0; page < T_kiv_parameterdialog::PageCount; ++page)
                if (dialog->SetActivePage(page)) ++pagesVisited;
            QTest::keyClick(dialog, static_cast<Qt::Key>(finalKey));
            if (dialog->isVisible()) dialog->done(T_nuv_globaldialog1::ResultCancel);
        });
    };
    visitEveryPage(Qt::Key_Escape);
    EXPECT_FALSE(form->SettingsDialog(T_kiv_mainform::SettingsStart::Command));
    EXPECT_EQ(pagesVisited, T_kiv_parameterdialog::PageCount);
    EXPECT_EQ(folderBytes(home.path()), before);
    EXPECT_TRUE(services.texts.empty());

    // Enter is Ok: the settings are written, and the flow control's values are as they were.
    pagesVisited = 0;
    visitEveryPage(Qt::Key_Return);
    EXPECT_TRUE(form->SettingsDialog(T_kiv_mainform::SettingsStart::Command));
    EXPECT_NE(ReadBytes(ini()).find(flow), std::string::npos) << ReadBytes(ini());
}

// Which commands the operator may use: each with its key, in standard and in service mode,
// and none of the ordinary ones while a measurement has the commands locked.
TEST_F(MainForm, CommandTableFollowsTheServiceLevel) {
    configure();
    auto form = startWindow();
    struct Command {
        const char* name;
        QKeySequence key;
        bool standard, service;
    };
    const Command commands[] = {
        {"CMDateiOpen", Qt::Key_F2, true, true},
        {"CMDateiExit", QKeySequence(Qt::CTRL | Qt::Key_Q), true, true},
        {"CMMessen1", Qt::Key_F5, true, true},
        {"CMMessenVLEdit", Qt::Key_F4, true, true},
        {"CMMessenShowWindow", Qt::Key_F3, true, true},
        {"CMOptions1", Qt::Key_F9, false, true},
        {"CMOptionServiceStart", {}, true, false},
        {"CMOptionServiceStop", {}, false, true},
        {"CMOptionServicePasswort", {}, false, true},
        {"CMHilfeInfo", {}, true, true},
    };
    for (const int level : {0, 1, 0}) {
        form->SetServiceLevel(level);
        for (const Command& c : commands) {
            SCOPED_TRACE(testing::Message() << c.name << " at level " << level);
            QAction* a = action(*form, c.name);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->shortcut(), c.key);
            EXPECT_EQ(a->isEnabled(), level == 0 ? c.standard : c.service);
        }
    }
    // Opening answers the desktop's Ctrl+O beside its F-key.
    EXPECT_TRUE(
        action(*form, "CMDateiOpen")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_O)));
    // The template command says what standard mode may do with templates.
    EXPECT_EQ(action(*form, "CMMessenVLEdit")->text(), "&Show measurement templates...");
    form->SetServiceLevel(1);
    EXPECT_EQ(action(*form, "CMMessenVLEdit")->text(), "&Edit measurement templates...");
    form->SetServiceLevel(0);
    form->globalSettings()->SetFlag2(GlobalFlag2::MayEditTemplates, true);
    form->SetServiceLevel(0);
    EXPECT_EQ(action(*form, "CMMessenVLEdit")->text(), "&Edit measurement templates...");

    // A measurement locks the ordinary commands; the mode commands stay as the mode says.
    SendShellCommand(nullptr, scDisableCommands);
    EXPECT_FALSE(action(*form, "CMMessen1")->isEnabled());
    EXPECT_FALSE(action(*form, "CMDateiOpen")->isEnabled());
    EXPECT_TRUE(action(*form, "CMOptionServiceStart")->isEnabled());
    SendShellCommand(nullptr, scEnableCommands);
    EXPECT_TRUE(action(*form, "CMMessen1")->isEnabled());
}

// "Bk-Bitmap" names a picture tiled behind the documents; one that cannot be read leaves the
// area plain without a message.
TEST_F(MainForm, BackgroundPictureFromTheSettings) {
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const std::string png = home.filePath(QStringLiteral("back.png")).toStdString();
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    WriteBytes(home.filePath(QStringLiteral("broken.bmp")).toStdString(), "not a picture");
    for (const auto& [name, size] : {std::pair{std::string("back.png"), QSize(8, 6)},
                                     std::pair{std::string("broken.bmp"), QSize(0, 0)},
                                     std::pair{std::string("missing.jpg"), QSize(0, 0)},
                                     std::pair{std::string(), QSize(0, 0)}}) {
        SCOPED_TRACE(name);
        const std::string path =
            name.empty() ? name : home.filePath(QString::fromStdString(name)).toStdString();
        WriteBytes(ini(), "[Application]\r\nStartCount=2\r\nBk-Bitmap=" + path + "\r\n");
        WriteBytes(ProgramFile("POL"), "[Polygons]\r\nCount=0\r\n");
        WriteBytes(ProgramFile("MVL"), "[Messvorlagen]\r\nCount=0\r\n");
        services.texts.clear();
        configure();
        auto form = startWindow();
        EXPECT_EQ(form->backgroundPicture().size(), size);
        EXPECT_TRUE(services.texts.empty());
        if (!size.isEmpty()) {
            const QImage shown = form->centralWidget()->grab().toImage();
            EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::darkCyan));
        }
        ASSERT_TRUE(form->close());
    }
}

// Keeps the event loop running until `done` holds; false when `ms` ran out first.
bool waitFor(const std::function<bool()>& done, int ms);

// A measurement with manual input on X: the journal holds it from its start; quitting asks,
// "No" keeps it running, "Yes" ends it and keeps its readings, which the next start offers.
class MainFormMeasurement : public MainForm {
protected:
    void SetUp() override {
        MainForm::SetUp();
        WriteBytes(ini(), "[Application]\r\nStartCount=2\r\n");
        WriteBytes(ProgramFile("POL"), "[Polygons]\r\nCount=0\r\n");
        WriteBytes(ProgramFile("MVL"),
                   "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\nItem0_1=_'Three';''_\r\n"
                   "Item0_2=0;1;3;0;0;120;1;0;0;0;5;0;0\r\nItem0_3=__\r\nItem0_4=__\r\n");
    }
    std::string journal() const { return ProgramFile("JRN"); }
};

TEST_F(MainFormMeasurement, QuittingDuringAMeasurementAsksAndKeepsItsJournal) {
    configure();
    auto form = startWindow();
    ASSERT_FALSE(form->MeasurementRunning());
    acceptTemplateSelection();
    action(*form, "CMMessen1")->trigger();
    ASSERT_TRUE(form->MeasurementRunning());
    ASSERT_NE(form->pendingDocument(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(journal()));
    EXPECT_FALSE(action(*form, "CMMessen1")->isEnabled());
    ASSERT_NE(form->statusWindow(), nullptr);
    EXPECT_TRUE(form->statusWindow()->isVisible());
    EXPECT_EQ(form->measurement()->Step(), 1);

    // The settings dialog has the status window out of its way while it is open.
    bool hiddenMeanwhile = false;
    QTimer::singleShot(0, [&] {
        hiddenMeanwhile = !form->statusWindow()->isVisible();
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    EXPECT_FALSE(form->SettingsDialog(T_kiv_mainform::SettingsStart::Command));
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(form->statusWindow()->isVisible());

    services.texts.clear();
    services.answers = {mrNo};
    EXPECT_FALSE(form->close());
    ASSERT_EQ(services.texts.size(), 1u);
    EXPECT_EQ(services.texts[0].rfind("A measurement is running.", 0), 0u) << services.texts[0];
    EXPECT_TRUE(form->MeasurementRunning());
    EXPECT_TRUE(form->isVisible());

    services.answers = {mrYes};
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->MeasurementRunning());
    EXPECT_EQ(form->measurement(), nullptr); // released on closing
    EXPECT_TRUE(MeasurementSession::InterruptedWaiting(journal()));
    form.reset();

    // The next start offers the interrupted measurement; "Yes" takes it up where it stopped.
    services.answers = {mrYes};
    form = startWindow();
    EXPECT_TRUE(form->MeasurementRunning());
    ASSERT_NE(form->pendingDocument(), nullptr);
    EXPECT_EQ(form->measurement()->Step(), 1);
    EXPECT_TRUE(form->statusWindow()->isVisible());
}

// SIGTERM while a measurement runs and a message box is open: the box is turned down, nothing
// is asked, the measurement keeps its journal, and the next start offers to continue it.
TEST_F(MainFormMeasurement, TerminationKeepsTheRunningMeasurementsJournal) {
    configure();
    auto form = startWindow();
    acceptTemplateSelection();
    action(*form, "CMMessen1")->trigger();
    ASSERT_TRUE(form->MeasurementRunning());
    services.texts.clear();
    bool boxReturned = false;
    QTimer::singleShot(0, [&] {
        platform::MessageBoxRequest request;
        request.text = "A box in the way";
        request.buttons = {{"OK", 1}};
        platform::qt::MessageDialog box(request, form.get());
        QTimer::singleShot(200, [] { ::kill(::getpid(), SIGTERM); });
        box.exec();
        boxReturned = true;
    });
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitFor([&] { return boxReturned && form->measurement() == nullptr; }, 5000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(services.texts.empty()) << services.texts.front();
    EXPECT_TRUE(MeasurementSession::InterruptedWaiting(journal()));
    form.reset();
    platform::qt::ResetTermination();

    services.answers = {mrYes};
    form = startWindow();
    EXPECT_TRUE(form->MeasurementRunning());
    EXPECT_EQ(form->measurement()->Step(), 1);
}

// A waiting journal of an interrupted measurement is never overwritten by a new one; a
// template logging a channel without a sensor starts nothing.
TEST_F(MainFormMeasurement, NewMeasurementRefusesWhatItCannotRun) {
    WriteBytes(journal(), "interrupted");
    configure();
    auto form = startWindow(); // the journal cannot be read: it is kept, and said so
    services.texts.clear();
    acceptTemplateSelection();
    action(*form, "CMMessen1")->trigger();
    EXPECT_FALSE(form->MeasurementRunning());
    EXPECT_EQ(services.texts.size(), 1u);
    EXPECT_EQ(ReadBytes(journal()), "interrupted");
    std::filesystem::remove(journal());

    // Only Y logged, and no sensor on Y.
    form->globalSettings()->SetChannelCode(2, 0);
    ASSERT_TRUE(form->measurement()->InitSensors());
    form->measurement()->AssignChannels();
    auto* only = static_cast<t_kivvorlage*>(form->templates()->ItemAt(0));
    only->SetFlag(t_kivvorlage::LogX, false);
    only->SetFlag(t_kivvorlage::LogY, true);
    services.texts.clear();
    acceptTemplateSelection();
    action(*form, "CMMessen1")->trigger();
    EXPECT_FALSE(form->MeasurementRunning());
    ASSERT_EQ(services.texts.size(), 1u);
    EXPECT_EQ(services.texts[0].rfind("The measurement template logs measured values in the Y "
                                      "data channel,",
                                      0),
              0u)
        << services.texts[0];
    EXPECT_FALSE(std::filesystem::exists(journal()));
}

// A new measurement is secured under "KIV-yyyymmdd-hhmmss.ASC" in the data folder of the
// settings; its document proposes that name when it is first saved.
TEST_F(MainFormMeasurement, NewMeasurementProposesItsFileInTheDataFolder) {
    configure();
    auto form = startWindow();
    const std::string data = home.filePath(QStringLiteral("data")).toStdString();
    std::filesystem::create_directories(data);
    form->globalSettings()->dataFolder.AssignText(t_dualstring::TextMode::Committed, data);
    acceptTemplateSelection();
    action(*form, "CMMessen1")->trigger();
    ASSERT_NE(form->pendingDocument(), nullptr);
    const std::filesystem::path proposed = form->pendingDocument()->proposedName;
    EXPECT_EQ(proposed.parent_path(), data);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^KIV-\\d{8}-\\d{6}\\.ASC$"))
                    .match(QString::fromStdString(proposed.filename().string()))
                    .hasMatch())
        << proposed;
    services.answers = {mrYes};
    EXPECT_TRUE(form->close());
}

// Keeps the event loop running until `done` holds; false when `ms` ran out first.
bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return done();
        QTest::qWait(20);
    }
    return true;
}

// The results of `kiv evaluate --json` for a measured-value file.
QJsonObject evaluated(const std::string& file) {
    QProcess evaluate;
    evaluate.start(
        QStringLiteral(KIV_PROGRAM),
        {QStringLiteral("evaluate"), QString::fromStdString(file), QStringLiteral("--json")});
    evaluate.waitForFinished(20000);
    return QJsonDocument::fromJson(evaluate.readAllStandardOutput()).object();
}

// The README's window flow against the simulated table, F5 → the run → F8, in both kinds of
// table program. Armed with F5 before the program runs ("start after signal interrupt"), kiv
// takes the first reading after the table's first move: in step. The first reading taken by
// key before a program that begins with an approach move shifts every reading; the count check
// after the last step sees the extra step, F8 waits for it, the document shows the mark until
// the operator keeps it, and the saved file carries it. The same key start before a table that
// dwells at position 1 first is in step. In step means: each position holds the table's curve
// 3″ sin θ + 1″ sin 2θ, relative to the first reading (the zero point).
TEST_F(MainForm, AutomaticMeasurementFromTheWindowToItsFile) {
    struct Run {
        const char* name;
        const char* flags2; // fully automatic; 28672 with start after signal interrupt
        const char* begin;  // the table program begins with a move into position 1, or dwells
        bool armed;         // F5 arms the run before the table program starts
        int mark;           // the count message expected, 0 for none
    };
    const Run runs[] = {{"armed", "28672", "move", true, 0},
                        {"key_then_approach_move", "12288", "move", false, 8021},
                        {"key_then_dwell_first", "12288", "dwell", false, 0}};
    WriteBytes(ProgramFile("POL"), "[Polygons]\r\nCount=0\r\n");
    WriteBytes(ProgramFile("MVL"), "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\nItem0_1=_'Table';''_"
                                   "\r\nItem0_2=0;1;3;0;0;120;1;0;0;0;3;0;0\r\nItem0_3=__\r\n"
                                   "Item0_4=__\r\n");
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        const std::string file =
            home.filePath(QString::fromLatin1(run.name) + QStringLiteral(".ASC")).toStdString();
        {
            ElcomatDevsim simulator(
                KIV_DEVSIM, {"elcomat", "--table",     "--start-on-go", "--wait",  "0",
                             "--begin", run.begin,     "--positions",   "3",       "--cycles",
                             "1",       "--procedure", "linear",        "--dwell", "2.5",
                             "--move",  "0.8",         "--sys",         "3,1",     "--scatter",
                             "0",       "--noise",     "0.05"});
            ASSERT_FALSE(simulator.Path().empty());
            WriteBytes(ini(), std::string("[Application]\r\nStartCount=2\r\n[Messablauf]\r\n"
                                          "Global-Flags2=") +
                                  run.flags2 +
                                  "\r\n[Main\\Messablauf]\r\nMesssensoren=1,-1,-1\r\n"
                                  "Messsensorports=1,0,0\r\nMesskanaele=1,2,0\r\n"
                                  "Messung-Automatik=-10,10,2,6,0.2,4,0.5,0.2,0.5\r\n"
                                  "[Hardware\\Ports]\r\nCOM1=" +
                                  simulator.Path() + "\r\n");
            configure();
            auto form = startWindow();
            t_kiv_messung& process = *form->measurement();
            acceptTemplateSelection();
            action(*form, "CMMessen1")->trigger();
            ASSERT_TRUE(form->MeasurementRunning());
            ASSERT_TRUE(waitFor(
                [&] { return process.DataChannel(1)->GetState(t_sensordaten::HasReading); }, 5000));
            QTest::keyClick(form->windowHandle(), Qt::Key_F5);
            if (run.armed) {
                ASSERT_TRUE(waitFor([&] { return process.WaitingForTableProgram(); }, 2000));
                const auto* waiting = form->statusWindow()->findChild<QLabel*>("MVAutoFlow");
                ASSERT_TRUE(waitFor(
                    [&] { return waiting->text().contains(QStringLiteral("table program")); },
                    2000))
                    << waiting->text().toStdString();
                QTest::qWait(1500); // the operator walks to the machine
                EXPECT_EQ(process.Step(), 1);
            } else {
                ASSERT_TRUE(waitFor([&] { return process.Step() == 2; }, 15000));
            }
            simulator.Send("go");
            ASSERT_TRUE(
                waitFor([&] { return process.Query(t_kiv_messung::QueryCode::Complete); }, 40000))
                << "step " << process.Step() << ", stopped by " << process.StopMessage() << ": "
                << (services.texts.empty() ? std::string() : services.texts.back());
            EXPECT_TRUE(process.CountCheckRunning());
            QTest::keyClick(form->windowHandle(), Qt::Key_F8);
            EXPECT_TRUE(form->MeasurementRunning()) << "F8 waits for the check of the count";
            ASSERT_TRUE(waitFor([&] { return !process.CountCheckRunning(); }, 15000));
            QTest::keyClick(form->windowHandle(), Qt::Key_F8);
            t_nuvfilewindow* window = nullptr;
            ASSERT_TRUE(
                waitFor([&] { return (window = form->findChild<t_nuvfilewindow*>()); }, 5000));
            EXPECT_FALSE(form->MeasurementRunning());
            auto* mark = window->findChild<QWidget*>(QStringLiteral("CountMark"));
            if (run.mark != 0) {
                ASSERT_NE(mark, nullptr);
                EXPECT_TRUE(mark->isVisible());
                mark->findChild<QPushButton*>(QStringLiteral("CountMarkKeep"))->click();
                EXPECT_FALSE(mark->isVisible());
            } else {
                EXPECT_EQ(mark, nullptr);
            }
            SetFileChooser([&](const FileDialogRequest&, std::string& name) {
                name = file;
                return true;
            });
            window->findChild<QAction*>(QStringLiteral("CMFileSave"))->trigger();
            SetFileChooser({});
            EXPECT_FALSE(std::filesystem::exists(ProgramFile("JRN")));
            ASSERT_TRUE(form->close());
        }
        const std::string saved = ReadBytes(file);
        EXPECT_EQ(saved.find("Schrittzahl-Warnung=8021 ") != std::string::npos, run.mark != 0);
        const QJsonObject x =
            evaluated(file)[QStringLiteral("channels")].toObject()[QStringLiteral("X")].toObject();
        const QJsonArray positive =
            x[QStringLiteral("results")].toObject()[QStringLiteral("101")].toArray();
        ASSERT_EQ(positive.size(), 3);
        double worst = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double theta = i * 120.0 * M_PI / 180.0;
            worst = std::max(worst, std::abs(positive[i].toDouble() -
                                             (3 * std::sin(theta) + std::sin(2 * theta))));
        }
        if (run.mark == 0)
            EXPECT_LT(worst, 0.3) << "every reading in its step";
        else
            EXPECT_GT(worst, 1.0) << "the marked run is indeed shifted";
    }
}

// SIGTERM ends the program within seconds whatever is open, and asks nothing: here a message
// box during the start-up (the missing polygon file), where the program is not ready to close
// yet — the request is remembered and carried out once the start-up has finished.
TEST_F(MainForm, TerminationDuringTheStartUpIsCarriedOutAfterIt) {
    configure();
    RecordingServices::onShow = [](platform::MessageBoxRequest request) {
        RecordingServices::onShow = nullptr;
        platform::qt::MessageDialog box(request);
        QTimer::singleShot(300, [] { ::kill(::getpid(), SIGTERM); });
        box.exec();
        return box.resultCode();
    };
    QElapsedTimer clock;
    clock.start();
    auto form = std::make_unique<T_kiv_mainform>(application, ProgramArguments{});
    form->setStatusPumpMs(0);
    form->setSplashPauseMs(0);
    EXPECT_TRUE(waitFor([&] { return form->isReady() && form->measurement() == nullptr; }, 5000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(form->isVisible());
    form.reset();
    platform::qt::ResetTermination();
}
} // namespace

int main(int argc, char** argv) {
    qputenv("KIV_UNATTENDED", "1");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

// The first start greets the operator without holding up the start; "Configure measuring
// sensors" proposes the usual set-up (the ELCOMAT gives X and Y) in the settings dialog. Later
// starts do not greet.
TEST_F(MainForm, FirstStartGreetsAndOffersTheSensorSetUp) {
    configure();
    ASSERT_EQ(application.startCount, 0);
    auto form = startWindow();
    EXPECT_EQ(form->startupState(), T_NUVMainForm::Ready);
    auto* welcome = form->findChild<T_kiv_welcomeform*>();
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isVisible());
    auto* configureButton = welcome->findChild<QPushButton*>(QStringLiteral("Button2"));
    ASSERT_TRUE(configureButton && welcome->findChild<QPushButton*>(QStringLiteral("Button1")));
    EXPECT_TRUE(configureButton->isDefault());
    EXPECT_EQ(configureButton->text(), "Configure measuring sensors");
    EXPECT_EQ(form->globalSettings()->ChannelCode(1), 21); // a new installation: manual input

    // The settings dialog opens over the greeting on the sensor page, with the usual set-up
    // proposed: X on the ELCOMAT's first channel, Y on its second. The test cancels it, and
    // the proposal is gone with the dialog.
    bool dialogSeen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<T_kiv_parameterdialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialogSeen = true;
        EXPECT_EQ(dialog->ActivePage(), T_kiv_parameterdialog::SensorPage);
        EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("ChannelX"))->currentIndex(), 1);
        EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("ChannelY"))->currentIndex(), 2);
        dialog->close();
    });
    configureButton->click();
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(form->globalSettings()->ChannelCode(1), 21);
    EXPECT_EQ(form->globalSettings()->ChannelCode(2), 21);
    QApplication::processEvents();
    EXPECT_EQ(form->findChild<T_kiv_welcomeform*>(), nullptr);
    form.reset();

    configure();
    ASSERT_GT(application.startCount, 0);
    form = startWindow();
    EXPECT_EQ(form->findChild<T_kiv_welcomeform*>(), nullptr);
}
