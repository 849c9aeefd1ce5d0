#pragma once
#include "app/shell/globaldialog.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QTimeEdit;
class T_LongEdit;
class t_elcglobalobject;
class t_extstringlist;
class t_global2dgrafikparameter;
class t_kivdaten;
class t_protokollzusatz;

// "Settings for the measured value file": the record data of one measurement — its name,
// comment, date and time, the additional data under their titles, and which of them titles the
// record. Ticking "Save settings as standard" also makes them what a new measurement starts
// with. The texts typed are remembered in history lists kept in `historyFile`.
//
// "Evaluation" chooses the standard and the chart view of the measurement; "Graphical
// presentation" the line of each evaluation curve of channel X, Y or both. The chart page is
// offered only in service mode or when the standard-mode user may change the charts.
class T_kiv_mspezdialog : public T_nuv_globaldialog1 {
    Q_OBJECT
public:
    enum PageIndex { GeneralPage = 0, EvaluationPage, ChartPage, PageCount };
    // What the chart page edits: the item data of its channel box.
    enum ChartChannels { ChartX = 1, ChartY = 2, ChartBoth = 3 };
    static constexpr int kNameLength = 32;
    static constexpr int kCommentLength = 255;
    static constexpr int kDataLength = 80;
    static constexpr int kHistoryEntries = 20;

    T_kiv_mspezdialog(t_kivdaten& record, t_protokollzusatz& additional,
                      t_elcglobalobject& settings, const std::string& historyFile,
                      QWidget* parent = nullptr);
    ~T_kiv_mspezdialog() override;

    // A new measurement asks only for the general data; call before the dialog opens.
    void ForNewMeasurement();

    void LoadPage(int mode) override;
    bool StorePage(int mode) override;
    void OnControlChange(QObject* control) override;
    // Cancel takes back what "Live update" showed since the chart page was last stored.
    void done(int result) override;

    // Whether a page stored a change into the record: leaving a page and "Accept" store it
    // too, so this can be true when the dialog ends with Cancel.
    bool RecordChanged() const { return recordChanged_; }

    QDateEdit* datePicker() const { return date_; }
    QTimeEdit* timePicker() const { return time_; }

    // Called whenever the record's chart lines changed while the dialog is open ("Live
    // update", and their return on Cancel), so that the document can draw them at once.
    std::function<void()> liveUpdate;

private:
    void buildGeneralPage(QWidget* page);
    void buildEvaluationPage(QWidget* page);
    void buildChartPage(QWidget* page);
    void loadGeneral();
    bool storeGeneral(int mode);
    void fillHistory(QComboBox* box, const t_extstringlist& history, const std::string& text);
    void loadEvaluation();
    void fillViews(int standard, int view);
    void storeEvaluation();
    void loadChart();
    bool storeChart();
    // The channels (0 X, 1 Y) the chart page edits now, and the curve's style entry.
    std::vector<int> editedChannels() const;
    int editedEntry() const;
    void showChartEntry();
    void takeChartField(QObject* control);
    void applyChartStyles();
    // With "Live update" the record takes the edited lines at once.
    void showLive();
    void saveChartDefaults();
    void loadChartDefaults();

    t_kivdaten& record_;
    t_protokollzusatz& additional_;
    t_elcglobalobject& settings_;
    std::unique_ptr<t_extstringlist> nameHistory_;
    std::unique_ptr<t_extstringlist> commentHistory_;
    std::vector<std::unique_ptr<t_extstringlist>> dataHistories_;
    QComboBox* name_ = nullptr;
    QComboBox* comment_ = nullptr;
    QDateEdit* date_ = nullptr;
    QTimeEdit* time_ = nullptr;
    std::vector<QComboBox*> data_;
    QButtonGroup* titleChoice_ = nullptr; // button id: the data index it selects
    QCheckBox* saveAsStandard_ = nullptr;
    // Evaluation.
    QButtonGroup* standard_ = nullptr; // button id: the standard 1 … 3
    QComboBox* view_ = nullptr;        // item data: the chart view 0 … 5
    // Graphical presentation: the lines as edited and as last stored, per channel.
    std::array<std::unique_ptr<t_global2dgrafikparameter>, 2> chartStyles_;
    std::array<std::unique_ptr<t_global2dgrafikparameter>, 2> storedStyles_;
    bool showingChart_ = false; // the fields are being filled, not edited
    bool liveChanged_ = false;  // the record shows lines not yet stored
    bool recordChanged_ = false;
    QComboBox* chartChannel_ = nullptr;
    QListWidget* chartFunctions_ = nullptr; // item data: the style entry
    QCheckBox* chartShown_ = nullptr;
    QComboBox* chartStyle_ = nullptr;
    T_LongEdit* chartWidth_ = nullptr;
    QComboBox* chartColour_ = nullptr;
    QCheckBox* liveUpdate_ = nullptr;
    QPushButton* saveDefaults_ = nullptr;
    QPushButton* loadDefaults_ = nullptr;
};
