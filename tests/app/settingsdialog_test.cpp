#include "acquisition/kivmessung.h"
#include "acquisition/kivmw.h"
#include "app/settings/displaydialog.h"
#include "app/settings/mspezdialog.h"
#include "app/settings/parameterdialog.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/shellcommand.h"
#include "charts/messgraph.h"
#include "controls/numericedit.h"
#include "data/kivdaten.h"
#include "platform/fake/fakeservices.h"
#include "platform/serialport.h"
#include "records/printparam.h"
#include "records/protokollzusatz.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"
#include "support/runprogram.h"
#include "support/testfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Dialog = T_kiv_parameterdialog;

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override { platform::install(&fake); }
    void TearDown() override { platform::install(nullptr); }

    std::unique_ptr<t_elcglobalobject> loadSettings() {
        auto settings = NewGlobalSettings(folder.Path() + "/");
        settings->LoadWithEvents(0, folder.File("kiv.INI"), 0);
        return settings;
    }
    void saveSettings(t_elcglobalobject& settings) {
        settings.SaveWithEvents(0, folder.File("kiv.INI"), 0);
    }

    template <typename T> T* child(QWidget& dialog, const char* name) {
        T* found = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    platform::fake::FakeServices fake;
    TestFolder folder;
};

// Each parameter set breaks one rule of the flow control; the dialog names it and puts the
// focus on the field to correct. Nothing of the page is stored.
TEST_F(SettingsDialog, FlowControlChecksNameTheRuleAndFocusTheField) {
    struct Case {
        const char* what;
        std::array<double, t_kivmw::BlockSize>
            values; // min, max, deadlock, total, wait, bound, deadlock s, interval, interruption
        int message;
        Dialog::FlowField focus;
    };
    const Case cases[] = {
        {"equal bounds", {5, 5, 1, 30, 2, 20, 3, 1}, 448, Dialog::BoundMax},
        {"deadlock wider than the bound", {-2, 2, 5, 30, 2, 20, 3, 1}, 449, Dialog::DeadlockBound},
        {"interval as long as the settling", {-10, 10, 4, 30, 2, 20, 3, 3}, 451, Dialog::Interval},
        {"settling longer than the bound time",
         {-10, 10, 4, 30, 2, 2, 3, 1},
         452,
         Dialog::DeadlockSojourn},
        {"total time too short", {-10, 10, 4, 20, 2, 20, 3, 1}, 454, Dialog::TotalTime},
    };
    auto settings = loadSettings();
    const auto before = settings->measurementParameters;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog dialog(*settings);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(dialog.SetActivePage(Dialog::FlowControlPage));
        for (int f = 0; f < Dialog::FlowFieldCount; ++f)
            dialog.flowField(static_cast<Dialog::FlowField>(f))->SetValue(c.values[f]);
        const size_t shown = fake.shownBoxes().size();
        dialog.acceptButton()->click();
        ASSERT_EQ(fake.shownBoxes().size(), shown + 1);
        EXPECT_EQ(fake.shownBoxes().back().text, LoadText(c.message));
        EXPECT_EQ(QApplication::focusWidget(), dialog.flowField(c.focus));
        EXPECT_EQ(settings->measurementParameters, before);
        // "Ok" refuses as well: the dialog stays open.
        dialog.button(Dialog::ResultOk)->click();
        EXPECT_TRUE(dialog.isVisible());
    }
}

// What the dialog stores is kept in the INI file under the keys the core reads, and the
// measurement process made from that file runs with it.
TEST_F(SettingsDialog, StoredPagesReachTheFileAndTheMeasurement) {
    t_printparam layout = PrintLayout();
    {
        auto settings = loadSettings();
        Dialog dialog(*settings, nullptr, &layout);
        dialog.show();
        ASSERT_TRUE(dialog.SetActivePage(Dialog::FlowControlPage));
        child<QCheckBox>(dialog, "FlowControlOn")->setChecked(true);
        child<QCheckBox>(dialog, "FullyAutomatic")->setChecked(true);
        const double values[] = {-8, 12, 3, 40, 1.5, 25, 4, 0.5, 0.3};
        for (int f = 0; f < Dialog::FlowFieldCount; ++f)
            dialog.flowField(static_cast<Dialog::FlowField>(f))->SetValue(values[f]);
        child<QCheckBox>(dialog, "IgnoreTimeouts")->setChecked(true);
        ASSERT_TRUE(dialog.SetActivePage(Dialog::SignalPage));
        child<QComboBox>(dialog, "SignalEvent")->setCurrentIndex(1);
        child<QComboBox>(dialog, "SignalMode")->setCurrentIndex(1);
        child<T_LongEdit>(dialog, "Frequency1")->SetValue(1200);
        child<T_LongEdit>(dialog, "Length1")->SetValue(500);
        child<T_LongEdit>(dialog, "Intervals")->SetValue(2);
        child<QPushButton>(dialog, "SignalTest")->click();
        ASSERT_TRUE(dialog.SetActivePage(Dialog::FolderPage));
        child<QLineEdit>(dialog, "RecordTemplateFolder")
            ->setText(QString::fromStdString(folder.Path()));
        ASSERT_TRUE(dialog.SetActivePage(Dialog::ReportPage));
        child<QCheckBox>(dialog, "DecimalComma")->setChecked(true);
        child<T_FloatEdit>(dialog, "MarginLeft")->SetValue(25);
        child<T_FloatEdit>(dialog, "MarginBottom")->SetValue(12.5);
        child<QRadioButton>(dialog, "Landscape")->setChecked(true);
        ASSERT_TRUE(dialog.SetActivePage(Dialog::LayoutPage));
        child<QRadioButton>(dialog, "BackgroundGray")->setChecked(true);
        ASSERT_TRUE(dialog.SetActivePage(Dialog::ServicePage));
        child<QCheckBox>(dialog, "MayEditRecord")->setChecked(true);
        ASSERT_TRUE(dialog.SetActivePage(Dialog::ProcessPage));
        child<QCheckBox>(dialog, "InvertY")->setChecked(true);
        child<T_FloatEdit>(dialog, "WaitNext")->SetValue(7);
        child<T_FloatEdit>(dialog, "MinimumGap")->SetValue(2.5);
        child<QCheckBox>(dialog, "Backward")->setChecked(true);
        dialog.button(Dialog::ResultOk)->click();
        EXPECT_FALSE(dialog.isVisible());
        saveSettings(*settings);
    }
    EXPECT_TRUE(fake.shownBoxes().empty());
    // "Signal - test" played the signal being edited: two tones with a pause between.
    ASSERT_EQ(fake.playedTones().size(), 2u);
    EXPECT_EQ(fake.playedTones()[0].frequencyHz, 1200);
    EXPECT_EQ(fake.playedTones()[0].durationMs, 500);
    const std::string ini = ReadBytes(folder.File("kiv.INI"));
    EXPECT_NE(ini.find("Messung-Automatik=-8,12,3,-40,1.5,25,4,0.5,0.3"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Protokoll-Dezimalzeichen=,"), std::string::npos) << ini;

    auto settings = loadSettings();
    EXPECT_TRUE(settings->Flag2(t_kiv_messung::FlowControlOn));
    EXPECT_TRUE(settings->Flag2(t_kiv_messung::FullyAutomatic));
    EXPECT_FALSE(settings->Flag2(t_kiv_messung::StartAfterInterrupt));
    EXPECT_TRUE(settings->Flag2(19));
    EXPECT_EQ(settings->recordDecimalChar, ',');
    EXPECT_EQ(settings->applicationLayout[9], 1);
    EXPECT_EQ(settings->channelInversion[1], 1);
    EXPECT_DOUBLE_EQ(settings->waitingTimes[1].Value(), 7);
    EXPECT_DOUBLE_EQ(settings->minimumInterval.Value(), 2.5);
    EXPECT_EQ(settings->measuringDirection[0], 0);        // backward
    EXPECT_EQ(settings->acousticSignals[0], t_mysound{}); // the other event is untouched
    EXPECT_EQ(settings->acousticSignals[1].mode, 1);
    EXPECT_EQ(settings->acousticSignals[1].frequency1, 1200);
    EXPECT_EQ(settings->acousticSignals[1].length1, 500);
    EXPECT_EQ(settings->acousticSignals[1].intervals, 2);
    EXPECT_EQ(settings->recordTemplateFolder.Text(), folder.Path());
    EXPECT_DOUBLE_EQ(layout.left, 25);
    EXPECT_DOUBLE_EQ(layout.bottom, 12.5);
    EXPECT_EQ(layout.orientation, t_printparam::Landscape);

    t_kiv_messung measurement(*settings, 10, folder.File("kiv.INI"));
    const t_kivmw::Block block = measurement.FlowControl().Export();
    EXPECT_EQ(block, (t_kivmw::Block{-8, 12, 3, -40, 1.5, 25, 4, 0.5, 0.3}));

    // Opening again shows the page last shown, and the total time positive with "Ignore
    // timeouts" ticked.
    Dialog dialog(*settings);
    dialog.show();
    EXPECT_EQ(dialog.ActivePage(), Dialog::ProcessPage);
    dialog.SetActivePage(Dialog::LayoutPage);
    dialog.button(Dialog::ResultCancel)->click();
    Dialog again(*settings);
    again.show();
    EXPECT_EQ(again.ActivePage(), Dialog::LayoutPage);
    EXPECT_DOUBLE_EQ(dialog.flowField(Dialog::TotalTime)->GetValue(), 40);
    EXPECT_TRUE(child<QCheckBox>(dialog, "IgnoreTimeouts")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(dialog, "BackgroundGray")->isChecked());
}

// The data channels the measurement could not work with are refused with their message;
// a usable assignment reaches the settings file.
TEST_F(SettingsDialog, SensorPageRefusesChannelsTheMeasurementCannotUse) {
    // COM 7 is an adapter named in the configuration; COM 8 names nothing that exists.
    WriteBytes(folder.File("ttyADAPTER"), "");
    platform::SetComPortResolver([this](int com) {
        return com == 7 ? folder.File("ttyADAPTER") : com == 8 ? folder.File("gone") : "";
    });
    struct Case {
        const char* what;
        int x, y; // list rows: 0 not used, 1 and 2 the sensor's channels, 3 manual, 4 clipboard
        int message;
    };
    const Case cases[] = {
        {"nothing in use", 0, 0, 154},
        {"one sensor channel twice", 1, 1, 155},
        {"X from the sensor, Y typed in", 1, 3, 0},
    };
    auto settings = loadSettings();
    settings->SetChannelCode(3, 0); // Z, which this dialog does not show, not used either
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog dialog(*settings);
        dialog.show();
        ASSERT_TRUE(dialog.SetActivePage(Dialog::SensorPage));
        auto* port = child<QComboBox>(dialog, "SensorPort");
        ASSERT_EQ(port->findData(8), -1);
        port->setCurrentIndex(port->findData(7));
        ASSERT_GT(port->currentIndex(), 0);
        child<QComboBox>(dialog, "ChannelX")->setCurrentIndex(c.x);
        child<QComboBox>(dialog, "ChannelY")->setCurrentIndex(c.y);
        const size_t shown = fake.shownBoxes().size();
        dialog.acceptButton()->click();
        if (c.message == 0) {
            EXPECT_EQ(fake.shownBoxes().size(), shown);
        } else {
            ASSERT_EQ(fake.shownBoxes().size(), shown + 1);
            EXPECT_EQ(fake.shownBoxes().back().text, LoadText(c.message));
            EXPECT_NE(settings->ChannelCode(2), 0); // the page stored nothing
        }
    }
    platform::SetComPortResolver({});
    saveSettings(*settings);
    auto reread = loadSettings();
    EXPECT_EQ(reread->ChannelCode(1), 1);
    EXPECT_EQ(reread->ChannelCode(2), kManualInputCode);
    EXPECT_EQ(reread->SensorEntry(1).port, 7);
    EXPECT_GT(reread->SensorEntry(1).sensor, 0);
}

// The whole way: the operator ticks a setting, kiv saves its settings, and the next
// `kiv measure` in that folder works with it.
TEST_F(SettingsDialog, ASettingMadeHereIsWhatTheNextMeasurementUses) {
    {
        auto settings = loadSettings();
        Dialog dialog(*settings);
        dialog.show();
        child<QCheckBox>(dialog, "InvertX")->setChecked(true);
        dialog.button(Dialog::ResultOk)->click();
        saveSettings(*settings);
    }
    // One template of three positions, X only.
    WriteBytes(folder.File("kiv.MVL"),
               "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\n"
               "Item0_1=_'Three';''_\r\nItem0_2=0;1;3;0;0;30;1;0;0;0;5;0;0\r\n"
               "Item0_3=__\r\nItem0_4=__\r\nItem0_5=0;30;60;0;0;0;0;0;0\r\n");
    WriteBytes(folder.File("keys.txt"), "X 1.5\nF5\nX -2\nF5\nX 0.25\nF5\nF8\n");
    const ProgramOutput run = RunProgram("\"" KIV_PROGRAM "\" measure --home " + folder.Path() +
                                         " --template Three --out " + folder.File("M.ASC") +
                                         " --keys < " + folder.File("keys.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("position 1 direction + X -1.5 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("position 2 direction + X 2 "), std::string::npos) << run.out;
}

TEST_F(SettingsDialog, AfterFailedSensorsCancellingNeedsConfirmation) {
    auto settings = loadSettings();
    Dialog dialog(*settings);
    dialog.sensorsFailed = true;
    dialog.show();
    fake.queueAnswer(mrNo);
    dialog.button(Dialog::ResultCancel)->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(fake.shownBoxes().size(), 1u);
    EXPECT_EQ(fake.shownBoxes()[0].text, FormatText(158, ApplicationName()));
    fake.queueAnswer(mrYes);
    dialog.reject(); // Escape
    EXPECT_FALSE(dialog.isVisible());
}

// Cancel drops what the pages stored, however many were visited and changed: the settings
// and the page layout are as before, to the byte once written.
TEST_F(SettingsDialog, CancelAfterChangingEveryPageChangesNothing) {
    auto settings = loadSettings();
    t_printparam layout = PrintLayout();
    const t_printparam layoutBefore = layout;
    saveSettings(*settings);
    const std::string before = ReadBytes(folder.File("kiv.INI"));
    {
        Dialog dialog(*settings, nullptr, &layout);
        dialog.show();
        for (int page = 0; page < Dialog::PageCount; ++page) {
            SCOPED_TRACE(page);
            ASSERT_TRUE(dialog.SetActivePage(page));
            // Something changed on each page, stored when the page is left.
            for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
                if (box->isVisibleTo(&dialog) && box->isEnabled()) box->toggle();
        }
        child<T_FloatEdit>(dialog, "MarginLeft")->SetValue(30);
        ASSERT_TRUE(dialog.SetActivePage(Dialog::ProcessPage));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), Dialog::ResultCancel);
        EXPECT_FALSE(dialog.Applied());
    }
    saveSettings(*settings);
    EXPECT_EQ(ReadBytes(folder.File("kiv.INI")), before);
    EXPECT_DOUBLE_EQ(layout.left, layoutBefore.left);
}

// A value the settings hold outside the range of its field (an older configuration, a
// hand-edited file) is shown as it is and marked; leaving its page and even "Ok" keep it
// until the operator types another. The flow control's fields take the values the README
// and the demonstration use.
TEST_F(SettingsDialog, StoredValuesOutsideTheRangesAreShownMarkedAndKept) {
    auto settings = loadSettings();
    const t_kivmw::Block readme{-10, 10, 2, 6, 0.2, 4, 0.5, 0.2, 0.3};
    std::copy(readme.begin(), readme.end(), settings->measurementParameters.begin());
    settings->acousticSignals[0].mode = 1;
    settings->acousticSignals[0].intervals = 0; // the file allows 0, the field 1 … 10
    settings->clipboardDepth = 250;             // the field allows 1 … 100
    t_printparam layout = PrintLayout();
    layout.left = 250; // wider than the page
    Dialog dialog(*settings, nullptr, &layout);
    dialog.show();
    struct Field {
        int page;
        const char* name;
        const char* shown;
        bool marked;
    };
    const Field fields[] = {
        {Dialog::FlowControlPage, "DeadlockSojourn", "0.50", false},
        {Dialog::FlowControlPage, "DeadlockBound", "2.00", false},
        {Dialog::FlowControlPage, "WaitTime", "0.20", false},
        {Dialog::SignalPage, "Intervals", "0", true},
        {Dialog::SensorPage, "ClipboardAveragingCount", "250", true},
        {Dialog::ReportPage, "MarginLeft", "250.0", true},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(dialog.SetActivePage(f.page));
        auto* field = child<T_CountEdit>(dialog, f.name);
        EXPECT_EQ(field->text(), QString::fromLatin1(f.shown));
        EXPECT_EQ(field->OutOfRangeShown(), f.marked);
        EXPECT_EQ(field->toolTip().contains(QStringLiteral("outside the range")), f.marked);
    }
    ASSERT_TRUE(dialog.SetActivePage(Dialog::ProcessPage));
    dialog.button(Dialog::ResultOk)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(fake.shownBoxes().empty());
    t_kivmw::Block after{};
    std::copy_n(settings->measurementParameters.begin(), after.size(), after.begin());
    EXPECT_EQ(after, readme);
    EXPECT_EQ(settings->acousticSignals[0].intervals, 0);
    EXPECT_EQ(settings->clipboardDepth, 250);
    EXPECT_DOUBLE_EQ(layout.left, 250);

    // A value typed over a marked one is checked against the range as usual.
    Dialog again(*settings, nullptr, &layout);
    again.show();
    ASSERT_TRUE(again.SetActivePage(Dialog::SensorPage));
    auto* depth = child<T_LongEdit>(again, "ClipboardAveragingCount");
    depth->setText(QStringLiteral("300"));
    EXPECT_FALSE(again.SetActivePage(Dialog::ProcessPage));
    ASSERT_EQ(fake.shownBoxes().size(), 1u);
    EXPECT_EQ(fake.shownBoxes()[0].text.rfind(LoadText(7490), 0), 0u) << fake.shownBoxes()[0].text;
}

// How long a fully automatic run waits for the table program: shown, typed, stored on Ok; 0
// waits without limit, a day is the most.
TEST_F(SettingsDialog, TableStartTimeIsSetOnTheFlowControlPage) {
    const struct {
        const char* typed;
        bool accepted;
        double stored;
    } cases[] = {{"600", true, 600}, {"0", true, 0}, {"90000", false, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto settings = loadSettings();
        const size_t boxesBefore = fake.shownBoxes().size();
        Dialog dialog(*settings);
        dialog.show();
        ASSERT_TRUE(dialog.SetActivePage(Dialog::FlowControlPage));
        auto* field = child<T_FloatEdit>(dialog, "TableStartTime");
        EXPECT_EQ(field->text(), QStringLiteral("300"));
        field->setText(QString::fromLatin1(c.typed));
        dialog.button(Dialog::ResultOk)->click();
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        EXPECT_EQ(fake.shownBoxes().size() == boxesBefore, c.accepted);
        EXPECT_DOUBLE_EQ(settings->tableStartTime.Value(), c.stored);
    }
}

TEST_F(SettingsDialog, FlowControlOffHidesItsValuesAndDisablesTheAutomatics) {
    auto settings = loadSettings();
    Dialog dialog(*settings);
    dialog.show();
    ASSERT_TRUE(dialog.SetActivePage(Dialog::FlowControlPage));
    auto* on = child<QCheckBox>(dialog, "FlowControlOn");
    on->setChecked(true);
    EXPECT_TRUE(child<QGroupBox>(dialog, "BoundsGroup")->isVisible());
    EXPECT_TRUE(child<QCheckBox>(dialog, "FullyAutomatic")->isEnabled());
    on->setChecked(false);
    EXPECT_FALSE(child<QGroupBox>(dialog, "BoundsGroup")->isVisible());
    EXPECT_FALSE(child<QCheckBox>(dialog, "FullyAutomatic")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dialog, "StartAfterInterrupt")->isEnabled());
}

// The measured-value display settings go into the settings the status window and the
// measurement read back; a number of decimals they would not read back is refused.
TEST_F(SettingsDialog, DisplaySettingsReachTheFileAndRefuseWhatCannotBeReadBack) {
    using Display = T_kiv_parameterdialog4;
    {
        auto settings = loadSettings();
        Display dialog(*settings);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        child<QComboBox>(dialog, "UnitY")->setCurrentIndex(4); // DEG MIN SEC
        auto* decimalsX = child<T_LongEdit>(dialog, "DecimalsX");
        decimalsX->setText(QStringLiteral("6"));
        dialog.acceptButton()->click();
        ASSERT_EQ(fake.shownBoxes().size(), 1u); // "Data input error"
        EXPECT_EQ(QApplication::focusWidget(), decimalsX);
        EXPECT_EQ(settings->displayDecimals[1], 1);
        EXPECT_EQ(settings->displayUnits[1], 0); // nothing of the page was stored

        decimalsX->SetValue(5); // the most a data channel shows, and read back as such
        child<T_LongEdit>(dialog, "PositionDecimals")->SetValue(2);
        child<QCheckBox>(dialog, "PositionUnit")->setChecked(true);
        ASSERT_TRUE(dialog.SetActivePage(Display::ColourPage));
        dialog.setColour(Display::PositionBackground, 0x336699);
        ASSERT_TRUE(dialog.SetActivePage(Display::ProcessPage));
        child<T_FloatEdit>(dialog, "WaitFirst")->SetValue(20);
        auto* flowOn = child<QCheckBox>(dialog, "FlowControlOn");
        auto* automatic = child<QCheckBox>(dialog, "FullyAutomatic");
        flowOn->setChecked(false);
        EXPECT_FALSE(automatic->isEnabled());
        flowOn->setChecked(true);
        automatic->setChecked(true);
        EXPECT_TRUE(child<QCheckBox>(dialog, "StartAfterInterrupt")->isEnabled());
        ASSERT_TRUE(dialog.SetActivePage(Display::WindowPage));
        child<QCheckBox>(dialog, "Averages")->setChecked(true);
        child<QCheckBox>(dialog, "ShowTables")->setChecked(false);
        dialog.button(Display::ResultOk)->click();
        EXPECT_FALSE(dialog.isVisible());
        saveSettings(*settings);
    }
    const std::string ini = ReadBytes(folder.File("kiv.INI"));
    EXPECT_NE(ini.find("Messanzeige-Dezimale=2,5,1,1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Messanzeige-Units=0,4,0"), std::string::npos) << ini;

    auto settings = loadSettings();
    EXPECT_EQ(settings->displayDecimals, (std::array<std::int32_t, 4>{2, 5, 1, 1}));
    EXPECT_EQ(settings->displayUnits, (std::array<std::int32_t, 3>{0, 4, 0}));
    EXPECT_EQ(settings->displayColors[3], 0x336699);
    EXPECT_EQ(settings->displayColors[0], 65280); // the others untouched
    EXPECT_TRUE(settings->Flag(GlobalFlag::ShowPositionUnit));
    EXPECT_DOUBLE_EQ(settings->waitingTimes[0].Value(), 20);
    EXPECT_TRUE(settings->Flag2(GlobalFlag2::FlowControlOn));
    EXPECT_TRUE(settings->Flag2(GlobalFlag2::FullyAutomatic));
    EXPECT_TRUE(settings->Flag2(GlobalFlag2::ChartAverages));
    EXPECT_FALSE(settings->Flag2(GlobalFlag2::StatusTables));
}

// The file settings change the record's data, remember what was typed, and with "Save as
// standard" make it what new measurements start with. A standard that cannot be written is
// reported and takes nothing of the page.
TEST_F(SettingsDialog, FileSettingsChangeTheRecordAndItsStandard) {
    using FileDialog = T_kiv_mspezdialog;
    auto settings = loadSettings();
    t_protokollzusatz additional;
    additional.titleCount = 2;
    additional.titles[0] = "Customer";
    additional.titles[1] = "Product";
    additional.fileName = folder.File("gone/kiv.DAT");
    t_kivdaten record;
    record.sample.SetText(t_xycomment::Name, "Old");
    record.recordDataIndex = 5; // a title that is not there
    const std::string history = folder.File("history.ini");
    auto edit = [&](FileDialog& dialog) {
        dialog.show();
        EXPECT_TRUE(child<QRadioButton>(dialog, "Title11")->isChecked());
        child<QComboBox>(dialog, "Name")->setEditText(QStringLiteral("Table 7"));
        child<QComboBox>(dialog, "Comment")->setEditText(QStringLiteral("after repair"));
        child<QComboBox>(dialog, "Data2")->setEditText(QStringLiteral("RT-400"));
        child<QRadioButton>(dialog, "Title2")->setChecked(true);
        dialog.datePicker()->setDate(QDate(2026, 3, 4));
        child<QCheckBox>(dialog, "SaveAsStandard")->setChecked(true);
    };
    {
        FileDialog dialog(record, additional, *settings, history);
        edit(dialog);
        dialog.button(FileDialog::ResultOk)->click();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(fake.shownBoxes().size(), 1u);
        EXPECT_EQ(fake.shownBoxes()[0].number, 8150);
        EXPECT_NE(fake.shownBoxes()[0].text.find(additional.fileName), std::string::npos);
        EXPECT_EQ(record.sample.Text(t_xycomment::Name), "Old");
        EXPECT_EQ(record.recordDataIndex, 5);
        EXPECT_TRUE(additional.standardData[0].empty());
    }
    additional.fileName = folder.File("kiv.DAT");
    {
        FileDialog dialog(record, additional, *settings, history);
        edit(dialog);
        dialog.button(FileDialog::ResultOk)->click();
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(fake.shownBoxes().size(), 1u);
    EXPECT_EQ(record.sample.Text(t_xycomment::Name), "Table 7");
    EXPECT_EQ(record.sample.Text(t_xycomment::Comment), "after repair");
    EXPECT_EQ(record.sample.Text(t_xycomment::Date), "04.03.2026");
    EXPECT_EQ(record.recordData[1], "RT-400");
    EXPECT_EQ(record.recordDataIndex, 2);

    t_protokollzusatz reread;
    reread.ReadData(folder.File("kiv.DAT"));
    EXPECT_EQ(reread.standardData[0], "Table 7");
    EXPECT_EQ(reread.standardData[1], "after repair");
    EXPECT_EQ(reread.data[1], "RT-400");
    EXPECT_EQ(reread.dataIndex, 2);
    saveSettings(*settings);
    EXPECT_TRUE(loadSettings()->Flag(GlobalFlag::SaveAsStandard));

    // The typed texts are offered again the next time.
    FileDialog again(record, additional, *settings, history);
    again.show();
    EXPECT_NE(child<QComboBox>(again, "Name")->findText(QStringLiteral("Table 7")), -1);
    EXPECT_NE(child<QComboBox>(again, "Data2")->findText(QStringLiteral("RT-400")), -1);
    EXPECT_TRUE(child<QRadioButton>(again, "Title2")->isChecked());
}

// The main window as far as the file settings ask it: the service level, and the commands
// it is sent.
class ShellStandIn : public ShellCommandReceiver {
public:
    ShellStandIn() { RegisterShellReceiver(this); }
    ~ShellStandIn() override { RegisterShellReceiver(nullptr); }
    int ShellCommand(const void*, int command, int, std::string*) override {
        commands.push_back(command);
        return command == scServiceLevel ? serviceLevel : 0;
    }
    int serviceLevel = 0;
    std::vector<int> commands;
};

class FileSettings : public SettingsDialog {
protected:
    using FileDialog = T_kiv_mspezdialog;
    void SetUp() override {
        SettingsDialog::SetUp();
        settings = loadSettings();
        additional.fileName = folder.File("kiv.DAT");
        record.Channel(t_kivdaten::ChannelNumber::X)->active = true;
        record.Channel(t_kivdaten::ChannelNumber::Y)->active = true;
    }
    std::unique_ptr<FileDialog> openDialog() {
        auto dialog = std::make_unique<FileDialog>(record, additional, *settings, "");
        dialog->show();
        return dialog;
    }
    // The chart page with the curve of `entry` of the channels `which` chosen.
    void chooseCurve(FileDialog& dialog, int which, int entry) {
        if (dialog.ActivePage() != FileDialog::ChartPage) {
            EXPECT_TRUE(dialog.SetActivePage(FileDialog::ChartPage));
        }
        auto* channel = child<QComboBox>(dialog, "ChartChannel");
        channel->setCurrentIndex(channel->findData(which));
        auto* functions = child<QListWidget>(dialog, "ChartFunctions");
        for (int row = 0; row < functions->count(); ++row)
            if (functions->item(row)->data(Qt::UserRole).toInt() == entry)
                functions->setCurrentRow(row);
    }
    void pickColour(FileDialog& dialog, int colour) {
        auto* box = child<QComboBox>(dialog, "ChartColour");
        box->setCurrentIndex(box->findData(colour));
    }
    const t_drawobject& series(int channel, int number) {
        return *record.Channel(channel)->ChartSeries(number);
    }

    ShellStandIn shell;
    std::unique_ptr<t_elcglobalobject> settings;
    t_protokollzusatz additional;
    t_kivdaten record;
};

constexpr int kX = t_kivdaten::ChannelNumber::X;
constexpr int kY = t_kivdaten::ChannelNumber::Y;
using Style = t_drawobject::StyleIndex;
using Result = t_kivscandaten::Result;

// The chart page is the service's or a permitted operator's; a new measurement asks only for
// its general data.
TEST_F(FileSettings, PagesShownFollowTheRightsAndTheOccasion) {
    struct Case {
        int serviceLevel;
        bool mayEditCharts;
        bool newMeasurement;
        QStringList pages;
    };
    const QStringList all = {"General data", "Evaluation", "Graphical presentation"};
    const Case cases[] = {
        {0, false, false, {"General data", "Evaluation"}},
        {1, false, false, all},
        {0, true, false, all},
        {1, true, true, {"General data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages.join(QLatin1Char(',')).toStdString());
        shell.serviceLevel = c.serviceLevel;
        settings->SetFlag2(GlobalFlag2::MayEditCharts, c.mayEditCharts);
        FileDialog dialog(record, additional, *settings, "");
        if (c.newMeasurement) dialog.ForNewMeasurement();
        dialog.show();
        auto* list = child<QListWidget>(dialog, "PageList");
        QStringList shown;
        for (int row = 0; row < list->count(); ++row)
            shown << list->item(row)->text();
        EXPECT_EQ(shown, c.pages);
    }
}

// The standard and the chart view chosen reach the record, a VDI standard offers only the
// views that differ under it, and the dialog shows the record's choice again.
TEST_F(FileSettings, EvaluationPageSetsStandardAndChartView) {
    struct Case {
        int standard, view; // of the record before
        int chosenStandard;
        const char* chosenView;
        int storedStandard, storedView;
    };
    const Case cases[] = {
        {1, 0, 3, "Backlash", 3, 5},
        {2, 1, 3, "User defined", 3, 0},
        // Under VDI views 1 … 5 draw alike: the record keeps its own.
        {3, 4, 2, "Total graphics", 2, 4},
        {3, 2, 1, "User defined", 1, 0},
    };
    using Kind = t_kivdaten::ParameterKind;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosenView);
        record.SetParameter(Kind::Standard, c.standard);
        record.SetParameter(Kind::ChartView, c.view);
        {
            auto dialog = openDialog();
            ASSERT_TRUE(dialog->SetActivePage(FileDialog::EvaluationPage));
            child<QRadioButton>(*dialog, ("Standard" + std::to_string(c.chosenStandard)).c_str())
                ->click();
            auto* view = child<QComboBox>(*dialog, "ChartView");
            EXPECT_EQ(view->count(), c.chosenStandard == 3 ? 6 : 2);
            ASSERT_NE(view->findText(QString::fromLatin1(c.chosenView)), -1);
            view->setCurrentIndex(view->findText(QString::fromLatin1(c.chosenView)));
            dialog->button(FileDialog::ResultOk)->click();
        }
        EXPECT_EQ(record.Standard(), c.storedStandard);
        EXPECT_EQ(record.ChartView(), c.storedView);
        auto again = openDialog();
        EXPECT_TRUE(
            child<QRadioButton>(*again, ("Standard" + std::to_string(c.storedStandard)).c_str())
                ->isChecked());
        EXPECT_EQ(child<QComboBox>(*again, "ChartView")->currentText(),
                  QString::fromLatin1(c.chosenView));
    }

    // Walking through the pages changes nothing; a page left with a change has stored it,
    // and the dialog says so even when it then ends with Cancel.
    auto dialog = openDialog();
    ASSERT_TRUE(dialog->SetActivePage(FileDialog::EvaluationPage));
    ASSERT_TRUE(dialog->SetActivePage(FileDialog::GeneralPage));
    EXPECT_FALSE(dialog->RecordChanged());
    ASSERT_TRUE(dialog->SetActivePage(FileDialog::EvaluationPage));
    child<QRadioButton>(*dialog, "Standard2")->click();
    ASSERT_TRUE(dialog->SetActivePage(FileDialog::GeneralPage));
    dialog->button(FileDialog::ResultCancel)->click();
    EXPECT_EQ(record.Standard(), 2);
    EXPECT_TRUE(dialog->RecordChanged());
}

// Lines edited for one channel change only that channel; for both, only the property
// changed, so each channel keeps its own colours. A thickness out of range is refused and
// keeps the page. Opened again, the dialog shows what the record now draws.
TEST_F(FileSettings, ChartLinesReachTheRecordOfTheChannelsChosen) {
    shell.serviceLevel = 1;
    const int colourY = series(kY, Result::PositionScatter).GetStyle(Style::PenColour);
    const int meanY = series(kY, Result::MeanPositive).GetStyle(Style::PenColour);
    {
        auto dialog = openDialog();
        EXPECT_EQ(child<QComboBox>(*dialog, "ChartChannel")->count(), 3);
        chooseCurve(*dialog, FileDialog::ChartX, 4); // mean value positive
        child<QComboBox>(*dialog, "ChartStyle")->setCurrentIndex(2);
        child<T_LongEdit>(*dialog, "ChartWidth")->SetValue(3);
        pickColour(*dialog, 0x0000FF);
        child<QCheckBox>(*dialog, "ChartShown")->setChecked(false);
        chooseCurve(*dialog, FileDialog::ChartBoth, 12); // position scatter
        auto* width = child<T_LongEdit>(*dialog, "ChartWidth");
        width->setText(QStringLiteral("6"));
        dialog->button(FileDialog::ResultOk)->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(fake.shownBoxes().size(), 1u); // "Data input error"
        EXPECT_EQ(series(kX, Result::MeanPositive).GetStyle(Style::PenStyle), 0);
        width->SetValue(5);
        dialog->button(FileDialog::ResultOk)->click();
        EXPECT_FALSE(dialog->isVisible());
    }
    const t_drawobject& mean = series(kX, Result::MeanPositive);
    EXPECT_EQ(mean.GetStyle(Style::PenStyle), 2);
    EXPECT_EQ(mean.GetStyle(Style::PenWidth), 3);
    EXPECT_EQ(mean.GetStyle(Style::PenColour), 0x0000FF);
    EXPECT_FALSE(mean.IsVisible());
    EXPECT_EQ(series(kY, Result::MeanPositive).GetStyle(Style::PenColour), meanY);
    EXPECT_TRUE(series(kY, Result::MeanPositive).IsVisible());
    for (int channel : {kX, kY}) // the scatter band takes the line of the scatter
        for (int number : {Result::PositionScatter, Result::ScatterBandLow})
            EXPECT_EQ(series(channel, number).GetStyle(Style::PenWidth), 5) << number;
    EXPECT_EQ(series(kY, Result::PositionScatter).GetStyle(Style::PenColour), colourY);

    auto again = openDialog();
    chooseCurve(*again, FileDialog::ChartX, 4);
    EXPECT_EQ(child<QComboBox>(*again, "ChartStyle")->currentIndex(), 2);
    EXPECT_EQ(child<T_LongEdit>(*again, "ChartWidth")->GetValue(), 3);
    EXPECT_EQ(child<QComboBox>(*again, "ChartColour")->currentData().toInt(), 0x0000FF);
    EXPECT_FALSE(child<QCheckBox>(*again, "ChartShown")->isChecked());
}

// "Live update" shows each change at once and Cancel takes it back; the lines become the
// defaults of new measurements only after the operator confirms, and come back from them.
TEST_F(FileSettings, LiveLinesAndTheDefaultsOfNewMeasurements) {
    shell.serviceLevel = 1;
    const int before = series(kX, Result::MeanAll).GetStyle(Style::PenColour);
    const t_global2dgrafikparameter defaults = settings->chartGroups[0];
    const t_global2dgrafikparameter defaultsY = settings->chartGroups[1];
    int redrawn = 0;
    {
        auto dialog = openDialog();
        dialog->liveUpdate = [&] { ++redrawn; };
        chooseCurve(*dialog, FileDialog::ChartX, 6); // mean value
        child<T_LongEdit>(*dialog, "ChartWidth")->SetValue(4);
        EXPECT_NE(series(kX, Result::MeanAll).GetStyle(Style::PenWidth), 4);
        child<QCheckBox>(*dialog, "LiveUpdate")->setChecked(true);
        EXPECT_EQ(series(kX, Result::MeanAll).GetStyle(Style::PenWidth), 4);
        pickColour(*dialog, 0x008000);
        EXPECT_EQ(series(kX, Result::MeanAll).GetStyle(Style::PenColour), 0x008000);
        EXPECT_EQ(redrawn, 2);

        fake.queueAnswer(mrCancel);
        child<QPushButton>(*dialog, "SaveDefaults")->click();
        EXPECT_EQ(settings->chartGroups[0], defaults);
        fake.queueAnswer(mrOk);
        child<QPushButton>(*dialog, "SaveDefaults")->click();
        EXPECT_EQ(settings->chartGroups[0].Entry(6)->color, 0x008000);
        EXPECT_EQ(settings->chartGroups[1], defaultsY) << "only the channel edited";
        EXPECT_NE(std::find(shell.commands.begin(), shell.commands.end(), scWriteSettings),
                  shell.commands.end());
        ASSERT_EQ(fake.shownBoxes().size(), 2u);
        EXPECT_EQ(fake.shownBoxes()[1].number, 364);

        dialog->button(FileDialog::ResultCancel)->click();
    }
    EXPECT_EQ(series(kX, Result::MeanAll).GetStyle(Style::PenColour), before);
    EXPECT_NE(series(kX, Result::MeanAll).GetStyle(Style::PenWidth), 4);
    EXPECT_EQ(redrawn, 3);

    settings->chartGroups[0].Entry(6)->color = 0x800080;
    auto dialog = openDialog();
    chooseCurve(*dialog, FileDialog::ChartX, 6);
    fake.queueAnswer(mrOk);
    child<QPushButton>(*dialog, "LoadDefaults")->click();
    EXPECT_EQ(fake.shownBoxes().back().number, 365);
    EXPECT_EQ(child<QComboBox>(*dialog, "ChartColour")->currentData().toInt(), 0x800080);
    EXPECT_EQ(series(kX, Result::MeanAll).GetStyle(Style::PenColour), before)
        << "not shown before Ok without live update";
    dialog->button(FileDialog::ResultOk)->click();
    EXPECT_EQ(series(kX, Result::MeanAll).GetStyle(Style::PenColour), 0x800080);
}

// The sensor page shows the ELCOMAT's model as instrument and protocol or axes, hands back
// the model chosen, names the port the sensor has open, and selects the port a search found.
TEST_F(SettingsDialog, SensorPageShowsTheElcomatModelAndItsPorts) {
    auto settings = loadSettings();
    struct Case {
        int model;
        const char* kind;
        const char* variant; // the radio button of the protocol or the axes
    };
    const Case cases[] = {
        {10, "ElcomatKind0", "ElcomatProtocol0"}, {7, "ElcomatKind0", "ElcomatProtocol1"},
        {14, "ElcomatKind1", "ElcomatProtocol0"}, {4, "ElcomatKind1", "ElcomatProtocol1"},
        {1, "ElcomatKind2", "ElcomatAxes0"},      {6, "ElcomatKind2", "ElcomatAxes1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Dialog dialog(*settings);
        dialog.elcomatModel = c.model;
        dialog.show();
        EXPECT_TRUE(child<QRadioButton>(dialog, c.kind)->isChecked());
        EXPECT_TRUE(child<QRadioButton>(dialog, c.variant)->isChecked());
        EXPECT_TRUE(child<QRadioButton>(dialog, c.variant)->isEnabled());
    }

    settings->SetNotedPort(kElcomatSensor, 3);
    Dialog dialog(*settings);
    dialog.elcomatModel = 14;
    dialog.show();
    ASSERT_TRUE(dialog.SetActivePage(Dialog::SensorPage));
    EXPECT_EQ(child<QLabel>(dialog, "CurrentPortLabel")->text(), QStringLiteral("COM 3 "));
    EXPECT_EQ(child<QLabel>(dialog, "SensorTypeLabel")->text(), QStringLiteral(" ELCOMAT "));
    child<QRadioButton>(dialog, "ElcomatKind2")->click();
    EXPECT_FALSE(child<QRadioButton>(dialog, "ElcomatProtocol0")->isEnabled());
    EXPECT_EQ(dialog.elcomatModel, 6);
    child<QRadioButton>(dialog, "ElcomatAxes0")->click();
    EXPECT_EQ(dialog.elcomatModel, 1);

    // Without a search the program offers, the button offers none either.
    auto* search = child<QPushButton>(dialog, "SearchPort");
    EXPECT_FALSE(search->isEnabled());
    Dialog searching(*settings);
    searching.portSearch = [] { return 29; };
    searching.show();
    ASSERT_TRUE(searching.SetActivePage(Dialog::SensorPage));
    child<QPushButton>(searching, "SearchPort")->click();
    EXPECT_EQ(child<QComboBox>(searching, "SensorPort")->currentData().toInt(), 29);
}

} // namespace
