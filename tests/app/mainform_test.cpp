#include "acquisition/kivmessung.h"
#include "acquisition/measurementsession.h"
#include "app/documents/kivfilecontrol.h"
#include "app/documents/nuvfilewindow.h"
#include "app/kivmainform.h"
#include "app/measurement/messoptionsdialog.h"
#include "app/measurement/messwertstatusform.h"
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
#include "platform/qt/qtservices.h"
#include "platform/serialport.h"
#include "settings/elcglobalobject.h"
#include "settings/password.h"
#include "settings/reginifile.h"
#include "support/elcomat_devsim.h"
#include "support/testfolder.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"

#include <QApplication>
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

#include <deque>
#include <filesystem>
#include <functional>

namespace {

// The program's services with message boxes that are recorded and answered with Ok.
// Questions take the queued answers first.
class RecordingServices : public platform::qt::QtServices, private platform::MessageBoxPresenter {
public:
    platform::MessageBoxPresenter& messageBoxes() override { return *this; }
    std::vector<std::string> texts;
    std::deque<int> answers;

private:
    int show(const platform::MessageBoxRequest& request) override {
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
              (std::vector<std::string>{"The polygon file KIV.POL not found in the program "
                                        "folder.\r\nThis file will be created.",
                                        "The measuring record template file KIV.MVL not found in "
                                        "the program folder.\r\nThis file will be created."}));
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
        {"CMDateiOpen", Qt::Key_F2, true, true},        {"CMDateiExit", {}, true, true},
        {"CMMessen1", Qt::Key_F5, true, true},          {"CMMessenVLEdit", Qt::Key_F4, true, true},
        {"CMMessenShowWindow", Qt::Key_F3, true, true}, {"CMOptions1", Qt::Key_F9, false, true},
        {"CMOptionServiceStart", {}, true, false},      {"CMOptionServiceStop", {}, false, true},
        {"CMOptionServicePasswort", {}, false, true},   {"CMHilfeInfo", {}, true, true},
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
    // The template command says what standard mode may do with templates.
    EXPECT_EQ(action(*form, "CMMessenVLEdit")->text(), "Show measurement templates");
    form->SetServiceLevel(1);
    EXPECT_EQ(action(*form, "CMMessenVLEdit")->text(), "Edit measurement templates");
    form->SetServiceLevel(0);
    form->globalSettings()->SetFlag2(GlobalFlag2::MayEditTemplates, true);
    form->SetServiceLevel(0);
    EXPECT_EQ(action(*form, "CMMessenVLEdit")->text(), "Edit measurement templates");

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
    EXPECT_EQ(services.texts[0].rfind("The measurement template required a measured value "
                                      "logging in the Y-data channel.",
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

// A whole automatic measurement from the main window against the simulated table: F5 starts
// it, F5 starts the automatic run, the table moves from step to step and the flow control
// takes each reading; F8 opens the result, saving it writes the file and gives up its
// journal. The file holds what `kiv measure --auto` measures of the same table.
TEST_F(MainForm, AutomaticMeasurementFromTheWindowToItsFile) {
    const std::vector<std::string> table = {
        "elcomat",     "--table",    "--start-on-go", "--positions", "3",      "--cycles", "1",
        "--procedure", "linear",     "--dwell",       "2",           "--move", "0.5",      "--sys",
        "3,1",         "--reversal", "1.5",           "--scatter",   "0",      "--noise",  "0.05"};
    auto configureFor = [&](const std::string& terminal) {
        WriteBytes(ini(), "[Application]\r\nStartCount=2\r\n[Messablauf]\r\nGlobal-Flags2=12288\r\n"
                          "[Main\\Messablauf]\r\nMesssensoren=1,-1,-1\r\nMesssensorports=1,0,0\r\n"
                          "Messkanaele=1,2,0\r\nMessung-Automatik=-10,10,2,6,0.2,4,0.5,0.2,0.3\r\n"
                          "[Hardware\\Ports]\r\nCOM1=" +
                              terminal + "\r\n");
    };
    WriteBytes(ProgramFile("POL"), "[Polygons]\r\nCount=0\r\n");
    WriteBytes(ProgramFile("MVL"), "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\nItem0_1=_'Table';''_"
                                   "\r\nItem0_2=0;1;3;0;0;120;1;0;0;0;3;0;0\r\nItem0_3=__\r\n"
                                   "Item0_4=__\r\n");
    const std::string windowFile = home.filePath(QStringLiteral("WINDOW.ASC")).toStdString();
    {
        ElcomatDevsim simulator(KIV_DEVSIM, table);
        ASSERT_FALSE(simulator.Path().empty());
        configureFor(simulator.Path());
        configure();
        auto form = startWindow();
        t_kiv_messung& process = *form->measurement();
        acceptTemplateSelection();
        action(*form, "CMMessen1")->trigger();
        ASSERT_TRUE(form->MeasurementRunning());
        QTest::keyClick(form->windowHandle(), Qt::Key_F5);
        // The table stands at its first position until the first reading is taken.
        ASSERT_TRUE(waitFor([&] { return process.Step() == 2; }, 15000));
        simulator.Send("go");
        ASSERT_TRUE(
            waitFor([&] { return process.Query(t_kiv_messung::QueryCode::Complete); }, 30000));
        EXPECT_TRUE(form->statusWindow()->isVisible());
        QTest::keyClick(form->windowHandle(), Qt::Key_F8);
        t_nuvfilewindow* window = nullptr;
        ASSERT_TRUE(waitFor([&] { return (window = form->findChild<t_nuvfilewindow*>()); }, 5000));
        EXPECT_FALSE(form->MeasurementRunning());
        EXPECT_TRUE(action(*form, "CMMessen1")->isEnabled());
        t_nuvfilecontrol* document = window->Control();
        ASSERT_NE(document, nullptr);
        EXPECT_TRUE(document->IsChanged());
        // Until it is saved, the journal keeps the finished measurement.
        EXPECT_TRUE(std::filesystem::exists(ProgramFile("JRN")));
        SetFileChooser([&](const FileDialogRequest&, std::string& name) {
            name = windowFile;
            return true;
        });
        window->findChild<QAction*>(QStringLiteral("CMFileSave"))->trigger();
        SetFileChooser({});
        EXPECT_FALSE(document->IsChanged());
        EXPECT_FALSE(std::filesystem::exists(ProgramFile("JRN")));
        ASSERT_TRUE(form->close());
    }

    // The same table measured by the command line; it starts the table after its first reading.
    const std::string lineFile = home.filePath(QStringLiteral("LINE.ASC")).toStdString();
    {
        ElcomatDevsim simulator(KIV_DEVSIM, table);
        configureFor(simulator.Path());
        QProcess measure;
        measure.start(QStringLiteral(KIV_PROGRAM),
                      {QStringLiteral("measure"), QStringLiteral("--home"), home.path(),
                       QStringLiteral("--template"), QStringLiteral("Table"),
                       QStringLiteral("--out"), QString::fromStdString(lineFile),
                       QStringLiteral("--auto")});
        QByteArray output;
        ASSERT_TRUE(waitFor(
            [&] {
                output += measure.readAllStandardOutput();
                return output.contains("reading step 1 ");
            },
            15000))
            << output.toStdString();
        simulator.Send("go");
        ASSERT_TRUE(measure.waitForFinished(40000));
        ASSERT_EQ(measure.exitCode(), 0) << measure.readAllStandardError().toStdString();
    }

    const QJsonObject byWindow = evaluated(windowFile), byLine = evaluated(lineFile);
    for (const char* channel : {"X", "Y"}) {
        SCOPED_TRACE(channel);
        const QJsonObject w = byWindow["channels"][channel].toObject();
        const QJsonObject l = byLine["channels"][channel].toObject();
        ASSERT_FALSE(w.isEmpty());
        for (const char* key :
             {"active", "positions", "cycles", "bidirectional", "procedure", "nominal"})
            EXPECT_EQ(w[key], l[key]) << key;
        // The positive and negative readings of each position, up to the simulator's noise.
        for (const char* result : {"101", "102"}) {
            const QJsonArray a = w["results"][result].toArray(), b = l["results"][result].toArray();
            ASSERT_EQ(a.size(), 3);
            ASSERT_EQ(a.size(), b.size());
            for (int i = 0; i < a.size(); ++i)
                EXPECT_NEAR(a[i].toDouble(), b[i].toDouble(), 0.3) << result << " at " << i + 1;
        }
    }
}
} // namespace

int main(int argc, char** argv) {
    qputenv("KIV_UNATTENDED", "1");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

// The first start greets the operator without holding up the start; "Configurate meas.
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
    EXPECT_EQ(configureButton->text(), "Configurate meas. sensors");
    EXPECT_EQ(form->globalSettings()->ChannelCode(1), 21); // a new installation: manual input

    // The settings dialog opens over the greeting; the test closes it with Cancel.
    bool dialogSeen = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != welcome) {
            dialogSeen = true;
            dialog->close();
        }
    });
    configureButton->click();
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(form->globalSettings()->ChannelCode(1), 1); // X on the ELCOMAT's first channel
    EXPECT_EQ(form->globalSettings()->ChannelCode(2), 2);
    QApplication::processEvents();
    EXPECT_EQ(form->findChild<T_kiv_welcomeform*>(), nullptr);
    form.reset();

    configure();
    ASSERT_GT(application.startCount, 0);
    form = startWindow();
    EXPECT_EQ(form->findChild<T_kiv_welcomeform*>(), nullptr);
}
