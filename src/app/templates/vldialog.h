#pragma once
#include "settings/dualstring.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class T_FloatEdit;
class T_LongEdit;
class t_extstringlist;
class t_item;
class t_item_handling;
class t_kivpolygon;
class t_kivpolygonliste;
class t_kivvorlage;
class t_kivvorlagenliste;

// What the editor needs besides the two lists.
struct TemplateEditorSetup {
    // The first entry is the record-template folder; the "..." button starts there.
    std::vector<std::string> folders;
    // The folder alias under which record templates are kept.
    t_aliasstring alias{"", "", false};
    // The template a running measurement works with (nullptr while none runs). Its template
    // may not be deleted and its polygon neither deleted nor changed: the measurement works on
    // the template's copy, whose polygon is the list's own record.
    std::function<const t_kivvorlage*()> runningTemplate;
    // Where the record-template history is kept; empty: the program's history file.
    std::string historyFile;
};

// The measurement template editor: templates and polygons created, changed, deleted, and the
// template of a new measurement selected. It works on the lists it is given, never on copies;
// each record is edited through an item-handling controller, so a change reaches a record
// only by "Accept" or "Add", and both lists are written when the dialog closes after editing.
class T_kiv_vldialog : public QDialog {
    Q_OBJECT
public:
    enum Mode { EditMode = 0, SelectMode = 1, ShowMode = 2 };
    enum MainPage { TemplatesPage = 0, PolygonsPage = 1 };
    enum SubPage { PositionSheet = 0, LoggingSheet, PolygonSheet, MiscSheet };
    enum Result { ResultAccept = 1, ResultCancel = 2 };
    enum LoadMode { LoadOpening = 0, LoadEntering = 1 };
    // Entries of the correction list before the polygons.
    enum CorrectionIndex { NoCorrections = 0, ManualCorrections = 1, FirstPolygon = 2 };

    T_kiv_vldialog(QWidget* owner, int mode, t_kivpolygonliste& polygons,
                   t_kivvorlagenliste& templates, TemplateEditorSetup setup);
    ~T_kiv_vldialog() override;

    int mode() const { return mode_; }
    int page() const { return page_; }
    // Changes the main page as a click on its tab does; false when pending edits keep it.
    bool SetPage(int page);

    // The dialog steps.
    void LoadPage(int loadMode);
    bool StorePage(int storeMode);
    void OnControlChange(QObject* control);

    // Handlers of the form (also for tests, which cannot rely on focus events offscreen).
    void ObjGridClick(int row);
    void MSGridExit();
    void PolGridExit();
    void onnameexit();

    void done(int result) override;
    // Escape and the close box count as Cancel.
    void reject() override { done(ResultCancel); }
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The template sub-page shown first at the next opening.
    static int lastSubPage;

private:
    void buildLayout();
    QWidget* buildPositionSheet();
    QWidget* buildLoggingSheet();
    QWidget* buildMiscSheet();
    QWidget* buildPolygonPanel();
    void connectChanges();
    void connectChange(QObject* control);

    bool templateGetData(t_kivvorlage& t);
    bool templateShow(const t_kivvorlage& t);
    bool templateCompare(const t_kivvorlage& t) const;
    bool polygonGetData(t_kivpolygon& p);
    bool polygonShow(const t_kivpolygon& p);
    bool polygonCompare(const t_kivpolygon& p) const;

    void fillObjGrid();
    void fillCorrectionList();
    const t_kivpolygon* selectedPolygon() const;
    int selectedKind() const;
    int correctionIndex() const;
    // The grids: filled from a record, read into one (write mode, which repairs unreadable
    // cells by refilling) or compared with one.
    void fillPositionsGrid(const t_kivvorlage& t);
    void readPositionsGrid(t_kivvorlage& t);
    bool positionsGridDiffers(const t_kivvorlage& t) const;
    void rebuildPositionsGrid();
    void fillPolygonGrid(const t_kivpolygon& p);
    void readPolygonGrid(t_kivpolygon& p);
    bool polygonGridDiffers(const t_kivpolygon& p) const;
    void rebuildPolygonGrid();
    void colourPolygonCell(int row, int column);
    void updateEnabling();
    void applyReadOnly();
    void makeHandling();
    bool runningUses(const t_kivpolygon* polygon) const;

    void accept_();
    void reset_();
    void add_();
    void delete_();
    void chooseRecordTemplate();
    void autoName();
    void mainPageChanged(int index);
    bool leaveMainPage();
    void loadColumnWidths();
    void storeColumnWidths() const;
    t_item* currentRecord() const;

    int mode_;
    int page_ = TemplatesPage;
    bool ready_ = false;
    bool nothingToApply_ = true;
    bool changingPage_ = false;
    t_kivpolygonliste& polygons_;
    t_kivvorlagenliste& templates_;
    TemplateEditorSetup setup_;
    std::unique_ptr<t_item_handling> handling_;
    std::unique_ptr<t_extstringlist> recordHistory_;

    QTabWidget* mainPages_ = nullptr;
    std::vector<QWidget*> mainSheets_;
    QWidget* pageContent_ = nullptr; // list grid, edit box and edit buttons, on the active page
    QTableWidget* objGrid_ = nullptr;
    QGroupBox* objBox_ = nullptr;
    QWidget* ctrlButtons_ = nullptr;
    QPushButton* acceptButton_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QLineEdit* vlName_ = nullptr;
    QPushButton* autoNameButton_ = nullptr;
    QTabWidget* vlPages_ = nullptr;
    QWidget* positionSheet_ = nullptr;
    QWidget* loggingSheet_ = nullptr;
    QWidget* miscSheet_ = nullptr;
    QWidget* polPanel_ = nullptr;
    // Template controls.
    T_LongEdit* mpZykl_ = nullptr;
    T_LongEdit* mpAnz_ = nullptr;
    QButtonGroup* kind_ = nullptr; // MP_ID0 … MP_ID2, id = kind
    T_FloatEdit* mpStart_ = nullptr;
    T_FloatEdit* mpDist_ = nullptr;
    QComboBox* msCorrlist_ = nullptr;
    QTableWidget* msGrid_ = nullptr;
    T_FloatEdit* msWeg1_ = nullptr;
    T_FloatEdit* msWeg2_ = nullptr;
    QCheckBox* msChX_ = nullptr;
    QCheckBox* msChY_ = nullptr;
    QButtonGroup* procedure_ = nullptr; // MSMode1 … MSMode3, id = procedure
    QRadioButton* msPosDir1_ = nullptr;
    QRadioButton* msPosDir2_ = nullptr;
    QComboBox* fboxVorlage_ = nullptr;
    QPushButton* sButton_ = nullptr;
    // Polygon controls.
    T_LongEdit* polAnz_ = nullptr;
    QTableWidget* polGrid_ = nullptr;
    // Bottom buttons.
    std::vector<QPushButton*> resultButtons_;
    // Every input control of the edit box (not the grids): read only outside edit mode.
    std::vector<QWidget*> controls_;
};

// Opens the editor modally for `code` = mode × 256 + window flags (mode 0 edit, 1 select the
// template of a new measurement, 2 show) and returns its result (1 accepted or closed, 2
// cancelled).
int OpenTemplateEditor(QWidget* owner, int code, t_kivpolygonliste& polygons,
                       t_kivvorlagenliste& templates, const TemplateEditorSetup& setup);

// Makes the template list's editor request open this editor; `setup` is asked at each opening
// (the folders and the running measurement change while the program runs).
void InstallTemplateEditor(QWidget* owner, t_kivpolygonliste& polygons,
                           t_kivvorlagenliste& templates,
                           std::function<TemplateEditorSetup()> setup);

// The template the operator selects for a new measurement (the template list's work copy,
// linked to its polygon), or nullptr when he cancels. Needs InstallTemplateEditor.
const t_kivvorlage* SelectMeasurementTemplate(t_kivvorlagenliste& templates);
