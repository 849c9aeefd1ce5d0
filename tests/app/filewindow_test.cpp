#include "app/documents/comparedialog.h"
#include "app/documents/compensationdialog.h"
#include "app/documents/filerptparamwindow.h"
#include "app/documents/kivfilecontrol.h"
#include "app/documents/kivfilewindow.h"
#include "app/kivmainform.h"
#include "app/settings/mspezdialog.h"
#include "app/startupconfiguration.h"
#include "base/messageboxes.h"
#include "base/programfile.h"
#include "cli/comparecommand.h"
#include "cli/compensatecommand.h"
#include "controls/grafikpanel.h"
#include "controls/grafikparameterdialog.h"
#include "controls/numericedit.h"
#include "data/kivdaten.h"
#include "platform/fake/fakeservices.h"
#include "report/recordchart.h"
#include "report/reportheader.h"
#include "report/reportpage.h"
#include "report/valuetable.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"
#include "support/channelfixture.h"
#include "support/testfolder.h"
#include "support/whenopen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string fixture(const char* name) {
    return std::string(KIV_FIXTURES) + "/" + name;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FileWindow : public ::testing::Test {
protected:
    void SetUp() override {
        platform::install(&fake);
        SetProgramLocation(folder.Path(), "kiv");
        settings = NewGlobalSettings(folder.Path() + "/");
    }
    void TearDown() override {
        window.reset();
        platform::install(nullptr);
    }

    // The document window of a measured-value file, as the main window opens it.
    T_kivfilewindow& open(const std::string& path) {
        auto control = std::make_unique<t_kivfilecontrol>(settings.get(), nullptr, nullptr, &list);
        EXPECT_TRUE(control->LoadFile(path, t_nuvfilecontrol::kAfterOpen)) << path;
        t_kivfilecontrol* c = control.get();
        window.reset(NewMeasurementWindow(std::move(control), nullptr));
        c->WindowOpened(t_nuvfilecontrol::kAfterOpen);
        window->show();
        c->Notify(t_nuvfilecontrol::kKeepUnchanged, 0);
        return *window;
    }
    // A window on a measurement made here: `logX`/`logY` say which channels it measured.
    T_kivfilewindow& measured(bool logX, bool logY, int cycles) {
        auto control = std::make_unique<t_kivfilecontrol>(settings.get(), nullptr, nullptr, &list);
        const t_kivvorlage t = ChannelTemplate(5, cycles).LogX(logX).LogY(logY);
        EXPECT_TRUE(control->CreateDataFor(3, 0, &t));
        auto& record = *control->Record();
        record.sample.SetText(t_xycomment::Name, "Made here");
        for (int channel : {0, 1})
            if (record.Channel(channel)->active)
                for (int k = 1; k <= cycles; ++k)
                    for (int d = 0; d < 2; ++d)
                        for (int p = 0; p < 5; ++p)
                            record.Channel(channel)->CycleColumn(k, d)[p].Store(0.5 * p + k - d);
        record.Update();
        t_kivfilecontrol* c = control.get();
        window.reset(NewMeasurementWindow(std::move(control), nullptr));
        c->WindowOpened(t_nuvfilecontrol::kAfterOpen);
        window->show();
        return *window;
    }

    void trigger(QWidget& w, const char* name) {
        QAction* action = w.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    template <typename T> T* child(QWidget& w, const char* name) {
        T* found = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    platform::fake::FakeServices fake;
    TestFolder folder;
    std::unique_ptr<t_elcglobalobject> settings;
    t_nuvfilelist list;
    std::unique_ptr<T_kivfilewindow> window;
};

// The pages follow the channels measured: a chart page only for a channel with readings.
TEST_F(FileWindow, PagesFollowTheMeasuredChannels) {
    struct Case {
        bool x, y;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(std::string(c.x ? "X" : "") + (c.y ? "Y" : ""));
        T_kivfilewindow& w = measured(c.x, c.y, 2);
        QTabWidget* pages = w.Pages();
        ASSERT_EQ(pages->count(), 4);
        EXPECT_EQ(pages->tabText(T_kivfilewindow::TextPage), "Report text");
        EXPECT_EQ(pages->tabText(T_kivfilewindow::ReportPageIndex), "Report");
        EXPECT_TRUE(pages->isTabVisible(T_kivfilewindow::TextPage));
        EXPECT_EQ(pages->isTabVisible(T_kivfilewindow::ChartXPage), c.x);
        EXPECT_EQ(pages->isTabVisible(T_kivfilewindow::ChartYPage), c.y);
        EXPECT_TRUE(pages->isTabVisible(T_kivfilewindow::ReportPageIndex));
        // A channel that is not measured draws no series on its chart.
        EXPECT_EQ(w.ChartPanel(0)->Chart().Extra().empty(), !c.x);
        EXPECT_EQ(w.ChartPanel(1)->Chart().Extra().empty(), !c.y);
    }
}

// The chart pages show the data fitted from the start, at any size the window takes, after
// every change of the view, and as Optimize would make them; the operator's zoom is kept until
// Fit (Home), and undo after Fit brings the zoom back.
TEST_F(FileWindow, ChartsAreFittedToTheDataAndKeepAZoom) {
    T_kivfilewindow& w = open(fixture("pitch-40x2.ASC"));
    w.Pages()->setCurrentIndex(T_kivfilewindow::ChartXPage);
    t_2dgrafikpanel& panel = *w.ChartPanel(0);
    struct Scale {
        double xLow, xHigh, yLow, yHigh;
        bool operator==(const Scale&) const = default;
    };
    auto shown = [&] {
        QCoreApplication::processEvents();
        const t_2dgrafik& c = panel.Chart();
        return Scale{c.xAxis.PixelToValue(0), c.xAxis.PixelToValue(c.xAxis.UsableLength()),
                     c.yAxis.PixelToValue(0), c.yAxis.PixelToValue(c.yAxis.UsableLength())};
    };
    for (QSize size : {QSize(900, 700), QSize(1400, 1000), QSize(700, 500)}) {
        SCOPED_TRACE(size.width());
        w.resize(size);
        const Scale opened = shown();
        // The positions 0° … 351° over the x axis, not a corner of it.
        EXPECT_LE(opened.xLow, 0.0);
        EXPECT_GE(opened.xHigh, 351.0);
        EXPECT_LT(opened.xHigh, 1.2 * 351.0);
        EXPECT_LT(opened.yHigh - opened.yLow, 30.0); // the readings lie within ±5''
        w.OptimizeGraphics();
        EXPECT_EQ(shown(), opened);
    }
    const Scale fitted = shown();
    // The operator zooms: a new size keeps the zoom; Home fits; undo brings the zoom back.
    panel.Chart().yAxis.SetRealParam(t_grafikachse::Step, panel.Chart().yAxis.StepValue() / 4);
    panel.SetIntProperty(13, panel.IntProperty(13)); // a change of scale of the operator's
    const Scale zoomed = shown();
    EXPECT_FALSE(panel.IsFitted());
    w.resize(w.size() + QSize(10, 0));
    EXPECT_EQ(shown().yLow, zoomed.yLow);
    QTest::keyClick(&panel, Qt::Key_Home);
    EXPECT_TRUE(panel.IsFitted());
    EXPECT_EQ(shown().yHigh - shown().yLow, fitted.yHigh - fitted.yLow);
    panel.Chart().ScaleCommand(t_2dgrafik::UndoScale, false, true);
    EXPECT_EQ(shown().yLow, zoomed.yLow);
    EXPECT_EQ(shown().yHigh, zoomed.yHigh);
    // Another view is shown whole again.
    w.SelectEvaluation(3, 5);
    EXPECT_TRUE(panel.IsFitted());
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    t_2dgrafik probe;
    RecordChart backlash(probe, *w.Record(), 0);
    backlash.SelectSeries();
    ASSERT_TRUE(backlash.DrawnExtent(xMin, xMax, yMin, yMax));
    EXPECT_LE(shown().yLow, yMin);
    EXPECT_GE(shown().yHigh, yMax);
    EXPECT_LT(shown().yHigh - shown().yLow, 4 * (yMax - yMin) + 1);
}

// The chart parameters of a chart page offer only what the page's chart uses: no scaling bars,
// no border or cross hairs, no relative position of the axes.
TEST_F(FileWindow, ChartParametersOfferOnlyWhatTheChartUses) {
    T_kivfilewindow& w = open(fixture("rotary-4x2.ASC"));
    bool seen = false;
    whenOpen<T_2dgrafik_parameterdialog>([&](T_2dgrafik_parameterdialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.Pages().currentIndex(), T_2dgrafik_parameterdialog::AxesPage);
        EXPECT_FALSE(dialog.Pages().isTabVisible(T_2dgrafik_parameterdialog::RepresentationPage));
        EXPECT_TRUE(dialog.Pages().isTabVisible(T_2dgrafik_parameterdialog::GridPage));
        for (const char* name : {"X_AxisDistance", "Y_AxisDistance"})
            EXPECT_FALSE(child<QWidget>(dialog, name)->isVisibleTo(&dialog)) << name;
        EXPECT_TRUE(child<QWidget>(dialog, "X_NullPos")->isVisibleTo(&dialog));
        dialog.reject();
    });
    w.ChartPanel(0)->parameterDialogOpener(*w.ChartPanel(0));
    EXPECT_TRUE(seen);
}

TEST_F(FileWindow, OpensAMeasuredValueFileWithItsRecordAndReport) {
    T_kivfilewindow& w = open(fixture("rotary-4x2.ASC"));
    EXPECT_FALSE(w.Control()->IsChanged());
    EXPECT_EQ(w.Pages()->count(), 4);
    EXPECT_GT(w.Report().Size().height, 0);
    // The header names the sample and the standard of the file.
    std::string header;
    for (const std::string& line : w.Report().HeaderCommands())
        header += line + "\n";
    EXPECT_NE(header.find(w.Record()->ParameterText(t_kivdaten::ParameterTextKind::StandardName)),
              std::string::npos);
}

// A record made from another template and a changed sample name reach the report at once.
TEST_F(FileWindow, ReportFollowsTheRecordTextAndTheFileSettings) {
    T_kivfilewindow& w = open(fixture("rotary-4x2.ASC"));
    t_kivdaten& record = *w.Record();
    record.SetFlag(t_kivdaten::ShowText, true);
    const std::string custom = folder.File("CUSTOM.PVL");
    std::ofstream(custom) << "Custom record for @NAME@\r\nSecond line\r\n";
    SetFileChooser([&custom](const FileDialogRequest&, std::string& name) {
        name = custom;
        return true;
    });
    trigger(w, "CMRecordLoadTemplate");
    SetFileChooser({});
    QCoreApplication::processEvents();
    auto textLines = [&w] {
        std::vector<std::string> lines;
        for (const ReportBlock& b : w.Report().PageLayout().blocks)
            if (b.kind == ReportBlock::Kind::TextLine)
                lines.push_back(w.CurrentReportSettings().recordText.at(size_t(b.line)));
        return lines;
    };
    ASSERT_FALSE(textLines().empty());
    EXPECT_EQ(textLines().front(), "Custom record for " + record.sample.Text(t_xycomment::Name));

    // As the file settings dialog leaves it: the name changed, then update code 1.
    record.sample.SetText(t_xycomment::Name, "Table 7");
    w.Update(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(textLines().front(), "Custom record for Table 7");
    std::string header;
    for (const std::string& line : w.Report().HeaderCommands())
        header += line;
    EXPECT_NE(header.find("Table 7"), std::string::npos);
    EXPECT_TRUE(w.Control()->IsChanged());
}

// File → Settings: what a page stored before Cancel stays in the measurement, so every page
// shows it and closing asks to save it; what was only typed goes with Cancel.
TEST_F(FileWindow, FileSettingsStoredBeforeCancelAreKeptAndOfferedForSaving) {
    using Dialog = T_kiv_mspezdialog;
    struct Case {
        const char* what;
        const char* name; // typed on the general page
        bool leavePage;   // the page is left, which stores it
        bool pressOk;     // else Cancel
        bool kept;        // the name reaches the report and the document is changed
    };
    const Case cases[] = {
        {"typed, then cancelled", "Typed only", false, false, false},
        {"stored by leaving the page, then cancelled", "Left page", true, false, true},
        {"confirmed", "Confirmed", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        T_kivfilewindow& w = open(fixture("rotary-4x2.ASC"));
        const std::string before = w.Record()->sample.Text(t_xycomment::Name);
        whenOpen<Dialog>([&](Dialog& dialog) {
            child<QComboBox>(dialog, "Name")->setEditText(QString::fromLatin1(c.name));
            if (c.leavePage) {
                EXPECT_TRUE(dialog.SetActivePage(Dialog::EvaluationPage));
            }
            dialog.button(c.pressOk ? Dialog::ResultOk : Dialog::ResultCancel)->click();
        });
        w.FileSettings();
        const std::string expected = c.kept ? c.name : before;
        EXPECT_EQ(w.Record()->sample.Text(t_xycomment::Name), expected);
        std::string header;
        for (const std::string& line : w.Report().HeaderCommands())
            header += line;
        EXPECT_NE(header.find(expected), std::string::npos) << header;
        EXPECT_EQ(w.Control()->IsChanged(), c.kept);
        const size_t boxes = fake.shownBoxes().size();
        if (c.kept) fake.queueAnswer(mrNo); // close without saving
        EXPECT_TRUE(w.Control()->CanClose());
        ASSERT_EQ(fake.shownBoxes().size(), boxes + (c.kept ? 1 : 0));
        if (c.kept) {
            EXPECT_NE(fake.shownBoxes().back().text.find("rotary-4x2.ASC"), std::string::npos);
        }
    }
}

// Lines shown live while File → Settings is open are drawn at once, on the chart pages and in
// the report's legend, but leave the document unchanged; Cancel draws the lines it had again.
TEST_F(FileWindow, FileSettingsDrawLiveLinesAtOnceAndTakeThemBackOnCancel) {
    using Dialog = T_kiv_mspezdialog;
    settings->SetFlag2(GlobalFlag2::MayEditCharts, true);
    T_kivfilewindow& w = open(fixture("rotary-4x2.ASC"));
    t_kivdaten& record = *w.Record();
    // The file names no title datum; the dialog would take the name as one, a change of its own.
    record.recordDataIndex = RecordDataIndex::SampleName;
    record.SetFlag(t_kivdaten::ShowGraphics, true);
    record.SetFlag(t_kivdaten::ShowLegend, true);
    w.Update(T_kivfilewindow::UpdateCode::ReportLayout);
    // The colours of the legends' samples (" C<colour>"), those of the chart pages and the
    // report alike.
    auto legendColours = [&w] {
        std::vector<std::string> colours;
        for (int channel : {0, 1})
            for (const t_2dgrafikobject* entry : LegendSeries(*w.Record(), channel))
                colours.push_back(
                    " C" + std::to_string(entry->GetStyle(t_drawobject::StyleIndex::PenColour)));
        return colours;
    };
    const std::vector<std::string> drawn = legendColours();
    ASSERT_FALSE(drawn.empty());
    constexpr int kGreen = 0x008000;
    const std::string green = " C" + std::to_string(kGreen);
    ASSERT_EQ(std::count(drawn.begin(), drawn.end(), green), 0);
    whenOpen<Dialog>([&](Dialog& dialog) {
        ASSERT_TRUE(dialog.SetActivePage(Dialog::ChartPage));
        child<QCheckBox>(dialog, "LiveUpdate")->setChecked(true);
        // Every curve of every channel offered green: whichever the legend shows turn green.
        auto* channels = child<QComboBox>(dialog, "ChartChannel");
        auto* curves = child<QListWidget>(dialog, "ChartFunctions");
        auto* colour = child<QComboBox>(dialog, "ChartColour");
        for (int channel = 0; channel < channels->count(); ++channel) {
            channels->setCurrentIndex(channel);
            for (int row = 0; row < curves->count(); ++row) {
                curves->setCurrentRow(row);
                colour->setCurrentIndex(colour->findData(kGreen));
            }
        }
        const std::vector<std::string> live = legendColours();
        EXPECT_EQ(live.size(), drawn.size());
        EXPECT_EQ(std::count(live.begin(), live.end(), green), std::ssize(live));
        EXPECT_FALSE(w.Control()->IsChanged());
        dialog.button(Dialog::ResultCancel)->click();
    });
    w.FileSettings();
    EXPECT_EQ(legendColours(), drawn);
    EXPECT_FALSE(w.Control()->IsChanged());
}

// Each command of the evaluation menu re-evaluates under its standard and view; afterwards only
// its own items are checked, and tables and report show the new standard's figures.
TEST_F(FileWindow, EvaluationCommandsSwitchStandardAndViewWithNothingStale) {
    struct Case {
        const char* action;
        int standard, view;
        const char* checkedMenu;
        const char* characteristicRow; // a row caption only this standard's table has
    };
    const Case cases[] = {
        {"CMIso230View5", 3, 5, "CMIso230", "BL"},
        {"CMVdi2617View0", 2, 0, "CMVdi2617", "US"},
        {"CMIso230View2", 3, 2, "CMIso230", "BL"},
        {"CMVdi3441View1", 1, 1, "CMVdi3441", "US"},
    };
    T_kivfilewindow& w = measured(true, true, 2);
    w.Record()->SetFlag(t_kivdaten::ShowTable, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        trigger(w, c.action);
        EXPECT_EQ(w.Record()->Standard(), c.standard);
        EXPECT_EQ(w.Record()->ChartView(), c.view);
        for (const char* menu : {"CMVdi3441", "CMVdi2617", "CMIso230"}) {
            QMenu* m = child<QMenu>(w, menu);
            EXPECT_EQ(m->menuAction()->isChecked(), std::string(menu) == c.checkedMenu) << menu;
            for (QAction* a : m->actions())
                EXPECT_EQ(a->isChecked(), a->objectName() == c.action)
                    << a->objectName().toStdString();
        }
        for (const char* button : {"TBVdi3441", "TBVdi2617", "TBIso230"})
            EXPECT_EQ(child<QAction>(w, button)->isChecked(),
                      std::string(button).substr(2) == std::string(c.checkedMenu).substr(2));
        // The table and the report are the ones of the standard chosen now.
        const std::string table = w.ValueTableText(0);
        EXPECT_NE(table.find("\r\n" + std::string(c.characteristicRow) + "\t"), std::string::npos)
            << table;
        std::string header;
        for (const std::string& line : w.Report().HeaderCommands())
            header += line;
        EXPECT_NE(
            header.find(w.Record()->ParameterText(t_kivdaten::ParameterTextKind::StandardName)),
            std::string::npos);
    }
}

// The panel enables a choice only where it can take effect, and reading back stores only the
// choices that are enabled: a disabled box keeps the flag the measurement had.
TEST_F(FileWindow, ReportParametersReadBackOnlyWhatIsEnabled) {
    T_kivfilewindow& w = measured(false, true, 2); // only Y measured
    t_kivdaten& record = *w.Record();
    record.SetFlag(t_kivdaten::ShowX, true);
    record.SetFlag(t_kivdaten::ShowY, true);
    record.SetFlag(t_kivdaten::ShowText, true);
    record.SetFlag(t_kivdaten::ShowGraphics, true);
    record.SetFlag(t_kivdaten::ShowTable, true);
    record.SetFlag(t_kivdaten::TableRealValues, true);
    T_kiv_filerptparamwindow& panel = *w.ReportParameters();
    panel.ShowFor(record, {20, 9, 10});
    auto box = [&](const char* name) { return child<QCheckBox>(panel, name); };

    EXPECT_FALSE(box("CBEvaluationX")->isEnabled());
    EXPECT_TRUE(box("CBEvaluationY")->isEnabled());
    EXPECT_TRUE(box("CBLegend")->isEnabled());
    EXPECT_TRUE(child<QWidget>(panel, "SEColumns")->isEnabled());

    struct Step {
        const char* what;
        const char* box;
        bool tick;
        std::vector<const char*> enabled, disabled;
    };
    const Step steps[] = {
        {"no graphics: no legend", "CBGraphics", false, {"CBTable"}, {"CBLegend"}},
        {"no table: none of its choices",
         "CBTable",
         false,
         {"CBGraphics"},
         {"CBRealValues", "CBDifferences", "CBShowUnit", "RGUnit", "SETableFont", "SEColumns"}},
        {"no text: no text font", "CBReportText", false, {}, {"SETextFont"}},
        {"no evaluation: neither charts nor table",
         "CBEvaluationY",
         false,
         {},
         {"CBGraphics", "CBTable", "CBLegend"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        box(s.box)->setChecked(s.tick);
        for (const char* name : s.enabled)
            EXPECT_TRUE(child<QWidget>(panel, name)->isEnabled()) << name;
        for (const char* name : s.disabled)
            EXPECT_FALSE(child<QWidget>(panel, name)->isEnabled()) << name;
    }
    // Read back after the last change: what was enabled is stored, the rest kept.
    EXPECT_TRUE(record.Flag(t_kivdaten::ShowX)); // X disabled throughout: kept
    EXPECT_FALSE(record.Flag(t_kivdaten::ShowY));
    EXPECT_FALSE(record.Flag(t_kivdaten::ShowText));
    EXPECT_FALSE(record.Flag(t_kivdaten::ShowGraphics)); // stored while it was enabled
    EXPECT_FALSE(record.Flag(t_kivdaten::ShowTable));
    EXPECT_TRUE(record.Flag(t_kivdaten::TableRealValues));
    EXPECT_EQ(panel.CurrentValues().columns, 20);
    EXPECT_EQ(panel.CurrentValues().tableFont, 9);
    EXPECT_EQ(panel.CurrentValues().textFont, 10);
    // The window took the values over into the settings the report is laid out with.
    EXPECT_EQ(w.CurrentReportSettings().maxColumns, 20);
    EXPECT_EQ(w.CurrentReportSettings().tableFontPoints, 9);
    // A report choice is no change of the readings, but closing asks before it is lost.
    EXPECT_FALSE(w.Control()->IsChanged());
    fake.queueAnswer(mrCancel);
    EXPECT_FALSE(w.FileControl()->CanClose());
    EXPECT_TRUE(w.Control()->IsChanged());
    ASSERT_EQ(fake.shownBoxes().size(), 1u);
}

// The unit radio switches the tables to degrees at once.
TEST_F(FileWindow, ReportUnitChangesTheTableAtOnce) {
    T_kivfilewindow& w = measured(true, false, 2);
    w.Record()->SetFlag(t_kivdaten::ShowTable, true);
    w.Record()->SetFlag(t_kivdaten::ShowUnit, true);
    w.ReportParameters()->ShowFor(*w.Record(), {16, 8, 8});
    EXPECT_NE(w.ValueTableText(0).find("''"), std::string::npos);
    child<QRadioButton>(*w.ReportParameters(), "RBDegrees")->click();
    EXPECT_TRUE(w.Record()->Flag(t_kivdaten::UnitDegrees));
    EXPECT_EQ(w.ValueTableText(0).find("''"), std::string::npos);
    EXPECT_NE(w.ValueTableText(0).find("\xB0"), std::string::npos);
}

// "Copy the X-measured value table" puts table 1 on the clipboard as tab-separated text; the
// command is there only while the table is shown.
TEST_F(FileWindow, CopiesTheValueTableAsTabSeparatedText) {
    T_kivfilewindow& w = open(fixture("rotary-4x2.ASC"));
    t_kivdaten& record = *w.Record();
    const int channel = record.Channel(0)->active ? 0 : 1;
    record.SetFlag(t_kivdaten::ShowTable, true);
    w.Pages()->setCurrentIndex(T_kivfilewindow::ReportPageIndex);
    w.Update(T_kivfilewindow::UpdateCode::ReportLayout);
    trigger(w, channel == 0 ? "CMReportCopyX" : "CMReportCopyY");
    const std::string text = fake.fakeClipboard().text();
    EXPECT_EQ(text, ValueTableText(FillValueTable(record, channel, false, 16, 1)));
    // One line per row, one tab fewer than columns in each, and no line break inside a cell.
    const ValueTable table = FillValueTable(record, channel, false, 16, 1);
    size_t lines = 0, start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), table.columns - 1) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        ++lines;
    }
    EXPECT_EQ(lines + (start < text.size() ? 1 : 0), static_cast<size_t>(table.Rows()));

    record.SetFlag(t_kivdaten::ShowTable, false);
    w.Update(T_kivfilewindow::UpdateCode::Evaluation, 0);
    EXPECT_TRUE(w.ValueTableText(channel).empty());
    EXPECT_FALSE(child<QAction>(w, channel == 0 ? "CMReportCopyX" : "CMReportCopyY")->isEnabled());
}

TEST_F(FileWindow, PdfExportHoldsTheSampleName) {
    T_kivfilewindow& w = open(fixture("rotary-4x2.ASC"));
    const std::string pdf = folder.File("report.pdf");
    ASSERT_TRUE(w.ExportPdf(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const std::string shown = text.readAllStandardOutput().toStdString();
    const std::string name = w.Record()->sample.Text(t_xycomment::Name);
    ASSERT_FALSE(name.empty());
    EXPECT_NE(shown.find(name), std::string::npos) << shown;
    // Nothing is left beside the file.
    EXPECT_EQ(folder.Entries(), 1);
    // A folder that does not exist: told, and no file.
    fake.queueAnswer(1);
    EXPECT_FALSE(w.ExportPdf(folder.File("gone/report.pdf")));
    EXPECT_FALSE(fake.shownBoxes().empty());
}

// The window's compensation export writes, byte for byte, what `kiv compensate` writes for the
// same file and choices.
TEST_F(FileWindow, CompensationExportWritesWhatTheCommandWrites) {
    const std::string path = fixture("turn-12x1.ASC");
    T_kivfilewindow& w = open(path);
    struct Case {
        const char* format;
        int direction;                    // 0 mean, 1 both
        int sign;                         // 0 the format's, 1 deviation, 2 correction
        std::vector<std::string> options; // the same for the command
    };
    const Case cases[] = {
        {"csv", 0, 0, {}},
        {"csv", 1, 2, {"--direction", "both", "--sign", "correction"}},
        {"siemens", 0, 0, {"--axis", "C"}},
        {"linuxcnc", 0, 1, {"--sign", "deviation"}},
        {"fanuc", 0, 0, {"--axis", "C"}},
        {"beckhoff", 1, 0, {"--direction", "both", "--axis", "C"}},
        {"heidenhain", 0, 0, {"--axis", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        T_kiv_compensationdialog dialog(*w.Record(), path);
        child<QComboBox>(dialog, "CBFormat")->setCurrentText(QString::fromLatin1(c.format));
        child<QComboBox>(dialog, "CBDirection")->setCurrentIndex(c.direction);
        child<QComboBox>(dialog, "CBSign")->setCurrentIndex(c.sign);
        child<QLineEdit>(dialog, "EDAxis")->setText(QStringLiteral("C"));
        const std::string mine = folder.File(std::string("window-") + c.format);
        const std::string theirs = folder.File(std::string("command-") + c.format);
        std::vector<std::string> arguments = {path, "--format", c.format, "--out", theirs};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        std::ostringstream out, err;
        const int code = RunCompensate(arguments, out, err);
        EXPECT_EQ(dialog.Table().ok(), code == 0) << err.str();
        if (code != 0) continue;
        ASSERT_TRUE(dialog.WriteTo(mine));
        EXPECT_EQ(readFile(mine), readFile(theirs));
    }
    // The TwinCAT list's header names the axis number given in the dialog.
    T_kiv_compensationdialog dialog(*w.Record(), path);
    child<QComboBox>(dialog, "CBFormat")->setCurrentText(QStringLiteral("beckhoff"));
    child<QSpinBox>(dialog, "SEAxisNumber")->setValue(4);
    ASSERT_TRUE(dialog.Table().ok());
    EXPECT_NE(dialog.Table().text.find("\nkopf.achs_nr 4\n"), std::string::npos);
}

// "Compare with…": the page of the comparison, and written as CSV exactly what `kiv compare`
// writes for the pair; a pair that cannot be compared is told with its numbered message.
TEST_F(FileWindow, CompareWithShowsAndWritesWhatTheCommandDoes) {
    const std::string before = fixture("turn-12x1.ASC");
    const std::string after = folder.File("after.ASC");
    std::string text = readFile(before);
    text.replace(text.find("\n90 #0 #0 #0 2.8 2.2"), 20, "\n90 #0 #0 #0 0.8 0.2");
    std::ofstream(after, std::ios::binary) << text;
    T_kivfilewindow& w = open(after);
    T_kiv_comparedialog dialog(*w.Record(), after, nullptr);
    ASSERT_TRUE(dialog.Compare(before));
    ASSERT_NE(dialog.Page(), nullptr);
    const std::string mine = folder.File("window.csv"), theirs = folder.File("command.csv");
    ASSERT_TRUE(dialog.WriteTo(mine));
    std::ostringstream out, err;
    ASSERT_EQ(RunCompare({before, after, "--out", theirs}, out, err), 0) << err.str();
    EXPECT_EQ(readFile(mine), readFile(theirs));
    // Swapped: the same figures the other way round.
    dialog.Swap();
    ASSERT_TRUE(dialog.WriteTo(mine));
    EXPECT_NE(readFile(mine).find("before," + after + "\nafter," + before + "\n"),
              std::string::npos);

    const size_t boxes = fake.shownBoxes().size();
    fake.queueAnswer(1);
    EXPECT_FALSE(dialog.Compare(fixture("rotary-4x2.ASC")));
    ASSERT_EQ(fake.shownBoxes().size(), boxes + 1);
    EXPECT_NE(fake.shownBoxes().back().text.find("The measurements cannot be compared"),
              std::string::npos);
    EXPECT_EQ(dialog.Page(), nullptr);
}

// The main window opens a measured-value file in the measurement window.
TEST(MeasurementWindowFromMainWindow, OpenDocumentShowsTheMeasurementWindow) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    SetProgramLocation(home.path().toStdString(), "kiv");
    platform::fake::FakeServices fake;
    platform::install(&fake);
    t_nuvapplication application{"KIV", "2.31; 03/2024", "Linux"};
    t_startupconfiguration configuration;
    configuration.Apply({}, application);
    {
        T_kiv_mainform form(application, ProgramArguments{});
        form.setStatusPumpMs(0);
        form.setSplashPauseMs(0);
        QSignalSpy ready(&form, &T_NUVMainForm::startupFinished);
        ASSERT_TRUE(ready.wait(5000));
        auto* window = dynamic_cast<T_kivfilewindow*>(form.OpenDocument(fixture("rotary-4x2.ASC")));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->Pages()->count(), 4);
        EXPECT_EQ(form.documents()->Count(), 1);
        window->close();
        EXPECT_EQ(form.documents()->Count(), 0);
    }
    ResetStoreDefaults();
    platform::install(nullptr);
}

} // namespace
