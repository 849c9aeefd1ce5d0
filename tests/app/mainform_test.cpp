#include "acquisition/kivmessung.h"
#include "app/kivmainform.h"
#include "app/startupconfiguration.h"
#include "base/programfile.h"
#include "base/runtimeoptions.h"
#include "base/shellcommand.h"
#include "platform/qt/qtservices.h"
#include "platform/serialport.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The program's services with message boxes that are recorded and answered with Ok.
class RecordingServices : public platform::qt::QtServices, private platform::MessageBoxPresenter {
public:
    platform::MessageBoxPresenter& messageBoxes() override { return *this; }
    std::vector<std::string> texts;

private:
    int show(const platform::MessageBoxRequest& request) override {
        texts.push_back(request.text);
        return 1;
    }
};

class MainForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        SetProgramLocation(home.path().toStdString(), "kiv");
        platform::install(&services);
    }
    void TearDown() override { platform::install(nullptr); }

    std::string ini() const { return ProgramFile("INI"); }

    void configure(const ProgramArguments& cl = {}) { configuration.Apply(cl, application); }

    std::unique_ptr<T_kiv_mainform> startWindow() {
        auto form = std::make_unique<T_kiv_mainform>(application, ProgramArguments{});
        form->setStatusPumpMs(0);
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

TEST_F(MainForm, WindowPositionSurvivesARestart) {
    configure();
    {
        auto form = startWindow();
        form->setGeometry(100, 120, 700, 500);
        EXPECT_TRUE(form->close());
        EXPECT_EQ(status(*form), "Status:   Program will be closed... ");
    }
    const std::string saved = readFile(ini());
    EXPECT_NE(saved.find("[Windowposition]"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Window1=100,120,700,500"), std::string::npos) << saved;

    auto form = startWindow();
    EXPECT_EQ(form->geometry(), QRect(100, 120, 700, 500));
}

TEST_F(MainForm, ClosingTidiesTheConfiguration) {
    writeFile(ini(),
              "\r\n\r\n[Application]\r\nStartCount=3\r\n\r\n\r\nLogFile=0\r\n[Other]\r\nA=1\r\n");
    configure();
    auto form = startWindow();
    ASSERT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    const std::string tidy = readFile(ini());
    EXPECT_EQ(tidy.rfind("[Application]", 0), 0u) << tidy; // leading blank lines gone
    EXPECT_NE(tidy.find("StartCount=4\r\nLogFile=0\r\n\r\n[Other]"), std::string::npos) << tidy;
    EXPECT_EQ(tidy.find("\r\n\r\n\r\n"), std::string::npos) << tidy;
}

TEST_F(MainForm, ApplicationSwitchesAndInit) {
    writeFile(ini(),
              "[Application]\r\nStartCount=5\r\nDateCheck=0\r\nTimeCheck=7\r\nLogFile=1\r\n");
    configure();
    EXPECT_EQ(application.startCount, 5);
    EXPECT_FALSE(Runtime().dateCheck);
    EXPECT_TRUE(Runtime().timeCheck); // 7 is clamped to 1
    EXPECT_NE(readFile(ini()).find("StartCount=6"), std::string::npos);
    EXPECT_NE(configuration.log(), nullptr);

    // "/INIT" deletes the configuration before it is read: every switch is at its default.
    t_startupconfiguration fresh;
    ProgramArguments init;
    init.init = true;
    fresh.Apply(init, application);
    EXPECT_EQ(application.startCount, 0);
    EXPECT_TRUE(Runtime().dateCheck);
    EXPECT_EQ(fresh.log(), nullptr);
    const std::string after = readFile(ini());
    EXPECT_NE(after.find("StartCount=1"), std::string::npos) << after;
    EXPECT_EQ(after.find("DateCheck"), std::string::npos) << after;
    // Serial ports named in the configuration.
    writeFile(ini(), "[Hardware\\Ports]\r\nCOM3=/dev/pts/42\r\n");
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
    EXPECT_NE(readFile(ini()).find("MY.PVL"), std::string::npos);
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
    EXPECT_NE(readFile(ProgramFile("POL")).find("[Polygons]\r\nCount=0"), std::string::npos);
    EXPECT_NE(readFile(ProgramFile("MVL")).find("[Messvorlagen]\r\nCount=0"), std::string::npos);
}

TEST_F(MainForm, TemplatesAreLinkedToTheirPolygons) {
    writeFile(ProgramFile("POL"),
              "[Polygons]\r\nCount=1\r\nSelect=0\r\nItem0_1=_'P8';''_\r\n"
              "Item0_2=0;8;0;0;0;0;0\r\nItem0_3=1;2;3;4;5;6;7;8;0;0;0;0;0;0;0;0\r\n");
    writeFile(ProgramFile("MVL"),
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

} // namespace

int main(int argc, char** argv) {
    qputenv("KIV_UNATTENDED", "1");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
