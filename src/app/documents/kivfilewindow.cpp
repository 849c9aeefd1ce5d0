#include "app/documents/kivfilewindow.h"

#include "app/documents/comparedialog.h"
#include "app/documents/compensationdialog.h"
#include "app/documents/countmarkbar.h"
#include "app/documents/kivfilecontrol.h"
#include "app/settings/mspezdialog.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/safefile.h"
#include "base/shellcommand.h"
#include "charts/grafik.h"
#include "controls/grafikpanel.h"
#include "controls/grafikparameterdialog.h"
#include "controls/printservice.h"
#include "data/kivdaten.h"
#include "platform/qt/qtcanvas.h"
#include "platform/qt/textcodec.h"
#include "platform/services.h"
#include "platform/version.h"
#include "records/printparam.h"
#include "records/protocoleditor.h"
#include "records/protokollzusatz.h"
#include "report/drawcommands.h"
#include "report/recordchart.h"
#include "report/reportheader.h"
#include "report/reportpage.h"
#include "report/valuetable.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <filesystem>

using platform::qt::toQString;

namespace {

constexpr int kPageCaptions = 8120, kViewCaptions = 8121, kStandardButtons = 8122;
constexpr int kReportCaptions = 8123, kChartCaptions = 8124, kPdfFilterName = 8130;
constexpr int kCompareTexts = 8132;
constexpr int kStandardNames = 242;
constexpr int kUnitText = 107;
constexpr int kEvaluationWord = 77;
constexpr int kLegendWidth = 200;
constexpr int kSheetGap = 12; // between two sheets of the report page

QString item(int number, int index) {
    return toQString(LoadText(number, index));
}

// The program's version text: the stamped value up to its date.
std::string versionText() {
    std::string version = platform::kProductVersionValue;
    return version.substr(0, version.find(';'));
}

std::uint32_t rgbOf(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) |
           static_cast<std::uint32_t>(colour.green()) << 8 |
           static_cast<std::uint32_t>(colour.blue()) << 16;
}

// The report page as it is laid out, painted at its size.
class ReportViewWidget : public QWidget {
public:
    ReportViewWidget(const ReportPage& page, QWidget* parent) : QWidget(parent), page_(page) {
        setObjectName(QStringLiteral("RptPanel"));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }
    void Resize() {
        const platform::CanvasSize size = page_.Size();
        const int height = page_.PageCount() > 0
                               ? page_.PageCount() * (page_.SheetHeight() + kSheetGap) - kSheetGap
                               : size.height;
        setFixedSize(std::max(1, size.width), std::max(1, height));
    }

protected:
    // The sheets as they are printed, one below the other; only those exposed are painted (a
    // long report has hundreds).
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const QRect exposed = event->rect();
        if (page_.PageCount() == 0) {
            platform::qt::QtCanvas canvas(painter);
            page_.Paint(canvas);
            return;
        }
        const int pitch = page_.SheetHeight() + kSheetGap;
        for (int k = std::max(0, exposed.top() / pitch);
             k < page_.PageCount() && k * pitch <= exposed.bottom(); ++k) {
            painter.fillRect(QRect(0, k * pitch, width(), page_.SheetHeight()), Qt::white);
            painter.fillRect(QRect(0, k * pitch + page_.SheetHeight(), width(), kSheetGap),
                             palette().color(QPalette::Dark));
            painter.save();
            painter.translate(0, k * pitch);
            {
                platform::qt::QtCanvas canvas(painter);
                page_.PaintPage(canvas, k);
            }
            painter.restore();
        }
    }

private:
    const ReportPage& page_;
};

// The legend beside a chart page: the series of the channel's chart, drawn by the same
// commands as the report's legends.
class LegendWidget : public QWidget {
public:
    LegendWidget(const T_kivfilewindow& window, int channel, QWidget* parent)
        : QWidget(parent), window_(window), channel_(channel) {
        setObjectName(channel == 0 ? QStringLiteral("LegendX") : QStringLiteral("LegendY"));
        setFixedWidth(kLegendWidth);
    }
    std::uint32_t background = 0xFFFFFF;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        platform::qt::QtCanvas canvas(painter);
        canvas.FillRect({0, 0, width(), height()}, background);
        const t_kivdaten* record = window_.Record();
        if (!record) return;
        // The chart's own series, drawn as every legend of the program draws them.
        PaintLegend(canvas, LegendSeries(*record, channel_), 2, 20);
    }

private:
    const T_kivfilewindow& window_;
    int channel_;
};

// Where each chart page keeps its axes and grid between sessions.
const char* chartSection(int channel) {
    return channel == 0 ? "Auswertung\\X-Grafik" : "Auswertung\\Y-Grafik";
}

void loadChartSettings(t_2dgrafik& chart, int channel) {
    const t_reginifile store(StoreKind::Default, chartSection(channel));
    // Nothing stored yet: the chart keeps the record's look rather than a blank one.
    if (store.ReadText("Gitter").empty()) return;
    chart.Load(store, 0);
}

void saveChartSettings(const t_2dgrafik& chart, int channel) {
    t_reginifile store(StoreKind::Default, chartSection(channel));
    chart.Save(store, 0);
}

T_nuvprotocolfilewindow2::Record recordOf(t_kivfilecontrol* control) {
    return {[control] { return control->Editor(); }, [control] { control->ReloadRecord(); },
            [control] { return control->RecordsFolder(); }};
}

} // namespace

T_kivfilewindow::T_kivfilewindow(std::unique_ptr<t_kivfilecontrol> control, QWidget* parent)
    : T_nuvprotocolfilewindow2(
          [&control]() -> std::unique_ptr<t_nuvfilecontrol> { return std::move(control); }(),
          recordOf(control.get()), parent) {
    setObjectName(QStringLiteral("T_kivfilewindow"));
    report_ = std::make_unique<ReportPage>(*Record());
    reportRecord_ = Record();
    buildPages();
    // The measurement window shows the file commands' buttons beside its own.
    ToolBar()->show();
    buildEvaluationMenu();
    buildReportMenu();
    parameters_ = new T_kiv_filerptparamwindow(this);
    parameters_->onReadBack = [this](const T_kiv_filerptparamwindow::Values&) {
        Update(UpdateCode::ReportConfirmed);
    };
    // The settings also give the report its fonts and column count: it is laid out again so
    // that it never shows the old ones.
    FileControl()->onSettingsChanged = [this] {
        applyChartColours();
        layOutReport();
    };
    // A record made anew from another template reaches the report page at once.
    connect(Editor(), &QPlainTextEdit::textChanged, this, [this] {
        t_kivfilecontrol* control = FileControl();
        t_protocoleditor* editor = control ? control->Editor() : nullptr;
        if (!editor || editor->TemplateMode() || relayoutPending_ || updating_) return;
        relayoutPending_ = true;
        QTimer::singleShot(0, this, [this] {
            relayoutPending_ = false;
            layOutReport();
        });
    });
    resize(900, 700);
    Update(UpdateCode::Loaded);
}

T_kivfilewindow::~T_kivfilewindow() {
    if (t_kivfilecontrol* control = FileControl()) control->onSettingsChanged = nullptr;
}

t_kivfilecontrol* T_kivfilewindow::FileControl() const {
    return static_cast<t_kivfilecontrol*>(Control());
}

t_kivdaten* T_kivfilewindow::Record() const {
    return Control() ? dynamic_cast<t_kivdaten*>(Control()->Data()) : nullptr;
}

void T_kivfilewindow::buildPages() {
    QWidget* text = takeCentralWidget();
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("MainPageControl"));
    pages_->setTabPosition(QTabWidget::East);
    text->setObjectName(QStringLiteral("PageText"));
    pages_->addTab(text, item(kPageCaptions, 1));
    for (int channel : {0, 1}) {
        auto* page = new QWidget(pages_);
        page->setObjectName(channel == 0 ? QStringLiteral("PageGraphicsX")
                                         : QStringLiteral("PageGraphicsY"));
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        charts_[channel] = new t_2dgrafikpanel(page);
        charts_[channel]->setObjectName(channel == 0 ? QStringLiteral("GrafikX")
                                                     : QStringLiteral("GrafikY"));
        row->addWidget(charts_[channel], 1);
        legends_[channel] = new LegendWidget(*this, channel, page);
        row->addWidget(legends_[channel]);
        pages_->addTab(page, item(kPageCaptions, 2 + channel));
        charts_[channel]->parameterDialogOpener = [this](t_2dgrafikpanel& panel) {
            openChartParameters(panel);
        };
    }
    reportScroll_ = new QScrollArea(pages_);
    reportScroll_->setObjectName(QStringLiteral("PageReport"));
    auto* view = new ReportViewWidget(*report_, reportScroll_);
    reportView_ = view;
    reportScroll_->setWidget(view);
    reportScroll_->setBackgroundRole(QPalette::Dark);
    pages_->addTab(reportScroll_, item(kPageCaptions, 4));
    setCentralWidget(withCountMark(pages_));
    connect(pages_, &QTabWidget::currentChanged, this, [this] { Update(UpdateCode::PageChanged); });

    onCopy = [this](t_nuvfilewindow&) { CopyPage(); };
    onPrint = [this](t_nuvfilewindow&) { PrintPage(); };
}

QWidget* T_kivfilewindow::withCountMark(QWidget* pages) {
    const t_kivdaten* record = Record();
    if (!record || record->countMark.number == 0) return pages;
    auto* area = new QWidget(this);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* mark = new CountMarkBar(record->countMark.text, area);
    column->addWidget(mark);
    column->addWidget(pages, 1);
    // Kept: the mark stays in the record and its file, the bar goes. Discarded: the
    // measurement goes without a question, its journal with it.
    mark->onKeep = [mark] { mark->hide(); };
    mark->onDiscard = [this] {
        if (t_nuvfilecontrol* control = Control()) control->SetChanged(false);
        QTimer::singleShot(0, this, [this] { close(); });
    };
    return area;
}

void T_kivfilewindow::buildEvaluationMenu() {
    evaluationMenu_ = MenuAfterFile();
    evaluationMenu_->setTitle(toQString(CommonWord(kEvaluationWord, "&")));
    evaluationMenu_->setObjectName(QStringLiteral("CMEvaluation"));
    evaluationBar_ = addToolBar(QStringLiteral("EvaluationBar"));
    evaluationBar_->setObjectName(QStringLiteral("EvaluationBar"));
    // The views each standard's submenu offers, the default first.
    static const std::array<std::vector<int>, 3> kViews = {
        std::vector<int>{1, 0}, std::vector<int>{1, 0}, std::vector<int>{1, 2, 3, 4, 5, 0}};
    static const char* const kNames[3] = {"CMVdi3441", "CMVdi2617", "CMIso230"};
    static const char* const kButtons[3] = {"TBVdi3441", "TBVdi2617", "TBIso230"};
    for (int s = 1; s <= 3; ++s) {
        QMenu* menu = evaluationMenu_->addMenu(item(kStandardNames, s));
        menu->setObjectName(QString::fromLatin1(kNames[s - 1]));
        menu->menuAction()->setCheckable(true);
        standardMenus_[s - 1] = menu;
        for (int view : kViews[s - 1]) {
            QAction* action = menu->addAction(item(kViewCaptions, view + 1));
            action->setObjectName(QString::fromLatin1(kNames[s - 1]) + QStringLiteral("View") +
                                  QString::number(view));
            action->setCheckable(true);
            connect(action, &QAction::triggered, this,
                    [this, s, view] { SelectEvaluation(s, view); });
            viewActions_[s - 1][view] = action;
        }
        QAction* button = evaluationBar_->addAction(item(kStandardNames, s));
        button->setObjectName(QString::fromLatin1(kButtons[s - 1]));
        button->setToolTip(item(kStandardButtons, s));
        button->setCheckable(true);
        connect(button, &QAction::triggered, this, [this, s] { SelectEvaluation(s, 1); });
        standardButtons_[s - 1] = button;
    }
    evaluationMenu_->addSeparator();
    optimize_ = evaluationMenu_->addAction(item(kReportCaptions, 5));
    optimize_->setObjectName(QStringLiteral("TBOptimize"));
    connect(optimize_, &QAction::triggered, this, [this] { OptimizeGraphics(); });
    evaluationBar_->addSeparator();
    evaluationBar_->addAction(optimize_);
    QAction* compensation = evaluationMenu_->addAction(item(kReportCaptions, 6));
    compensation->setObjectName(QStringLiteral("CMEvalCompensation"));
    connect(compensation, &QAction::triggered, this, [this] { ExportCompensation(); });
}

void T_kivfilewindow::buildReportMenu() {
    reportMenu_ = MenuAfterFile();
    reportMenu_->setTitle(item(kReportCaptions, 1));
    reportMenu_->setObjectName(QStringLiteral("CMReport"));
    auto add = [this](QMenu* menu, const char* name, const QString& caption, auto slot) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    reportParameter_ = add(reportMenu_, "CMReportParameter", toQString(CommonWord(59, "", "...")),
                           [this] { ShowReportParameters(); });
    reportMenu_->addSeparator();
    add(reportMenu_, "CMReportCopy", toQString(CommonWord(56)), [this] { CopyPage(); });
    add(reportMenu_, "CMReportPrint", toQString(CommonWord(57, "", "...")),
        [this] { PrintReport(); });
    add(reportMenu_, "CMReportPdf", item(kReportCaptions, 4), [this] { ExportPdf(); });
    reportMenu_->addSeparator();
    copyTables_[0] =
        add(reportMenu_, "CMReportCopyX", item(kReportCaptions, 2), [this] { CopyValueTable(0); });
    copyTables_[1] =
        add(reportMenu_, "CMReportCopyY", item(kReportCaptions, 3), [this] { CopyValueTable(1); });

    // The file menu: the file's settings and the exports, before "Close".
    QMenu* file = FileMenu();
    QAction* close = file->findChild<QAction*>(QStringLiteral("CMFileClose"));
    QAction* before = nullptr;
    for (QAction* a : file->actions())
        if (a == close) before = a;
    auto insert = [this, file, before](const char* name, const QString& caption, auto slot) {
        auto* action = new QAction(caption, file);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        file->insertAction(before, action);
    };
    insert("CMFileSettings", toQString(CommonWord(41, "", "...")), [this] { FileSettings(); });
    insert("CMFilePdf", item(kReportCaptions, 4), [this] { ExportPdf(); });
    insert("CMFileCompensation", item(kReportCaptions, 6), [this] { ExportCompensation(); });
    insert("CMFileCompare", item(kCompareTexts, 1), [this] { CompareWith(); });
    file->insertSeparator(before);
}

void T_kivfilewindow::setUpChart(int channel) {
    t_kivdaten* record = Record();
    t_2dgrafikpanel& panel = *charts_[channel];
    recordCharts_[channel] = std::make_unique<RecordChart>(panel.Chart(), *record, channel);
    t_2dgrafik& chart = panel.Chart();
    loadChartSettings(chart, channel);
    chart.SetTexts(t_2dgrafikdaten::ChartTitle, LoadText(kChartCaptions, channel + 1));
    // The chart pages call the deviation Y whatever the channel; the report charts name it.
    chart.SetTexts(t_2dgrafikdaten::YName, "Y [%ME%]");
    chart.SetTexts(t_2dgrafikdaten::YUnit, LoadText(kUnitText, 1));
    chart.rangeProvider = [this, channel](t_2dgrafik&, int, t_2dgrafik::Ranges& ranges) {
        const t_kivdaten* r = Record();
        if (!r) return 0;
        t_kivdaten::Extent extent;
        const int count = r->ChartExtent(channel == 0 ? 1u : 257u, extent);
        ranges.xMinimum = extent.xMinimum;
        ranges.xMaximum = extent.xMaximum;
        ranges.yMinimum = extent.yMinimum;
        ranges.yMaximum = extent.yMaximum;
        return count;
    };
    chart.optimiser = [this, channel](t_2dgrafik& c, int axis, double minimum, double maximum) {
        // A range without extent is refused rather than blown up around nothing.
        if (!(minimum < maximum)) return t_2dgrafik::kNoData;
        if (axis == 1) return c.OptimizeAxis(1, minimum, maximum);
        // The positions decide the x axis, not the values' range.
        if (recordCharts_[channel]) recordCharts_[channel]->Fit();
        return 0;
    };
    panel.fitter = [this, channel](t_2dgrafikpanel&, bool asCommand) {
        RecordChart* recordChart = recordCharts_[channel].get();
        if (!recordChart) return;
        if (asCommand)
            recordChart->Fit();
        else
            recordChart->Scale();
    };
}

void T_kivfilewindow::selectChartSeries(bool refit) {
    t_kivdaten* record = Record();
    for (int channel : {0, 1}) {
        const bool active = record && record->Channel(channel)->active;
        if (!active) {
            charts_[channel]->Chart().RemoveExtra(nullptr);
            recordCharts_[channel].reset();
            continue;
        }
        if (!recordCharts_[channel]) setUpChart(channel);
        recordCharts_[channel]->SelectSeries();
        // A new choice of curves is shown whole; a zoom the operator made stays while the
        // same curves only change.
        if (refit || charts_[channel]->IsFitted()) {
            charts_[channel]->Relayout();
            recordCharts_[channel]->Scale();
            charts_[channel]->SetFitted(true);
        }
        charts_[channel]->update();
        legends_[channel]->update();
    }
}

void T_kivfilewindow::OptimizeGraphics() {
    const int page = pages_->currentIndex();
    if (page == ChartXPage || page == ChartYPage) {
        const int channel = page - ChartXPage;
        if (recordCharts_[channel]) charts_[channel]->Fit();
    } else if (page == ReportPageIndex) {
        // The report's charts are scaled to the record each time the page is laid out.
        layOutReport();
    }
}

void T_kivfilewindow::applyChartColours() {
    const t_elcglobalobject* settings = FileControl() ? FileControl()->Settings() : nullptr;
    const bool grey = settings && settings->applicationLayout[9] != 0;
    const std::uint32_t colour =
        grey ? rgbOf(QApplication::palette().color(QPalette::Button)) : 0xFFFFFFu;
    for (int channel : {0, 1}) {
        charts_[channel]->Chart().backgroundColour = colour;
        static_cast<LegendWidget*>(legends_[channel])->background = colour;
        // The panel draws its chart transparently on its own background.
        QPalette palette = charts_[channel]->palette();
        palette.setColor(QPalette::Window, grey ? QApplication::palette().color(QPalette::Button)
                                                : QColor(Qt::white));
        charts_[channel]->setPalette(palette);
        charts_[channel]->setAutoFillBackground(true);
        charts_[channel]->update();
        legends_[channel]->update();
    }
}

ReportSettings T_kivfilewindow::CurrentReportSettings() const {
    const t_elcglobalobject* settings = FileControl() ? FileControl()->Settings() : nullptr;
    ReportSettings s = settings ? ReportSettingsOf(*settings) : ReportSettings{};
    s.version = versionText();
    if (Control() && !Control()->IsUnnamed())
        s.fileName = std::filesystem::path(Control()->FileName()).filename().string();
    // The record made from the template, never the template the operator is editing.
    t_protocoleditor* editor = FileControl() ? FileControl()->Editor() : nullptr;
    if (editor && !editor->TemplateMode()) {
        recordText_.clear();
        std::string_view text = editor->Shown();
        while (!text.empty()) {
            const size_t end = text.find('\n');
            std::string line(text.substr(0, end));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            recordText_.push_back(std::move(line));
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
    }
    // While the template is edited the report keeps the record made last.
    s.recordText = recordText_;
    return s;
}

void T_kivfilewindow::layOutReport() {
    t_kivdaten* record = Record();
    if (!record) return;
    if (record != reportRecord_) {
        // A record replaced under the window: the page must not keep pointing into the old
        // one.
        report_.reset();
        report_ = std::make_unique<ReportPage>(*record);
        reportRecord_ = record;
        auto* view = new ReportViewWidget(*report_, reportScroll_);
        reportScroll_->setWidget(view);
        reportView_ = view;
    }
    report_->Layout(CurrentReportSettings());
    // The window shows the sheets the printer and the PDF get.
    report_->Paginate(ReportSheetOf(PrintLayout(), report_->Size().width).pageHeight);
    static_cast<ReportViewWidget*>(reportView_)->Resize();
    reportView_->update();
}

int T_kivfilewindow::Update(int code, int value) {
    t_kivdaten* record = Record();
    t_kivfilecontrol* control = FileControl();
    if (!record || !control) return 0;
    switch (code) {
    case UpdateCode::Loaded: {
        for (int channel : {0, 1})
            if (record->Channel(channel)->active) setUpChart(channel);
        Update(UpdateCode::Evaluation, 0);
        Update(UpdateCode::PageChanged);
        applyChartColours();
        for (int channel : {0, 1})
            pages_->setTabVisible(ChartXPage + channel, record->Channel(channel)->active);
        // Fitted to the data; the panels fit again once they have their final size.
        for (int channel : {0, 1})
            if (recordCharts_[channel]) {
                charts_[channel]->Relayout();
                recordCharts_[channel]->Scale();
                charts_[channel]->SetFitted(true);
            }
        return 0;
    }
    case UpdateCode::ReportLayout:
        layOutReport();
        return 0;
    case UpdateCode::Evaluation:
        if (value > 0) {
            record->SetParameter(t_kivdaten::ParameterKind::Standard, value & 0xFF);
            record->SetParameter(t_kivdaten::ParameterKind::ChartView, value / 256);
        }
        selectChartSeries(true);
        refreshCommands();
        return control->Notify(t_nuvfilecontrol::kKeepUnchanged, 0);
    case UpdateCode::ReportConfirmed: {
        if (t_elcglobalobject* settings = control->Settings()) {
            const T_kiv_filerptparamwindow::Values& v = parameters_->CurrentValues();
            settings->reportParameters[0] = v.textFont;
            settings->reportParameters[3] = v.tableFont;
            settings->reportParameters[8] = v.columns; // where the report reads its column count
            auto& defaults = settings->reportParameters[1];
            auto setBit = [&defaults](int bit, bool on) {
                defaults = on ? (defaults | (1 << bit)) : (defaults & ~(1 << bit));
            };
            setBit(0, record->Flag(t_kivdaten::SaveAsDefault));
            if (record->Flag(t_kivdaten::SaveAsDefault)) {
                static constexpr int kOptionBits[8] = {10, 11, 12, 13, 14, 15, 18, 19};
                for (int i = 0; i < 8; ++i)
                    setBit(2 + i, record->Flag(kOptionBits[i]));
                settings->SaveWithEvents(StoreKind::Default, "", 0);
            }
        }
        const unsigned flags =
            t_nuvfilecontrol::kKeepUnchanged | (record->Flag(t_kivdaten::ShowText) ? 0u : 4u);
        return control->Notify(flags, 0);
    }
    case UpdateCode::HideParameters:
        parameters_->hide();
        return 0;
    case UpdateCode::PageChanged:
        pageChanged();
        return 0;
    default:
        return control->Notify(0, 0);
    }
}

void T_kivfilewindow::UpdateView(unsigned flags) {
    if (updating_) return;
    updating_ = true;
    // The record text shown anew below is laid out with the rest, not once more on its own.
    T_nuvprotocolfilewindow2::UpdateView(flags);
    if (!pages_) {
        updating_ = false;
        return;
    }
    // Everything shown is made again from the record: series, legends, report, commands.
    selectChartSeries();
    layOutReport();
    refreshCommands();
    updating_ = false;
}

int T_kivfilewindow::serviceLevel(int argument) const {
    return SendShellCommand(this, scServiceLevel, argument);
}

void T_kivfilewindow::pageChanged() {
    const int page = pages_->currentIndex();
    const bool text = page == TextPage;
    const bool report = page == ReportPageIndex;
    for (const char* name : {"CMRecordLoadTemplate", "CMRecordRestoreTemplate",
                             "CMRecordSaveTemplate", "CMRecordSaveText", "CMRecordPrint"})
        if (QAction* a = findChild<QAction*>(QString::fromLatin1(name))) a->setEnabled(text);
    if (QAction* a = findChild<QAction*>(QStringLiteral("CMRecordUpdate")))
        a->setEnabled(text || report);
    if (QMenu* recordMenu = findChild<QMenu*>(QStringLiteral("CMRecord")))
        recordMenu->setEnabled(text || report);
    EditMenu()->setEnabled(text);
    reportMenu_->setEnabled(report);
    optimize_->setEnabled(!text);
    refreshCommands();
    if (!report) Update(UpdateCode::HideParameters);
}

void T_kivfilewindow::refreshCommands() {
    const t_kivdaten* record = Record();
    if (!record) return;
    const int standard = record->Standard();
    const int view = record->ChartView();
    for (int s = 1; s <= 3; ++s) {
        const bool current = s == standard;
        standardMenus_[s - 1]->menuAction()->setChecked(current);
        standardButtons_[s - 1]->setChecked(current);
        for (int v = 0; v < 6; ++v) {
            QAction* action = viewActions_[s - 1][v];
            if (!action) continue;
            // VDI submenus: "User defined" for view 0, "Total graphics" for every other.
            const int shown = s < 3 ? (view == 0 ? 0 : 1) : view;
            action->setChecked(current && v == shown);
        }
    }
    const bool text = pages_->currentIndex() == TextPage;
    if (QAction* edit = findChild<QAction*>(QStringLiteral("CMRecordEditTemplate")))
        edit->setEnabled(text && serviceLevel(ServiceLevelQuery::Plain) > 0);
    reportParameter_->setEnabled(serviceLevel(ServiceLevelQuery::ForDocuments) > 0);
    for (int channel : {0, 1})
        copyTables_[channel]->setEnabled(!ValueTableText(channel).empty());
}

void T_kivfilewindow::ShowReportParameters() {
    t_kivdaten* record = Record();
    t_kivfilecontrol* control = FileControl();
    if (!record || !control) return;
    const ReportSettings s = CurrentReportSettings();
    parameters_->ShowFor(*record, {s.maxColumns, s.tableFontPoints, s.textFontPoints});
    parameters_->show();
    parameters_->raise();
}

std::string T_kivfilewindow::ValueTableText(int channel) const {
    const t_kivdaten* record = Record();
    if (!record || !record->IsShown(channel == 0 ? t_kivdaten::ShownKind::ChannelX
                                                 : t_kivdaten::ShownKind::ChannelY))
        return {};
    if (!record->Flag(t_kivdaten::ShowTable)) return {};
    const int columns = ValidColumnCount(CurrentReportSettings().maxColumns);
    return ::ValueTableText(FillValueTable(*record, channel, false, columns, 1));
}

bool T_kivfilewindow::CopyValueTable(int channel) {
    const std::string text = ValueTableText(channel);
    if (text.empty()) return false;
    return platform::services().clipboard().setText(text);
}

void T_kivfilewindow::CopyPage() {
    const int page = pages_->currentIndex();
    if (page == TextPage) {
        Editor()->copy();
        return;
    }
    QWidget* source = page == ReportPageIndex ? reportView_ : pages_->currentWidget();
    // The scaling bars are for the screen, not for a picture of the chart.
    std::array<bool, 2> bars{};
    for (int c : {0, 1}) {
        bars[c] = charts_[c]->ScalingBarsVisible();
        charts_[c]->SetScalingBarsVisible(false);
        charts_[c]->FitButton()->hide();
    }
    CopyWindowPicture(*source, Qt::white, false);
    for (int c : {0, 1}) {
        charts_[c]->SetScalingBarsVisible(bars[c]);
        charts_[c]->FitButton()->show();
    }
}

void T_kivfilewindow::PrintPage() {
    const int page = pages_->currentIndex();
    if (page == ReportPageIndex) {
        PrintReport();
        return;
    }
    if (page == TextPage) {
        QFont font(QStringLiteral("Liberation Mono"), 12);
        font.setStyleHint(QFont::Monospace);
        PrintTextLines(Editor()->toPlainText().split(QLatin1Char('\n')), font, this);
        return;
    }
    std::array<bool, 2> bars{};
    for (int c : {0, 1}) {
        bars[c] = charts_[c]->ScalingBarsVisible();
        charts_[c]->SetScalingBarsVisible(false);
        charts_[c]->FitButton()->hide();
    }
    // Prints carry no frame: the page has its own margins.
    const bool frame = PrintFrameSwitch();
    PrintFrameSwitch() = false;
    PrintWindowPicture(*pages_->currentWidget(), Qt::white, false, this);
    PrintFrameSwitch() = frame;
    for (int c : {0, 1}) {
        charts_[c]->SetScalingBarsVisible(bars[c]);
        charts_[c]->FitButton()->show();
    }
}

namespace {
// Paints the report's pages onto a paged device: each page the slice of the report that
// fits between the layout's margins, at the sheet's scale.
void paintReportPages(ReportPage& report, QPagedPaintDevice& device, QPainter& painter,
                      const t_printparam& layout, const std::function<bool()>& newPage) {
    const ReportSheet sheet = ReportSheetOf(layout, report.Size().width);
    report.Paginate(sheet.pageHeight);
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    const double scale = dotsPerMm / sheet.unitsPerMm;
    for (int page = 0; page < report.PageCount(); ++page) {
        if (page > 0 && !newPage()) return;
        painter.save();
        painter.translate(sheet.leftMm * dotsPerMm, sheet.topMm * dotsPerMm);
        painter.scale(scale, scale);
        {
            platform::qt::QtCanvas canvas(painter);
            report.PaintPage(canvas, page);
        }
        painter.restore();
    }
}
} // namespace

bool T_kivfilewindow::ExportPdf(const std::string& path) {
    layOutReport();
    QByteArray bytes;
    bool painted = false;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(1200);
        writer.setTitle(toQString(Control() ? Control()->Caption() : std::string()));
        writer.setCreator(QStringLiteral("kiv"));
        QPainter painter;
        if (painter.begin(&writer)) {
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            paintReportPages(*report_, writer, painter, PrintLayout(),
                             [&writer] { return writer.newPage(); });
            painted = painter.end();
        }
    }
    // The window shows the whole page again, not the last printed slice.
    layOutReport();
    errno = 0;
    if (!painted ||
        !WriteFileReplacing(
            path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        ShowError(0, WriteFileErrorText(path, painted ? errno : 0));
        return false;
    }
    return true;
}

void T_kivfilewindow::ExportPdf() {
    std::filesystem::path proposed(Control() && !Control()->IsUnnamed() ? Control()->FileName()
                                                                        : "report");
    proposed.replace_extension(".pdf");
    std::string name = proposed.string();
    if (!::FileDialog(t_nuvfilecontrol::kSaveDialog, LoadText(kReportCaptions, 4), name,
                      FileFilter(0, LoadText(kPdfFilterName), "*.pdf"), ".pdf", nullptr))
        return;
    ExportPdf(name);
}

void T_kivfilewindow::PrintReport() {
    layOutReport();
    PrintWithPreview(this, PrintLayout(), [this](QPrinter& printer, QPainter& painter) {
        paintReportPages(*report_, printer, painter, PrintLayout(),
                         [&printer] { return printer.newPage(); });
    });
    layOutReport();
}

void T_kivfilewindow::openChartParameters(t_2dgrafikpanel& panel) {
    const int channel = &panel == charts_[1] ? 1 : 0;
    {
        ModalDialogScope modal;
        T_2dgrafik_parameterdialog dialog(panel, this, HistorySettingsFile());
        // The document's charts have no scaling bars, and border, cross hairs and the axes'
        // position are their own: the dialog offers only what they use.
        dialog.HideUnusedControls(true, true, true);
        dialog.Pages().setCurrentIndex(T_2dgrafik_parameterdialog::AxesPage);
        dialog.exec();
    }
    // The other chart page follows the x scale and the titles' placement; both take the grid.
    t_2dgrafik& source = panel.Chart();
    t_2dgrafik& other = charts_[1 - channel]->Chart();
    other.xAxis.SetScale(0, -1, true, source.xAxis.StepValue(), source.xAxis.OriginValue());
    other.xAxis.SetIntParam(t_2dgrafikachse::PixelsPerDivision,
                            source.xAxis.GetIntParam(t_2dgrafikachse::PixelsPerDivision));
    for (int axis : {0, 1}) {
        t_2dgrafikachse& to = other.Axis(axis);
        const t_2dgrafikachse& from = source.Axis(axis);
        to.SetIntParam(t_grafikachse::TitlePosition,
                       from.GetIntParam(t_grafikachse::TitlePosition));
        to.SetSwitch(t_grafikachse::VerticalTitleSwitch,
                     from.GetSwitch(t_grafikachse::VerticalTitleSwitch));
    }
    other.grid.Assign(source.grid);
    charts_[1 - channel]->update();
    saveChartSettings(source, channel);
    saveChartSettings(other, 1 - channel);
    Update(5);
}

void T_kivfilewindow::FileSettings() {
    t_kivdaten* record = Record();
    t_kivfilecontrol* control = FileControl();
    if (!record || !control || !control->Settings()) return;
    t_protokollzusatz none;
    t_protokollzusatz* additional = control->AdditionalData() ? control->AdditionalData() : &none;
    ModalDialogScope modal;
    T_kiv_mspezdialog dialog(*record, *additional, *control->Settings(), HistorySettingsFile(),
                             this);
    // The lines shown live are no decision yet: drawn at once, but the document stays as it
    // was until a page stores them.
    dialog.liveUpdate = [control] { control->Notify(t_nuvfilecontrol::kKeepUnchanged, 0); };
    const bool ok = dialog.exec() == T_nuv_globaldialog1::ResultOk;
    // A page left with a change has stored it into the record, so Cancel does not take it back:
    // the document must still ask to save it, and every page show it.
    if (!ok && !dialog.RecordChanged()) return;
    control->SetChanged(true);
    Update(1);
}

void T_kivfilewindow::ExportCompensation() {
    const t_kivdaten* record = Record();
    if (!record) return;
    ModalDialogScope modal;
    T_kiv_compensationdialog dialog(*record, Control() ? Control()->FileName() : std::string(),
                                    this);
    dialog.exec();
}

void T_kivfilewindow::CompareWith() {
    const t_kivdaten* record = Record();
    if (!record) return;
    std::string name = "*.ASC";
    if (!::FileDialog(t_nuvfilecontrol::kOpenDialog, LoadText(kCompareTexts, 1), name,
                      FileFilter(1), ".ASC", nullptr))
        return;
    ModalDialogScope modal;
    T_kiv_comparedialog dialog(*record, Control() ? Control()->FileName() : std::string(), this);
    if (dialog.Compare(name)) dialog.exec();
}

T_kivfilewindow* NewMeasurementWindow(std::unique_ptr<t_kivfilecontrol> control, QWidget* parent) {
    if (!control || !control->HasData()) return nullptr;
    control->ReloadRecord();
    return new T_kivfilewindow(std::move(control), parent);
}
