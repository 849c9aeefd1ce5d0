#include "app/measurement/messwertstatusform.h"

#include "acquisition/elcomat.h"
#include "acquisition/measurementsession.h"
#include "acquisition/messsensor.h"
#include "acquisition/readingformat.h"
#include "acquisition/sensordaten.h"
#include "base/messageboxes.h"
#include "base/shellcommand.h"
#include "controls/numericedit.h"
#include "data/kivdaten.h"
#include "platform/fake/fakeservices.h"
#include "platform/qt/textcodec.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"
#include "support/runprogram.h"
#include "support/templatebuilder.h"
#include "support/testfolder.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using platform::qt::fromQString;
using Query = t_kiv_messung::QueryCode;

// Arc seconds in the six display units; the sexagesimal ones split the rounded magnitude.
TEST(FormatReading, SixUnits) {
    struct Case {
        double value;
        int unit, decimals;
        const char* shown;
    };
    const Case cases[] = {
        {12.345, DisplayUnit::ArcSeconds, 2, "12.35''"},
        {1.0, DisplayUnit::Microradian, 2, "4.85\xB5"},
        {-1000.0, DisplayUnit::Milliradian, 3, "-4.848m"},
        {5400.0, DisplayUnit::Degrees, 2, "1.50\xB0"},
        {3725.5, DisplayUnit::DegreesMinutesSeconds, 1, "1\xB0 2' 5.5''"},
        {-3630.0, DisplayUnit::DegreesMinutesSeconds, 1, "-1\xB0 0' 30.0''"},
        {0.0, DisplayUnit::DegreesMinutesSeconds, 0, "0\xB0 0' 0''"},
        {-30.04, DisplayUnit::MinutesSeconds, 1, "-0' 30.0''"},
        {75.0, DisplayUnit::MinutesSeconds, 1, "1' 15.0''"},
        // Rounded before the split: never "60.0" seconds.
        {119.96, DisplayUnit::MinutesSeconds, 1, "2' 0.0''"},
        {3599.99, DisplayUnit::DegreesMinutesSeconds, 1, "1\xB0 0' 0.0''"},
        // A unit the settings cannot hold is shown as arc seconds.
        {2.5, 9, 1, "2.5''"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatReading(c.value, c.unit, c.decimals), c.shown)
            << c.value << " in unit " << c.unit;
}

class EndLog : public ShellCommandReceiver {
public:
    int ShellCommand(const void*, int command, int argument, std::string*) override {
        if (command == scMeasurementEnded) ended.push_back(argument);
        return 0;
    }
    std::vector<int> ended;
};

// A new installation (manual input on X and Y) and the status window on the fake clock.
class StatusWindow : public ::testing::Test {
protected:
    StatusWindow() {
        platform::install(&fake);
        fake.fakeClock().set(100000);
        RegisterShellReceiver(&log);
        ResetSensorTables();
        settings.SetChannelCode(1, kManualInputCode);
        settings.SetChannelCode(2, kManualInputCode);
        settings.SetChannelCode(3, 0);
        process =
            std::make_unique<t_kiv_messung>(settings, StoreKind::IniFile, folder.File("kiv.INI"));
        process->AssignChannels();
        window = std::make_unique<T_kiv_messwertstatusform>(*process, settings);
    }
    ~StatusWindow() override {
        window.reset();
        process.reset();
        RegisterShellReceiver(nullptr);
        platform::install(nullptr);
    }

    void start(t_kivvorlage t) {
        t.name = "Ring";
        record.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &t);
        ASSERT_TRUE(process->Prepare(&record));
    }

    template <typename T = QWidget> T* child(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    std::string text(const char* name) { return fromQString(child<QLabel>(name)->text()); }
    bool shown(const char* name) { return child(name)->isVisibleTo(window.get()); }
    void click(const char* name) { child<QPushButton>(name)->click(); }
    void type(const char* field, double value) {
        child<T_FloatEdit>(field)->SetValue(value);
        emit child<T_FloatEdit>(field)->valueChanged();
    }
    // The minimum interval between two readings passes.
    void later() { fake.advance(1000); }

    platform::fake::FakeServices fake;
    EndLog log;
    TestFolder folder;
    t_elcglobalobject settings{folder.Path()};
    t_kivdaten record;
    std::unique_ptr<t_kiv_messung> process;
    std::unique_ptr<T_kiv_messwertstatusform> window;
};

// What the window shows follows the process: before, during and at the end of a measurement.
TEST_F(StatusWindow, RefreshesShowTheProcessState) {
    settings.SetFlag2(GlobalFlag2::StatusTables, true);
    window->Refresh(t_kivmessung_view::RefreshCode::Layout, 0);
    // No measurement: the readings, the set-up buttons, no process part.
    EXPECT_TRUE(shown("XPanel"));
    EXPECT_TRUE(shown("YPanel"));
    EXPECT_FALSE(shown("ZPanel"));
    EXPECT_TRUE(shown("MVSetup"));
    EXPECT_TRUE(shown("MVCancel"));
    EXPECT_FALSE(shown("MVButtons"));
    EXPECT_FALSE(shown("MVProgPanel"));
    EXPECT_FALSE(shown("MVFlowCtrl"));
    EXPECT_FALSE(shown("MVLivePanel"));
    // A typed-reading field starts at 0, which counts at once; it has no zero reference.
    EXPECT_EQ(text("MWX"), "0.0''");
    EXPECT_FALSE(shown("XReferenz"));

    start(TemplateBuilder::PitchCircle(3, 2).Step(30).LogX().LogY());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(shown("MVSetup"));
    EXPECT_TRUE(shown("MVButtons"));
    EXPECT_EQ(text("MVTemplate"), "Ring");
    EXPECT_EQ(text("MVLine"), "1/2");
    EXPECT_EQ(text("MVPos"), "1/3");
    EXPECT_EQ(text("MVPosition"), "0.0\xB0");
    EXPECT_EQ(child<QLabel>("MVDir")->text(), QString(QChar(0x2192))); // forward
    EXPECT_FALSE(child<QPushButton>("MVButton3")->isEnabled());        // F8 only when complete
    EXPECT_FALSE(child<QPushButton>("MVPrev")->isEnabled());
    auto* live = child<QTabWidget>("MVLivePanel");
    ASSERT_EQ(live->count(), 3);
    EXPECT_EQ(fromQString(live->tabText(0)), "Table X");
    EXPECT_EQ(fromQString(live->tabText(2)), "Graphics");

    for (int step = 1; step <= 12; ++step) {
        later();
        type("XManuell", step * 0.5);
        type("YManuell", -step);
        click("MVButton1");
        ASSERT_EQ(process->Step(), step == 12 ? 12 : step + 1) << step;
        if (step == 4) {
            // Cycle 1 backwards: the second position, arrow to the left, 4 of 12 done.
            settings.SetFlag(GlobalFlag::ShowPositionUnit, false);
            window->Refresh(t_kivmessung_view::RefreshCode::State, 0);
            window->ShowPending(); // as the window does within a tenth of a second
            EXPECT_EQ(text("MVPosition"), "30.0");
            EXPECT_EQ(child<QLabel>("MVDir")->text(), QString(QChar(0x2190)));
            EXPECT_EQ(child<QProgressBar>("MVProgress1")->value(), 4);
        }
    }
    // Complete: the end is announced, F8 enabled, no further reading by F5.
    EXPECT_EQ(text("MVPosition"), "End > F8");
    EXPECT_TRUE(child<QLabel>("MVDir")->text().isEmpty());
    EXPECT_EQ(child<QProgressBar>("MVProgress1")->value(), 12);
    EXPECT_TRUE(child<QPushButton>("MVButton3")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("MVButton1")->isEnabled());
    // The live table holds every reading: row 0 the header, then the cycles.
    auto* table = child<QTableWidget>("MVTableX");
    ASSERT_GE(table->rowCount(), 5);
    EXPECT_EQ(table->columnCount(), 4);
    EXPECT_EQ(fromQString(table->item(1, 1)->text()), "0.5");
    // A page not shown catches up when it is shown.
    live->setCurrentIndex(1);
    auto* tableY = child<QTableWidget>("MVTableY");
    ASSERT_GE(tableY->rowCount(), 5);
    EXPECT_EQ(fromQString(tableY->item(1, 1)->text()), "-1.0");
    click("MVButton3");
    EXPECT_EQ(log.ended, std::vector<int>{t_kiv_messung::FinishCode::Completed});
}

// The operator's widening of the window and the grid columns stay in the settings.
TEST_F(StatusWindow, SizeAndColumnWidthsStayInTheSettings) {
    settings.SetFlag2(GlobalFlag2::StatusTables, true);
    settings.tableColumnWidths = {150, 45};
    settings.statusWindowWidths[0] = 50;
    window.reset();
    window = std::make_unique<T_kiv_messwertstatusform>(*process, settings);
    EXPECT_EQ(window->width(), window->minimumSizeHint().width() + 50);
    start(TemplateBuilder::PitchCircle(3, 1).Step(30).LogX().Unidirectional());
    auto* table = child<QTableWidget>("MVTableX");
    EXPECT_EQ(table->columnWidth(0), 150);
    EXPECT_EQ(table->columnWidth(2), 45);
    // The first column's two-line caption is read in full: its row is high enough.
    const QFontMetrics bold(table->item(0, 0)->font());
    EXPECT_GE(table->rowHeight(0), 2 * bold.height());
    EXPECT_GE(table->columnWidth(0), bold.horizontalAdvance(QStringLiteral("Characteristic")));
    table->setColumnWidth(1, 70);
    for (int step = 1; step <= 3; ++step) {
        later();
        click("MVButton1");
    }
    click("MVButton3");
    ASSERT_EQ(log.ended, std::vector<int>{t_kiv_messung::FinishCode::Completed});
    EXPECT_EQ(table->columnWidth(1), 70);
    EXPECT_EQ(settings.tableColumnWidths[1], 70);
}

// The tables of the readings appear when the measurement starts and the window grows
// downwards by them: a window near the bottom of the screen moves up and stays whole on it.
TEST_F(StatusWindow, GrowsWithinTheScreen) {
    settings.SetFlag2(GlobalFlag2::StatusTables, true);
    window->show();
    const QRect screen = window->screen()->availableGeometry();
    window->move(screen.left() + 10, screen.bottom() - window->height() - 10);
    const int before = window->height();
    start(TemplateBuilder::PitchCircle(3, 1).Step(30).LogX().Unidirectional());
    ASSERT_TRUE(shown("MVTableX"));
    EXPECT_GT(window->height(), before);
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().bottom() << " below " << screen.bottom();
}

// With large letters (a large scale, a small screen) the window with the tables at their usual
// height would not fit on the screen: the tables give way, and the window stays whole on it.
TEST_F(StatusWindow, TablesGiveWayOnASmallScreen) {
    settings.SetFlag2(GlobalFlag2::StatusTables, true);
    const QFont normal = window->font();
    QFont large = normal;
    large.setPointSizeF(large.pointSizeF() * 2.6);
    window->setFont(large);
    child<QTabWidget>("MVLivePanel")->setFont(normal);
    window->show();
    start(TemplateBuilder::PitchCircle(3, 1).Step(30).LogX().Unidirectional());
    ASSERT_TRUE(shown("MVTableX"));
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().bottom() << " below " << screen.bottom();
    // still the tabs and a row of the tables
    EXPECT_GE(child<QTabWidget>("MVLivePanel")->height(),
              2 * child<QTableWidget>("MVTableX")->fontMetrics().height());
}

// The step buttons' long captions keep room on either side, at least a letter and a half in
// all (the style gave them little more than a pixel or four either side, and at a fractional
// scale their last letter touched the frame).
TEST_F(StatusWindow, StepButtonCaptionsHaveRoom) {
    start(TemplateBuilder::PitchCircle(3, 1).Step(30).LogX().Unidirectional());
    window->show();
    for (const char* name : {"MVPrev", "MVNext"}) {
        const QPushButton* button = child<QPushButton>(name);
        const QFontMetrics metrics = button->fontMetrics();
        EXPECT_GE(button->width() - metrics.horizontalAdvance(button->text()),
                  3 * metrics.averageCharWidth())
            << name;
    }
}

// The window opens with the focus where the operator types a reading, or on itself: never in
// a field that holds a setting ("Max. noise" of a device channel), where a digit typed by
// mistake would change it.
TEST_F(StatusWindow, OpensWithTheFocusOutOfTheSettingFields) {
    struct Case {
        const char* what;
        int x, y;            // channel codes
        const char* focused; // the field, or nullptr for the window itself
    };
    const Case cases[] = {
        {"both typed in", kManualInputCode, kManualInputCode, "XManuell"},
        {"X on the ELCOMAT, Y typed in", 1, kManualInputCode, "YManuell"},
        {"both on the ELCOMAT", 1, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        settings.SetSensorEntry(1, kElcomatSensor, true, 1);
        settings.SetChannelCode(1, c.x);
        settings.SetChannelCode(2, c.y);
        process->AssignChannels();
        window = std::make_unique<T_kiv_messwertstatusform>(*process, settings);
        window->Refresh(t_kivmessung_view::RefreshCode::Layout, 0);
        ASSERT_TRUE(shown("XPanel"));
        window->show();
        QWidget* focus = window->focusWidget();
        EXPECT_EQ(focus, c.focused ? child(c.focused) : window.get());
        window->hide();
    }
}

// Channel states as the reading panel shows them: the text and the lamp (0 red, 1 yellow,
// 2 green).
TEST_F(StatusWindow, ReadingPanelShowsValueAndStability) {
    settings.displayUnits[1] = DisplayUnit::MinutesSeconds;
    window->Refresh(t_kivmessung_view::RefreshCode::Layout, 0);
    t_sensordaten& y = *process->DataChannel(2);
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* shown;
        int lamp;
    };
    const Case cases[] = {
        {"typed value", [&] { process->EnterValue(2, -30.04); }, "-0' 30.0''", 2},
        {"invalid reading", [&] { y.Put(true, 0); }, "*****", 0},
        {"no reading", [&] { y.Clear(t_sensordaten::ClearMode::Empty); }, "-----", 0},
        {"value again", [&] { process->EnterValue(2, 75); }, "1' 15.0''", 2},
    };
    for (const Case& c : cases) {
        c.change();
        window->Refresh(t_kivmessung_view::RefreshCode::Readings, 0);
        window->ShowPending();
        EXPECT_EQ(text("MWY"), c.shown) << c.what;
        EXPECT_EQ(child<t_statuslamp>("YLight")->Lit(), c.lamp) << c.what;
    }
}

// The flow-control display: its lamps, the total-time bar, the waiting text, and the blinking
// of the lamps that blink, on the program's clock.
TEST_F(StatusWindow, FlowControlLampsAndBlinking) {
    settings.SetFlag2(GlobalFlag2::FlowControlOn, true);
    start(TemplateBuilder::PitchCircle(3, 1).Step(30).LogX());
    EXPECT_TRUE(shown("MVFlowCtrl"));
    window->ShowFlow(0, 1, 2, 1, 0, 0.5);
    EXPECT_EQ(child<QProgressBar>("MVFlowTotal")->value(), 50);
    EXPECT_FALSE(shown("MVAutoFlow"));
    EXPECT_EQ(child<t_statuslamp>("MVFlowFS")->Lit(), 0); // inside the error bound
    EXPECT_EQ(child<t_statuslamp>("MVFlowSS")->Lit(), 1); // not yet settled
    EXPECT_EQ(child<t_statuslamp>("MVFlowMessung")->Lit(), -1);
    auto* sojourn = child<t_statuslamp>("MVFlowVerweil");
    std::vector<bool> glow;
    for (int t : {100, 100, 100, 50, 150}) {
        fake.advance(static_cast<std::uint32_t>(t));
        window->ShowFlow(0, 1, 2, 1, 0, 0.5);
        glow.push_back(sojourn->Glowing());
    }
    // Changes at most every 0.2 s: at +0.2 s, +0.4 s (+0.35 s is too early).
    EXPECT_EQ(glow, (std::vector<bool>{true, false, false, false, true}));
    window->ShowFlow(1, 2, 0, 0, 0, 0.0);
    EXPECT_TRUE(shown("MVAutoFlow"));
    EXPECT_EQ(text("MVAutoFlow"), " Waiting for signal interruption...");
    EXPECT_EQ(child<t_statuslamp>("MVFlowFS")->Lit(), 1); // outside
    EXPECT_EQ(sojourn->Lit(), -1);
}

// Every button reaches the process as its key.
TEST_F(StatusWindow, ButtonsAreTheKeys) {
    bool editorAsked = false;
    window->settingsEditor = [&] {
        editorAsked = true;
        return false;
    };
    start(TemplateBuilder::PitchCircle(3, 1).Step(30).LogX());
    later();
    click("MVButton1"); // F5 takes the reading
    EXPECT_EQ(process->Step(), 2);
    click("MVPrev");
    EXPECT_EQ(process->Step(), 1);
    click("MVNext");
    EXPECT_EQ(process->Step(), 2);
    click("MVButton4"); // F9
    EXPECT_TRUE(editorAsked);
    click("MVButton2"); // F6: automatic with waiting times
    EXPECT_EQ(process->AutoState(), t_kiv_messung::AutoMode::WaitingTimes);
    EXPECT_TRUE(shown("MVAutoPanel"));
    EXPECT_FALSE(child<QPushButton>("MVButton2")->isEnabled());
    click("MVButton5"); // Escape ends the automatic, the measurement goes on
    EXPECT_EQ(process->AutoState(), t_kiv_messung::AutoMode::Off);
    EXPECT_TRUE(process->Query(Query::Running));
    fake.queueAnswer(mrYes);
    click("MVButton5"); // and then asks to cancel
    EXPECT_EQ(log.ended, std::vector<int>{t_kiv_messung::FinishCode::Cancelled});
}

// While a key's message box is open, the window and the instruments go on: refreshes arrive,
// further presses are ignored, and the remote trigger acknowledges a notice but never answers
// a question. Nothing is taken twice, nothing is lost. X is the ELCOMAT's first axis, without
// a reading until the test gives it one.
TEST_F(StatusWindow, PressesAndTriggersWhileABoxIsOpen) {
    settings.SetFlag(GlobalFlag::RemoteControl, true);
    settings.SetFlag(GlobalFlag::StableRequired, false);
    settings.SetFlag(GlobalFlag::ResetAtBegin, false); // the reading is stored as it comes
    settings.SetChannelCode(1, 1);
    process->AssignChannels();
    start(TemplateBuilder::PitchCircle(3, 1).Step(30).LogX());
    const auto taken = [&] { return record.Channel(0)->CycleColumn(1, 0)[0].IsValid(); };
    auto trigger = [&] { process->OnSensorData(*process->Elcomat(), t_messsensor::RemoteTrigger); };

    // The cancel question: presses and the sensors' refreshes underneath change nothing, the
    // trigger leaves the question to the operator, who says No.
    later();
    fake.whileShown = [&](const platform::MessageBoxRequest&) {
        click("MVButton1");
        click("MVNext");
        fake.advance(1000); // the sensors tick and refresh the window
        trigger();
    };
    fake.queueAnswer(mrNo);
    click("MVButton5");
    EXPECT_EQ(fake.shownBoxes().back().number, t_kiv_messung::kCancelQuestion);
    EXPECT_EQ(fake.confirmedBoxes(), 0);
    EXPECT_TRUE(process->Query(Query::Running));
    EXPECT_EQ(process->Step(), 1);
    EXPECT_EQ(text("MVPos"), "1/3");

    // A notice (no value to take): the trigger acknowledges it and takes nothing under it.
    fake.whileShown = [&](const platform::MessageBoxRequest&) { trigger(); };
    later();
    click("MVButton1");
    EXPECT_EQ(fake.shownBoxes().back().number, t_kiv_messung::kMissingValueMessage);
    EXPECT_EQ(fake.confirmedBoxes(), 1);
    EXPECT_EQ(process->Step(), 1);
    EXPECT_FALSE(taken());

    // Afterwards the keys work as before, and the one reading is where it belongs.
    fake.whileShown = nullptr;
    process->DataChannel(1)->Put(false, 2.5);
    later();
    click("MVButton1");
    EXPECT_EQ(process->Step(), 2);
    ASSERT_TRUE(taken());
    EXPECT_DOUBLE_EQ(record.Channel(0)->CycleColumn(1, 0)[0].Value(), 2.5);
    EXPECT_FALSE(record.Channel(0)->CycleColumn(1, 0)[1].IsValid());
}

// Closing the window during a measurement is Escape: it asks, and No keeps the measurement
// and the window; without a measurement it just closes.
TEST_F(StatusWindow, ClosingDuringAMeasurementAsks) {
    start(TemplateBuilder::PitchCircle(3, 1).Step(30).LogX());
    later();
    click("MVButton1");
    fake.queueAnswer(mrNo);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(process->Query(Query::Running));
    EXPECT_EQ(fake.shownBoxes().back().number, t_kiv_messung::kCancelQuestion);
    EXPECT_TRUE(record.Channel(0)->CycleColumn(1, 0)[0].IsValid());
    fake.queueAnswer(mrYes);
    window->close();
    EXPECT_EQ(log.ended, std::vector<int>{t_kiv_messung::FinishCode::Cancelled});
    process->End(t_kiv_messung::FinishCode::Cancelled);
    EXPECT_FALSE(window->isVisible());
}

// The operator's steps: typed X and Y, F5, a step back and taken again, F8.
struct KeyedStep {
    const char* key; // "F5", "PGUP", "F8"
    double x = 0, y = 0;
};
const std::vector<KeyedStep>& keyedSteps() {
    static const std::vector<KeyedStep> steps = [] {
        std::vector<KeyedStep> s;
        for (int i = 1; i <= 12; ++i) {
            // One decimal, as the fields show them.
            s.push_back({"F5", 0.5 * i, 1.0 - 1.5 * i});
            if (i == 5) {
                s.push_back({"PGUP"});
                s.push_back({"F5", -7.5, 3.5});
            }
        }
        s.push_back({"F8"});
        return s;
    }();
    return steps;
}

std::string evaluated(const std::string& file) {
    const ProgramOutput run = RunProgram("\"" KIV_PROGRAM "\" evaluate --json " + file);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The file name differs; everything measured must not.
    return std::regex_replace(run.out, std::regex("\"file\": \"[^\"]*\""), "");
}

// The same keys through the window's buttons and through `kiv measure --keys` leave the same
// measurement.
TEST_F(StatusWindow, KeyedMeasurementEqualsTheCommandLine) {
    std::ofstream(folder.File("kiv.MVL"), std::ios::binary)
        << "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\n"
           "Item0_1=_'Ring';''_\r\nItem0_2=0;1;3;0;0;30;2;0;0;0;3;0;0\r\n"
           "Item0_3=__\r\nItem0_4=__\r\nItem0_5=0;30;60;0;0;0;0;0;0\r\n";
    // Both read this configuration; a short minimum interval keeps the command line quick.
    std::ofstream(folder.File("kiv.INI"), std::ios::binary)
        << "[Main\\Messablauf]\r\nMesskanaele=21,21,0\r\nMessung-Startzeit=0.1\r\n";
    settings.LoadWithEvents(StoreKind::IniFile, folder.File("kiv.INI"), 0);
    process->AssignChannels();
    std::string keys;
    for (const KeyedStep& s : keyedSteps()) {
        if (std::string(s.key) == "F5")
            keys += "X " + std::to_string(s.x) + "\nY " + std::to_string(s.y) + "\n";
        keys += std::string(s.key) + "\n";
    }
    std::ofstream(folder.File("keys.txt"), std::ios::binary) << keys;
    const ProgramOutput cli = RunProgram("\"" KIV_PROGRAM "\" measure --home " + folder.Path() +
                                         " --template Ring --name Sample --keys --out " +
                                         folder.File("cli.ASC") + " < " + folder.File("keys.txt"));
    ASSERT_EQ(cli.exitCode, 0) << cli.out << cli.err;

    t_kivvorlagenliste templates(folder.File("kiv.MVL"));
    templates.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    const auto* chosen = dynamic_cast<const t_kivvorlage*>(templates.FindByName("Ring"));
    ASSERT_NE(chosen, nullptr);
    MeasurementSession session(*process, record, folder.File("window.JRN"));
    MeasurementSession::Start startData;
    startData.templateName = "Ring";
    startData.name = "Sample";
    session.PrepareNew(*chosen, startData);
    ASSERT_TRUE(process->Prepare(&record));
    ASSERT_EQ(session.Open(), MeasurementSession::Opened::Ok);
    for (const KeyedStep& s : keyedSteps()) {
        later();
        const std::string key = s.key;
        if (key == "F5") {
            type("XManuell", s.x);
            type("YManuell", s.y);
            click("MVButton1");
        } else if (key == "PGUP") {
            click("MVPrev");
        } else {
            click("MVButton3");
        }
    }
    ASSERT_EQ(log.ended, std::vector<int>{t_kiv_messung::FinishCode::Completed});
    ASSERT_TRUE(session.Save(folder.File("window.ASC")));
    process->End(0);
    EXPECT_EQ(evaluated(folder.File("window.ASC")), evaluated(folder.File("cli.ASC")));
}

} // namespace
