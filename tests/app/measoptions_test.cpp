/*
 * Tests the measurement windows with gtest: the sign test window, the parameter dialog with its
 * surface choice and record data, starting a measurement with a journal, and offering an
 * interrupted journal again, including runs of the command-line program. The MeasurementWindows
 * fixture installs fake platform services, keeps its INI store in a scratch folder, puts X and Y
 * on manual input and builds a 12-surface polygon. Tests type readings through the process and
 * find widgets by object name. Modal windows are driven by whenOpen callbacks, which must be
 * registered before the call that opens them. InterruptedMeasurement builds on the fixture and
 * leaves a journal with two of three readings.
 */
#include "acquisition/kivmessung.h"
#include "acquisition/measurementsession.h"
#include "app/measurement/messoptionsdialog.h"
#include "app/measurement/resumeoffer.h"
#include "app/measurement/signtestform.h"
#include "base/messageboxes.h"
#include "controls/numericedit.h"
#include "data/kivdaten.h"
#include "data/nuvfilecontrol.h"
#include "platform/fake/fakeservices.h"
#include "records/protokollzusatz.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"
#include "support/childprocess.h"
#include "support/runprogram.h"
#include "support/templatebuilder.h"
#include "support/testfolder.h"
#include "support/whenopen.h"
#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

// Surface count of the fixture polygon P12 and of the earlier polygon in the parameter test; also
// the first surface chosen descending in the Ok test.
constexpr int kSurfaces = 12;
// X error set on each polygon surface, by the zero-based index given to SetError: index 0 gives
// 0.25 and index 11 gives 5.75, so expected corrected readings can be computed.
double xError(int surface) {
    return 0.5 * surface + 0.25;
}

// A reading as the windows show it in seconds of arc with one decimal.
std::string seconds(double value) {
    // One decimal followed by two apostrophes: 12.3 gives "12.3''", -0.3 gives "-0.3''" and 0
    // gives "0.0''".
    return QString::number(value, 'f', 1).toStdString() + "''";
}

// Looks the widget up by object name. When it is missing, a non-fatal failure naming it is
// recorded and nullptr is returned, so the test goes on.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Readings typed on X and Y (manual input), a 12-surface polygon, the journal in a scratch
// folder.
class MeasurementWindows : public ::testing::Test {
protected:
    // The fake is installed and its clock set before anything reads time. Channels 1 and 2 get the
    // manual input code before the process is built, so AssignChannels sees them and EnterValue
    // can supply readings. Only X errors are set on P12; Y stays 0. The static dialog state is
    // reset at the end because it outlives a window and would otherwise carry from one test into
    // the next.
    MeasurementWindows() {
        platform::install(&fake);
        fake.fakeClock().set(100000);
        SetStoreDefaults(StoreKind::IniFile, "kiv", folder.File("kiv.INI"),
                         folder.File("VAZEZUV.INI"));
        ResetSensorTables();
        settings.SetChannelCode(1, kManualInputCode);
        settings.SetChannelCode(2, kManualInputCode);
        auto polygon = std::make_unique<t_kivpolygon>();
        polygon->SetValue(t_kivpolygon::ValueIndex::Surfaces, kSurfaces);
        polygon->name = "P12";
        for (int s = 0; s < kSurfaces; ++s)
            polygon->SetError(s, xError(s), 0.0);
        polygons.InsertItem(std::move(polygon), -1);
        process =
            std::make_unique<t_kiv_messung>(settings, StoreKind::IniFile, folder.File("kiv.INI"));
        process->AssignChannels();
        additional.fileName = folder.File("kiv.DAT");
        T_wek_vztestform::SetAutomaticDetection(false);
        T_kiv_messoptionsdialog::ForgetSurfaceChoice();
        T_wek_kiv_messoptionsdialog::SetSaveAsDefault(false);
    }
    // The process is destroyed before the store defaults and the fake are removed, since it was
    // created against them.
    ~MeasurementWindows() override {
        SetFileChooser({});
        process.reset();
        ResetStoreDefaults();
        platform::install(nullptr);
    }

    // Three positions over the polygon, one cycle, forward only, X logged.
    t_kivvorlage overPolygon() const {
        // Three positions and one cycle; P12 is taken from the fixture's list. The name "Over P12"
        // is what the journal header and the resume message are checked against.
        t_kivvorlage t = TemplateBuilder::PitchCircle(3, 1)
                             .Unidirectional()
                             .LogX()
                             .PolygonCorrection("P12", polygons)
                             .Build();
        t.name = "Over P12";
        return t;
    }

    // Types the reading and takes it once the minimum interval has passed.
    int take(double x) {
        // The fake clock is advanced by 1000 before every capture, so each capture meets the
        // minimum interval. The result of Capture is returned so callers can compare it with
        // Taken.
        fake.advance(1000);
        process->EnterValue(1, x);
        return process->Capture(t_kiv_messung::ByKey);
    }

    // Reads the cell at indices 0 and 1 for the given direction and position. A missing or invalid
    // cell yields -999.0, so an untaken step can be told from a value.
    double stored(const t_kivdaten& record, int position, int direction = 0) const {
        const MeasuredValue* v = record.ReadingCell(0, 1, direction, position);
        return v && v->IsValid() ? v->Value() : -999.0;
    }

    // Declared first, so it is constructed before and destroyed after every member that follows.
    platform::fake::FakeServices fake;
    TestFolder folder;
    // Rooted in the scratch folder's path, which is why folder must be declared above it.
    t_elcglobalobject settings{folder.Path()};
    t_kivpolygonliste polygons{""};
    // The constructor points its fileName at kiv.DAT in the folder; the record-data test points it
    // elsewhere.
    t_protokollzusatz additional;
    // Held by pointer so InterruptedMeasurement can replace it with a fresh process.
    std::unique_ptr<t_kiv_messung> process;
};

// The operator starts the test, turns the table and reads the change since the start; what
// he (or the automatic detection) settles on becomes the channel's sign rule.
TEST_F(MeasurementWindows, SignTestStoresTheDirectionTheReadingTook) {
    // shown is turned minus start as the window prints it. rule is what RunSignTest returns and
    // what is stored for channel 1.
    struct Case {
        const char* what;
        bool automatic;
        double start, turned;
        const char* shown; // the change since the start
        const char* arrow;
        bool tickNegative; // by hand, while testing
        int rule;
    };
    // Traced: 12.0 - 12.3 = -0.3, falling, down arrow, rule 3; 12.8 - 12.3 = 0.5, rising, rule 2.
    // The by-hand cases run with detection off, where only a tick of Negative gives 3.
    const Case cases[] = {
        {"falling, detected", true, 12.3, 12.0, "-0.3", "\u2193", false, 3},
        {"rising, detected", true, 12.3, 12.8, "0.5", "\u2191", false, 2},
        {"falling, ticked by hand", false, 5.0, 4.0, "-1.0", "\u2193", true, 3},
        {"rising, left as it was", false, -3.0, -1.0, "2.0", "\u2191", false, 2},
        // A reading of exactly 0 at the start is the zero point like any other.
        {"from zero", true, 0.0, -0.4, "-0.4", "\u2193", false, 3},
    };
    // Each case starts from AsDelivered on channel 1, so the rule checked afterwards comes from
    // this case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        T_wek_vztestform::SetAutomaticDetection(c.automatic);
        settings.SetSignRule(1, t_elcglobalobject::SignRuleCode::AsDelivered);
        // Entered before the window opens, so the window's first text is the plain reading.
        process->EnterValue(1, c.start);
        // Runs once RunSignTest further down opens the window.
        whenOpen<T_wek_vztestform>([&](T_wek_vztestform& window) {
            QLabel* reading = child<QLabel>(window, "MWReading");
            QLabel* arrow = child<QLabel>(window, "MWArrow");
            EXPECT_EQ(reading->text().toStdString(), seconds(c.start))
                << "before the start the plain reading";
            EXPECT_FALSE(arrow->isVisible());
            // While the test runs, Close is disabled, so the window cannot be left mid-test.
            child<QPushButton>(window, "Start")->click();
            EXPECT_FALSE(child<QPushButton>(window, "Close")->isEnabled());
            // The first reading after Start is the zero point, so the same value shows a change of
            // 0.0.
            process->EnterValue(1, c.start);
            EXPECT_EQ(reading->text().toStdString(), seconds(0.0));
            process->EnterValue(1, c.turned);
            EXPECT_EQ(reading->text().toStdString(), std::string(c.shown) + "''");
            EXPECT_TRUE(arrow->isVisible());
            EXPECT_EQ(arrow->text().toStdString(), c.arrow);
            QGroupBox* setting = child<QGroupBox>(window, "CurrentSetting");
            EXPECT_EQ(setting->isEnabled(), !c.automatic) << "set by hand only without detection";
            // Only the by-hand falling case ticks Negative; the group that holds it is enabled
            // there because detection is off.
            if (c.tickNegative) child<QCheckBox>(window, "Negative")->click();
            child<QPushButton>(window, "Stop")->click();
            EXPECT_EQ(reading->text().toStdString(), seconds(c.turned))
                << "after Stop the plain reading again";
            EXPECT_FALSE(arrow->isVisible());
            // After Stop exactly one of Positive and Negative is checked.
            EXPECT_NE(child<QCheckBox>(window, "Positive")->isChecked(),
                      child<QCheckBox>(window, "Negative")->isChecked());
            child<QPushButton>(window, "Close")->click();
        });
        // RunSignTest returns the rule found, and the check below shows it was also stored for
        // channel 1.
        EXPECT_EQ(RunSignTest(*process, settings, 1), c.rule);
        EXPECT_EQ(settings.SignRule(1), c.rule);
    }
    // The next test opens with what was stored; a channel without a value shows no change.
    settings.SetSignRule(2, t_elcglobalobject::SignRuleCode::Inverted);
    // Built directly for channel 2, with the flag read back from the rule just stored as Inverted.
    T_wek_vztestform window(*process, settings, 2, settings.SignRuleInverted(2));
    window.show();
    EXPECT_TRUE(child<QCheckBox>(window, "Negative")->isChecked());
    child<QPushButton>(window, "Start")->click();
    // No value was ever entered on channel 2, so the reading after Start is the placeholder and no
    // arrow appears.
    EXPECT_EQ(child<QLabel>(window, "MWReading")->text(), QStringLiteral("-----"));
    EXPECT_FALSE(child<QLabel>(window, "MWArrow")->isVisible());
}

// Escape while the test runs ends the test as Stop does and leaves the window open with the
// result; Escape when no test runs closes the window. Every control has a letter.
TEST_F(MeasurementWindows, SignTestEscapeStopsARunningTestAndClosesAnIdleWindow) {
    // Detection is on, so the fall from 2.0 to 1.5 below sets Negative without a click.
    T_wek_vztestform::SetAutomaticDetection(true);
    process->EnterValue(1, 2.0);
    T_wek_vztestform window(*process, settings, 1, false);
    window.show();
    // Counts emissions of finished, which happen only when the window closes.
    QSignalSpy finished(&window, &QDialog::finished);
    struct Step {
        const char* what;
        bool start;   // click Start first
        bool visible; // after Escape
        bool testing; // after Escape
    };
    // Run in order on one window: the idle step relies on the running step having ended the test.
    const Step steps[] = {
        {"running", true, true, false},
        {"idle", false, false, false},
    };
    // Every control has a letter of its own.
    QString letters;
    // Each caption must carry an '&'. The letter after it, lowercased, must not have been seen
    // before: "&Start" and "&Stop" would both give s and fail.
    for (const char* name : {"Positive", "Negative", "Automatic", "Start", "Stop", "Close"}) {
        const QString caption = child<QAbstractButton>(window, name)->text();
        const qsizetype mark = caption.indexOf('&');
        ASSERT_GE(mark, 0) << name;
        EXPECT_FALSE(letters.contains(caption[mark + 1].toLower())) << name;
        letters += caption[mark + 1].toLower();
    }
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.start) {
            child<QPushButton>(window, "Start")->click();
            // 2.0 becomes the zero point and 1.5 is the fall that detection reads as negative.
            process->EnterValue(1, 2.0);
            process->EnterValue(1, 1.5); // falling: detected as negative
            ASSERT_TRUE(window.Testing());
        }
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_EQ(window.isVisible(), s.visible);
        EXPECT_EQ(window.Testing(), s.testing);
        // The running step leaves the count at 0; the idle step closes the window and makes it 1.
        EXPECT_EQ(finished.size(), s.visible ? 0 : 1);
        if (s.visible) {
            EXPECT_TRUE(window.Negative()) << "the result of the test stands";
            EXPECT_TRUE(child<QPushButton>(window, "Close")->isEnabled());
            EXPECT_FALSE(child<QPushButton>(window, "Stop")->isEnabled());
        }
    }
}

// The remembered surface choice meets the template's polygon: what the dialog offers, and what
// it leaves for the next measurement.
TEST_F(MeasurementWindows, ParameterDialogOffersTheSurfacesOfThePolygon) {
    // surfaces 0 means no polygon. order 0 is ascending and 1 descending; remembered is the first
    // surface typed in the earlier dialog, and first is what the new dialog is expected to show.
    struct Case {
        const char* what;
        int surfaces; // of the template's polygon; 0 none
        int order, remembered;
        int first;
        const char *ascending, *descending;
    };
    // A remembered 9 beyond a 6-surface polygon becomes 6 when descending and 1 when ascending.
    // preview(0) is always the ascending preview and preview(1) the descending one, whichever
    // order is chosen.
    const Case cases[] = {
        {"last surface", 12, 0, 12, 12, "( 12 \u2192 1 \u2192 2 \u2192 \u2026 )",
         "( 12 \u2192 11 \u2192 10 \u2192 \u2026 )"},
        {"first surface", 12, 1, 1, 1, "( 1 \u2192 2 \u2192 3 \u2192 \u2026 )",
         "( 1 \u2192 12 \u2192 11 \u2192 \u2026 )"},
        {"beyond a smaller polygon, descending", 6, 1, 9, 6, "", ""},
        {"beyond a smaller polygon, ascending", 6, 0, 9, 1, "", ""},
        {"no polygon", 0, 1, 9, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh list for each case, so the template's polygon has exactly the surfaces of this
        // case.
        t_kivpolygonliste own{""};
        if (c.surfaces > 0) {
            auto polygon = std::make_unique<t_kivpolygon>();
            polygon->SetValue(t_kivpolygon::ValueIndex::Surfaces, c.surfaces);
            polygon->name = "Own";
            own.InsertItem(std::move(polygon), -1);
        }
        TemplateBuilder b = TemplateBuilder::PitchCircle(3, 1).LogX();
        if (c.surfaces > 0) b.PolygonCorrection("Own", own);
        const t_kivvorlage t = b.Build();
        t_kivdaten record;
        // The record the checked dialog works on, prepared as a new measurement from this case's
        // template.
        record.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &t);

        // The choice of an earlier measurement over a 12-surface polygon, made in the dialog.
        {
            t_kivpolygonliste twelve{""};
            auto p = std::make_unique<t_kivpolygon>();
            p->SetValue(t_kivpolygon::ValueIndex::Surfaces, kSurfaces);
            p->name = "Twelve";
            twelve.InsertItem(std::move(p), -1);
            const t_kivvorlage before =
                TemplateBuilder::PitchCircle(3, 1).LogX().PolygonCorrection("Twelve", twelve);
            t_kivdaten earlier;
            earlier.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &before);
            // Ok in this earlier dialog over 12 surfaces stores the order and first surface as the
            // remembered choice that the next dialog starts from.
            T_kiv_messoptionsdialog first(earlier, additional, *process, settings);
            first.show();
            first.orderButton(c.order)->setChecked(true);
            first.firstSurfaceField()->SetValue(c.remembered);
            first.okButton()->click();
            ASSERT_EQ(first.result(), T_kiv_messoptionsdialog::ResultOk);
        }

        T_kiv_messoptionsdialog dialog(record, additional, *process, settings);
        dialog.show();
        auto* polygonField = child<QLineEdit>(dialog, "CurrentPolygon");
        // Without a polygon the surface group is hidden, and Ok leaves the remembered choice
        // exactly as the earlier dialog set it.
        if (c.surfaces == 0) {
            EXPECT_FALSE(dialog.surfaceGroup()->isVisible());
            EXPECT_EQ(polygonField->text(), QStringLiteral("[ no Polygon ]"));
            dialog.okButton()->click();
            EXPECT_EQ(T_kiv_messoptionsdialog::LastFirstSurface(), c.remembered)
                << "left as it was";
            EXPECT_EQ(T_kiv_messoptionsdialog::LastSurfaceOrder(), c.order);
            continue;
        }
        EXPECT_TRUE(dialog.surfaceGroup()->isVisible());
        EXPECT_EQ(polygonField->text(), QStringLiteral("Own"));
        EXPECT_TRUE(dialog.orderButton(c.order)->isChecked());
        EXPECT_EQ(dialog.firstSurfaceField()->GetValue(), c.first);
        // The first-surface field cannot go beyond the polygon's surface count.
        EXPECT_EQ(dialog.firstSurfaceField()->maximum(), c.surfaces);
        // Previews are checked only where the case gives them.
        if (*c.ascending) {
            EXPECT_EQ(dialog.preview(0)->text().toStdString(), c.ascending);
            EXPECT_EQ(dialog.preview(1)->text().toStdString(), c.descending);
        }
    }
}

// The dialog's button tests the channel the template logs (X before Y) and keeps what was
// found as that channel's sign rule.
TEST_F(MeasurementWindows, SignTestButtonTestsTheLoggedChannel) {
    // X logged first, then Y only, each pass starting from AsDelivered on both channels.
    for (const bool logsX : {true, false}) {
        SCOPED_TRACE(logsX ? "X logged" : "Y only");
        settings.SetSignRule(1, t_elcglobalobject::SignRuleCode::AsDelivered);
        settings.SetSignRule(2, t_elcglobalobject::SignRuleCode::AsDelivered);
        const t_kivvorlage t = TemplateBuilder::PitchCircle(3, 1).LogX(logsX).LogY(!logsX);
        t_kivdaten record;
        record.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &t);
        T_kiv_messoptionsdialog dialog(record, additional, *process, settings);
        dialog.show();
        // The window is opened by the dialog's sign test button clicked below. Its channel label
        // shows which channel is tested.
        whenOpen<T_wek_vztestform>([&](T_wek_vztestform& window) {
            EXPECT_EQ(child<QLabel>(window, "MWChannel")->text(),
                      logsX ? QStringLiteral("X:") : QStringLiteral("Y:"));
            child<QPushButton>(window, "Start")->click();
            // Detection is off from the fixture, so ticking Negative by hand makes the tested
            // channel Inverted while the other channel keeps AsDelivered.
            child<QCheckBox>(window, "Negative")->click();
            child<QPushButton>(window, "Stop")->click();
            child<QPushButton>(window, "Close")->click();
        });
        dialog.signTestButton()->click();
        EXPECT_EQ(settings.SignRule(logsX ? 1 : 2), t_elcglobalobject::SignRuleCode::Inverted);
        EXPECT_EQ(settings.SignRule(logsX ? 2 : 1), t_elcglobalobject::SignRuleCode::AsDelivered);
    }
}

// Only the titled data are offered. Saved as default, the name, comment and data are what the
// next measurement starts with; a default that cannot be written keeps the dialog open and the
// record as it was.
TEST_F(MeasurementWindows, RecordDataUnderTheirTitlesSavedAsDefault) {
    // Three titles, so of the record's five data only Data1 to Data3 are shown. The combo names
    // count from 1: Data3 shows "c", which is recordData[2].
    additional.titleCount = 3;
    additional.titles = {"Customer", " Machine ", "Inspector"};
    const t_kivvorlage t = overPolygon();
    t_kivdaten record;
    record.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &t);
    record.recordData = {"a", "b", "c", "d", "e"};
    // The unwritable pass runs first, so the check that SaveAsDefault is still false comes before
    // the writable pass turns it on.
    for (const bool writable : {false, true}) {
        SCOPED_TRACE(writable ? "writable" : "not writable");
        // The unwritable pass points the file into a subfolder named missing.
        const std::string file = folder.File(writable ? "kiv.DAT" : "missing/kiv.DAT");
        additional.fileName = file;
        T_kiv_messoptionsdialog dialog(record, additional, *process, settings);
        dialog.show();
        EXPECT_EQ(child<QComboBox>(dialog, "Data3")->currentText(), QStringLiteral("c"));
        EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("Data4")), nullptr);
        QComboBox* name = child<QComboBox>(dialog, "Name");
        // The editable name combo may hand focus to its own line edit, so a child of it is
        // accepted too.
        EXPECT_TRUE(dialog.focusWidget() == name || name->isAncestorOf(dialog.focusWidget()))
            << "the measurement's name is typed first";
        // The date takes digits: a letter typed into it is refused with a beep, not in silence.
        auto* date = child<QDateEdit>(dialog, "Date");
        const QDate day = date->date();
        const int beeps = fake.beeps();
        // x then 2: only the letter is refused, so exactly one beep is added. The period typed
        // next adds none.
        QTest::keyClicks(date, QStringLiteral("x2"));
        EXPECT_EQ(fake.beeps() - beeps, 1);
        QTest::keyClick(date, Qt::Key_Period);
        EXPECT_EQ(fake.beeps() - beeps, 1);
        // The date is restored so the typing above does not change what Ok stores.
        date->setDate(day);
        child<QComboBox>(dialog, "Name")->setEditText(QStringLiteral("RT 400"));
        child<QComboBox>(dialog, "Comment")->setEditText(QStringLiteral("after repair"));
        child<QComboBox>(dialog, "Data1")->setEditText(QStringLiteral("ACME"));
        child<QCheckBox>(dialog, "SaveAsDefault")->setChecked(true);
        dialog.okButton()->click();
        // A default that cannot be written shows message 8150 and leaves the dialog open, the
        // record's name and data untouched and the static flag off.
        if (!writable) {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(fake.shownBoxes().back().number, 8150);
            EXPECT_EQ(record.sample.Text(t_xycomment::Name), "");
            EXPECT_EQ(record.recordData[0], "a");
            EXPECT_FALSE(T_wek_kiv_messoptionsdialog::SaveAsDefault());
            continue;
        }
        EXPECT_EQ(dialog.result(), T_kiv_messoptionsdialog::ResultOk);
        EXPECT_EQ(record.sample.Text(t_xycomment::Name), "RT 400");
        EXPECT_EQ(record.recordData[0], "ACME");
        // Index 3 had no combo, so Ok keeps the record's "d".
        EXPECT_EQ(record.recordData[3], "d") << "a datum not shown is kept";
        EXPECT_TRUE(T_wek_kiv_messoptionsdialog::SaveAsDefault());
    }
    // Reads back the kiv.DAT written by the writable pass. The typed name, comment and Data1 come
    // back, and data[2] keeps the record's "c".
    t_protokollzusatz reread;
    reread.ReadData(folder.File("kiv.DAT"));
    const AdditionalRecordData next = reread.ForNewMeasurement();
    EXPECT_EQ(next.name, "RT 400");
    EXPECT_EQ(next.comment, "after repair");
    EXPECT_EQ(next.data[0], "ACME");
    EXPECT_EQ(next.data[2], "c");
}

// Ok hands the name and the surface choice to the record and opens the measurement with its
// journal: the readings are corrected by the surfaces chosen. Cancel starts nothing.
TEST_F(MeasurementWindows, OnlyOkStartsTheMeasurementWithTheChosenSurfaces) {
    const t_kivvorlage t = overPolygon();
    const std::string journal = folder.File("kiv.JRN");
    {
        t_kivdaten record;
        std::unique_ptr<WindowMeasurement> measurement;
        // Cancel after typing a name and choosing descending.
        whenOpen<T_kiv_messoptionsdialog>([](T_kiv_messoptionsdialog& dialog) {
            child<QComboBox>(dialog, "Name")->setEditText(QStringLiteral("Cancelled"));
            dialog.orderButton(1)->setChecked(true);
            dialog.cancelButton()->click();
        });
        // With Cancel no measurement is made, the process is not active and no journal file
        // exists.
        EXPECT_EQ(StartNewMeasurement(nullptr, *process, settings, additional, t, record, journal,
                                      "", measurement),
                  WindowMeasurement::Started::Cancelled);
        EXPECT_FALSE(measurement);
        EXPECT_FALSE(process->Query(t_kiv_messung::QueryCode::Active));
        EXPECT_FALSE(std::filesystem::exists(journal));
        // 0 is the value after the fixture's ForgetSurfaceChoice, so the descending choice on the
        // cancelled dialog was not kept.
        EXPECT_EQ(T_kiv_messoptionsdialog::LastSurfaceOrder(), 0) << "nothing remembered";
    }

    t_kivdaten record;
    std::unique_ptr<WindowMeasurement> measurement;
    whenOpen<T_kiv_messoptionsdialog>([](T_kiv_messoptionsdialog& dialog) {
        child<QComboBox>(dialog, "Name")->setEditText(QStringLiteral("RT 400"));
        dialog.orderButton(1)->setChecked(true);
        dialog.firstSurfaceField()->SetValue(12);
        dialog.okButton()->click();
    });
    // The file proposed to the measurement; the command-line resume below writes it.
    const std::string proposed = folder.File("Proposed.ASC");
    ASSERT_EQ(StartNewMeasurement(nullptr, *process, settings, additional, t, record, journal,
                                  proposed, measurement),
              WindowMeasurement::Started::Ok);
    ASSERT_TRUE(measurement);
    EXPECT_TRUE(process->Query(t_kiv_messung::QueryCode::Running));
    EXPECT_EQ(record.sample.Text(t_xycomment::Name), "RT 400");

    // Descending from surface 12: positions 1, 2, 3 meet surfaces 12, 11, 10, whose
    // calibration is taken off the reading.
    for (int p = 1; p <= 3; ++p)
        ASSERT_EQ(take(10.0), t_kiv_messung::Taken);
    // Traced: position 1 gives 10.0 - xError(11) = 10.0 - 5.75 = 4.25, position 2 gives 4.75 and
    // position 3 gives 5.25.
    for (int p = 1; p <= 3; ++p)
        EXPECT_DOUBLE_EQ(stored(record, p), 10.0 - xError(kSurfaces - p)) << "position " << p;

    // The journal that `kiv measure` would continue holds the same choice and every reading.
    const auto kept = MeasurementSession::ReadInterrupted(journal);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->header.name, "RT 400");
    EXPECT_EQ(kept->header.templateName, "Over P12");
    EXPECT_EQ(kept->header.surfaceOrder, 1);
    EXPECT_EQ(kept->header.firstSurface, 12);
    EXPECT_EQ(kept->readings.size(), 3u);

    // Finished, the journal waits for the document to be saved; a new measurement may not
    // start over it until then.
    process->Finish(t_kiv_messung::FinishCode::Completed);
    measurement->Ended(t_kiv_messung::FinishCode::Completed);
    process->End(t_kiv_messung::FinishCode::Completed);
    EXPECT_TRUE(std::filesystem::exists(journal));
    t_kivdaten another;
    std::unique_ptr<WindowMeasurement> refused;
    // A new start over the waiting journal is refused with InterruptedWaiting and message 8186.
    EXPECT_EQ(StartNewMeasurement(nullptr, *process, settings, additional, t, another, journal,
                                  proposed, refused),
              WindowMeasurement::Started::InterruptedWaiting);
    EXPECT_EQ(fake.shownBoxes().back().number, 8186);
    // Should the program die now, `kiv measure --resume` takes the journal up and writes the
    // file the windows proposed.
    const std::string left = ReadBytes(journal);
    const std::string keys = folder.File("keys.txt");
    // The only key sent to the resumed program is F8.
    std::ofstream(keys, std::ios::binary) << "F8\n";
    const ProgramOutput resumed = RunProgram("\"" KIV_PROGRAM "\" measure --resume --home " +
                                             folder.Path() + " --keys < " + keys);
    ASSERT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
    t_kivdaten written;
    // The resumed program wrote the proposed file. Its readings match the record position by
    // position.
    ASSERT_TRUE(LoadMeasurement(proposed, written));
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(stored(written, p), stored(record, p)) << "position " << p;
    // As the windows left it: saving the document releases it.
    std::ofstream(journal, std::ios::binary) << left;
    measurement->Release();
    EXPECT_FALSE(std::filesystem::exists(journal));
}

// A journal as a crash leaves it: two of three readings taken, nothing ended.
class InterruptedMeasurement : public MeasurementWindows {
protected:
    // The record and session are local. Two of the three readings are taken against the journal,
    // and then the process is replaced, so none is active when the tests begin.
    void SetUp() override {
        const t_kivvorlage t = overPolygon();
        t_kivdaten record;
        MeasurementSession session(*process, record, journal);
        MeasurementSession::Start start;
        start.templateName = t.name;
        start.name = "Crashed";
        session.PrepareNew(t, start);
        ASSERT_TRUE(process->Prepare(&record));
        ASSERT_EQ(session.Open(), MeasurementSession::Opened::Ok);
        ASSERT_EQ(take(1.0), t_kiv_messung::Taken);
        ASSERT_EQ(take(2.0), t_kiv_messung::Taken);
        // The process forgets the measurement as a new start of the program would.
        process =
            std::make_unique<t_kiv_messung>(settings, StoreKind::IniFile, folder.File("kiv.INI"));
        process->AssignChannels();
    }

    // Initialized before SetUp runs, so SetUp can already write to this path.
    const std::string journal = folder.File("kiv.JRN");
};

// Save, discard or decide later: what is left of the readings in each case.
TEST_F(InterruptedMeasurement, OfferedChoicesKeepOrEndTheJournal) {
    struct Case {
        const char* what;
        std::vector<int> answers;
        ResumeOffer::Choice choice;
        bool journalStays;
    };
    // Answers are queued to the fake message boxes in order. Cancel keeps the journal. Abort then
    // No keeps it too. No alone saves, and Abort then Yes discards.
    const Case cases[] = {
        {"later", {mrCancel}, ResumeOffer::Choice::Kept, true},
        {"discard, then not sure", {mrAbort, mrNo}, ResumeOffer::Choice::Kept, true},
        {"save", {mrNo}, ResumeOffer::Choice::Saved, false},
        {"discard", {mrAbort, mrYes}, ResumeOffer::Choice::Discarded, false},
    };
    const std::string saved = folder.File("Taken.ASC");
    // Every file request is answered with Taken.ASC, so the save case writes there.
    SetFileChooser([&](const FileDialogRequest&, std::string& name) {
        name = saved;
        return true;
    });
    const std::string left = ReadBytes(journal);
    // Begun without a proposed file: the command line has to be told where to write it.
    const ProgramOutput noFile = RunProgram("\"" KIV_PROGRAM "\" measure --resume --home " +
                                            folder.Path() + " --keys < /dev/null");
    EXPECT_EQ(noFile.exitCode, 2) << noFile.out << noFile.err;
    EXPECT_NE(noFile.err.find("--out"), std::string::npos) << noFile.err;
    EXPECT_EQ(ReadBytes(journal), left);
    // Taken up there, keys that end before the measurement does leave its readings waiting.
    const ProgramOutput ended =
        RunProgram("\"" KIV_PROGRAM "\" measure --resume --home " + folder.Path() + " --out " +
                   folder.File("Out.ASC") + " --keys < /dev/null");
    EXPECT_EQ(ended.exitCode, 5) << ended.out << ended.err;
    const auto waiting = MeasurementSession::ReadInterrupted(journal);
    ASSERT_TRUE(waiting) << ended.err;
    EXPECT_EQ(waiting->readings.size(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same journal bytes, since saving and discarding remove the
        // file.
        std::ofstream(journal, std::ios::binary | std::ios::trunc) << left;
        for (int answer : c.answers)
            fake.queueAnswer(answer);
        const size_t before = fake.shownBoxes().size();
        // The record callback fails the test if called; none of these choices asks for a record.
        const ResumeOffer offer =
            OfferInterruptedMeasurement(*process, settings, journal, nullptr, [] {
                ADD_FAILURE() << "no record is needed";
                return nullptr;
            });
        EXPECT_EQ(offer.choice, c.choice);
        EXPECT_EQ(std::filesystem::exists(journal), c.journalStays);
        ASSERT_GT(fake.shownBoxes().size(), before);
        // The first box shown for this case names the template, the measurement and the count of
        // readings taken.
        const std::string& text = fake.shownBoxes()[before].text;
        EXPECT_NE(text.find("Over P12"), std::string::npos) << text;
        EXPECT_NE(text.find("Crashed"), std::string::npos) << text;
        EXPECT_NE(text.find("Readings taken: 2 of 3"), std::string::npos) << text;
    }
    // The file saved holds what was taken, the step not taken empty.
    t_kivdaten file;
    ASSERT_TRUE(LoadMeasurement(saved, file));
    EXPECT_DOUBLE_EQ(stored(file, 1), 1.0 + xError(0));
    EXPECT_DOUBLE_EQ(stored(file, 2), 2.0 + xError(1));
    EXPECT_EQ(stored(file, 3), -999.0);
    EXPECT_EQ(file.sample.Text(t_xycomment::Name), "Crashed");

    // The last case discarded the journal, so nothing is offered and no callback is needed.
    const ResumeOffer none = OfferInterruptedMeasurement(*process, settings, journal, nullptr, {});
    EXPECT_EQ(none.choice, ResumeOffer::Choice::NoneWaiting);
}

// `kiv measure` killed after two readings; the windows continue it at the next start and end
// with the same file as a measurement never interrupted.
TEST_F(MeasurementWindows, AMeasurementKilledIsContinuedToTheSameFile) {
    const std::string home = folder.Path();
    // A template list with one template named Two, in the folder that --home points to.
    std::ofstream(folder.File("kiv.MVL"), std::ios::binary)
        << "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\n"
           "Item0_1=_'Two';''_\r\nItem0_2=0;1;2;0;0;90;1;0;0;0;1;0;0\r\n"
           "Item0_3=__\r\nItem0_4=__\r\n";
    // Each string enters one X value and presses F5; the last adds F8. Two positions in two
    // directions make the four readings checked at the end.
    const std::string keys[] = {"X 1.5\nF5\n", "X -2\nF5\n", "X 0.25\nF5\n", "X 4\nF5\nF8\n"};
    const std::string input = folder.File("keys.txt");
    std::ofstream(input, std::ios::binary) << keys[0] + keys[1] + keys[2] + keys[3];
    const std::string whole = folder.File("whole.ASC");
    // An uninterrupted run of the same input gives the reference file.
    const ProgramOutput uninterrupted =
        RunProgram("\"" KIV_PROGRAM "\" measure --home " + home + " --template Two --out " + whole +
                   " --name Table --keys < " + input);
    ASSERT_EQ(uninterrupted.exitCode, 0) << uninterrupted.out << uninterrupted.err;

    const std::string journal = folder.File("kiv.JRN");
    {
        ChildProcess killed(KIV_PROGRAM,
                            {"measure", "--home", home, "--template", "Two", "--out",
                             folder.File("M.ASC"), "--name", "Table", "--keys"},
                            true);
        killed.Write(keys[0] + keys[1]);
        std::string output;
        // Polls in steps of 50 for at most 20000 until the output shows "reading step 2 ". Each
        // read must succeed, and the child is then killed.
        for (int waited = 0; output.find("reading step 2 ") == std::string::npos && waited < 20000;
             waited += 50)
            ASSERT_TRUE(killed.ReadFor(50, output)) << output;
        killed.Signal(SIGKILL);
    }
    // The kill left the journal behind for the windows to find.
    ASSERT_TRUE(std::filesystem::exists(journal));

    t_kivdaten record;
    // Yes continues the measurement, and the callback supplies the record it fills.
    fake.queueAnswer(mrYes);
    ResumeOffer offer =
        OfferInterruptedMeasurement(*process, settings, journal, nullptr, [&] { return &record; });
    ASSERT_EQ(offer.choice, ResumeOffer::Choice::Continued);
    ASSERT_TRUE(offer.measurement);
    EXPECT_NE(fake.shownBoxes().back().text.find("Readings taken: 2 of 4"), std::string::npos)
        << fake.shownBoxes().back().text;
    // The readings taken are in the record, and the status window opens at the third step.
    EXPECT_EQ(stored(record, 1), 1.5);
    EXPECT_EQ(stored(record, 2), -2.0);
    EXPECT_EQ(process->Step(), 3);
    ASSERT_EQ(take(0.25), t_kiv_messung::Taken);
    ASSERT_EQ(take(4.0), t_kiv_messung::Taken);
    process->Finish(t_kiv_messung::FinishCode::Completed);
    offer.measurement->Ended(t_kiv_messung::FinishCode::Completed);
    const std::string continued = folder.File("continued.ASC");
    // Saved through the continued session before End; after End the journal is gone.
    ASSERT_TRUE(offer.measurement->Session().Save(continued));
    process->End(t_kiv_messung::FinishCode::Completed);
    EXPECT_FALSE(std::filesystem::exists(journal));

    t_kivdaten a, b;
    ASSERT_TRUE(LoadMeasurement(whole, a));
    ASSERT_TRUE(LoadMeasurement(continued, b));
    // The continued file must match the reference run in template lines, name, and each reading's
    // value and flags.
    EXPECT_EQ(a.Template().Lines(), b.Template().Lines());
    EXPECT_EQ(a.sample.Text(t_xycomment::Name), b.sample.Text(t_xycomment::Name));
    for (int direction : {0, 1})
        for (int p : {1, 2}) {
            const MeasuredValue* x = a.ReadingCell(0, 1, direction, p);
            const MeasuredValue* y = b.ReadingCell(0, 1, direction, p);
            ASSERT_TRUE(x && y);
            EXPECT_EQ(x->Value(), y->Value()) << direction << "/" << p;
            EXPECT_EQ(x->flags, y->flags) << direction << "/" << p;
        }
}

} // namespace
