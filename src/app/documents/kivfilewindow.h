#pragma once
#include "app/documents/filerptparamwindow.h"
#include "app/documents/protocolfilewindow.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QScrollArea;
class QTabWidget;
class QToolBar;
class RecordChart;
class ReportPage;
class t_2dgrafikpanel;
class t_elcglobalobject;
class t_kivdaten;
class t_kivfilecontrol;
class t_protokollzusatz;
struct ReportSettings;

// The window of one measurement: the measuring record as text, a chart page per measured
// channel, and the report page; the evaluation menu switches the standard and the chart view,
// the report menu copies, prints and exports the report. Every change of the measurement, its
// standard, view, report choices or settings lays out all pages again from the measurement, so
// that nothing on screen, paper or PDF shows a figure of an earlier state.
class T_kivfilewindow : public T_nuvprotocolfilewindow2 {
    Q_OBJECT
public:
    enum Page { TextPage = 0, ChartXPage = 1, ChartYPage = 2, ReportPageIndex = 3 };
    // The update codes of Update.
    struct UpdateCode {
        enum : int {
            Loaded = 0,           // after creation or loading
            ReportLayout = 11,    // the report page anew
            Evaluation = 12,      // value: standard + 256 × view (0: the record's own)
            ReportConfirmed = 13, // the report parameters were changed
            HideParameters = 16,
            PageChanged = 21,
        };
    };

    T_kivfilewindow(std::unique_ptr<t_kivfilecontrol> control, QWidget* parent);
    ~T_kivfilewindow() override;

    t_kivfilecontrol* FileControl() const;
    t_kivdaten* Record() const;
    QTabWidget* Pages() const { return pages_; }
    // The chart panel of page ChartXPage (channel 0) or ChartYPage (1).
    t_2dgrafikpanel* ChartPanel(int channel) const { return charts_[channel == 1 ? 1 : 0]; }
    QWidget* ReportView() const { return reportView_; }
    const ReportPage& Report() const { return *report_; }
    T_kiv_filerptparamwindow* ReportParameters() const { return parameters_; }

    int Update(int code, int value = 0);
    void UpdateView(unsigned flags) override;

    // Commands.
    void SelectEvaluation(int standard, int view) {
        Update(UpdateCode::Evaluation, standard + 256 * view);
    }
    void ShowReportParameters();
    // The value table 1 of a channel as tab-separated text; empty while it is not shown.
    std::string ValueTableText(int channel) const;
    bool CopyValueTable(int channel);
    // The report on as many pages as it needs into a PDF file; false when it could not be
    // written (the operator was told).
    bool ExportPdf(const std::string& path);
    void ExportPdf(); // asks for the file name
    void PrintReport();
    void CopyPage();
    void PrintPage();
    void OptimizeGraphics();
    void FileSettings();
    void ExportCompensation();
    // "Compare with…": this measurement beside another of the same axis.
    void CompareWith();
    // The report's settings: the program settings' font sizes and column count, the record
    // text and the program version.
    ReportSettings CurrentReportSettings() const;

private:
    void buildPages();
    // The pages below the bar of a count mark, when the record carries one.
    QWidget* withCountMark(QWidget* pages);
    void buildEvaluationMenu();
    void buildReportMenu();
    void setUpChart(int channel);
    void openChartParameters(t_2dgrafikpanel& panel);
    // The charts' series anew; `refit` (a new standard or view) fits the charts to them, else
    // only charts that are fitted are fitted again.
    void selectChartSeries(bool refit = false);
    void layOutReport();
    void applyChartColours();
    void refreshCommands();
    void pageChanged();
    int serviceLevel(int argument) const;

    QTabWidget* pages_ = nullptr;
    std::array<t_2dgrafikpanel*, 2> charts_{};
    std::array<QWidget*, 2> legends_{};
    std::array<std::unique_ptr<RecordChart>, 2> recordCharts_;
    QScrollArea* reportScroll_ = nullptr;
    QWidget* reportView_ = nullptr;
    std::unique_ptr<ReportPage> report_;
    t_kivdaten* reportRecord_ = nullptr; // the record report_ was made for
    T_kiv_filerptparamwindow* parameters_ = nullptr;
    QMenu* evaluationMenu_ = nullptr;
    std::array<QMenu*, 3> standardMenus_{};
    // [standard 1 … 3][view 0 … 5]; none where the submenu has no such item.
    std::array<std::array<QAction*, 6>, 3> viewActions_{};
    std::array<QAction*, 3> standardButtons_{};
    QMenu* reportMenu_ = nullptr;
    QAction* reportParameter_ = nullptr;
    std::array<QAction*, 2> copyTables_{};
    QAction* optimize_ = nullptr;
    QToolBar* evaluationBar_ = nullptr;
    bool updating_ = false;
    bool relayoutPending_ = false;
    mutable std::vector<std::string> recordText_; // the record text the report shows
};

// Makes the window of a measurement document and shows nothing yet: the main window's
// ShowDocument hands it the controller and shows it.
T_kivfilewindow* NewMeasurementWindow(std::unique_ptr<t_kivfilecontrol> control, QWidget* parent);
