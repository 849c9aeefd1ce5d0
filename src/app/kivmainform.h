#pragma once
#include "app/nuvmainform.h"
#include "app/shell/toolbaricons.h"

#include <QPixmap>
#include <QStringList>

#include <memory>

class QMenu;
namespace platform::qt {
class TerminationWatch;
}
class QTimer;
class QToolBar;
class t_filehistory;
class t_menu_history;
class t_nuvfilecontrol;
class t_nuvfilelist;
class t_nuvfilewindow;
struct t_foldermemory;
class t_elcglobalobject;
class t_kiv_messung;
class t_itemlist;
class t_kivpolygonliste;
class t_kivvorlagenliste;
class t_protokollzusatz;
class t_kivfilecontrol;
class T_kiv_messwertstatusform;
class t_kivvorlage;
class WindowMeasurement;

// The rotary-table main window: its menus, tool bar and client area on the framework.
class T_kiv_mainform : public T_NUVMainForm {
    Q_OBJECT
public:
    T_kiv_mainform(t_nuvapplication& application, const ProgramArguments& commandLine,
                   QWidget* parent = nullptr);
    ~T_kiv_mainform() override;

    t_elcglobalobject* globalSettings() const { return global_.get(); }
    t_kivpolygonliste* polygons() const { return polygons_.get(); }
    t_kiv_messung* measurement() const { return measurement_.get(); }
    t_kivvorlagenliste* templates() const { return templates_.get(); }
    // The additional record data that new measurements start with.
    t_protokollzusatz* additionalRecordData() const { return additionalRecordData_.get(); }

    int ShellCommand(const void* sender, int command, int argument, std::string* text) override;

    t_nuvfilelist* documents() const { return documents_.get(); }
    t_menu_history* recentFiles() const { return recentFiles_; }
    // Opens a measured-value file as a document: through the open dialog when `name` is
    // empty. A file that is open already is not read again: its window comes to the front.
    // Returns the document's window, or none when nothing was opened.
    t_nuvfilewindow* OpenDocument(const std::string& name = {});
    // Files a later start of the program handed over: opened as the command line's would be,
    // once the start-up and any question on the screen are done; the program comes to the
    // front (with no files, that is all).
    void TakeHandedDocuments(const QStringList& absolutePaths);
    // Gives a document its window, shows it and takes over the events of its controller.
    t_nuvfilewindow* ShowDocument(std::unique_ptr<t_nuvfilecontrol> control, int mode);
    // "Settings": the settings dialog until its settings are taken or cancelled.
    // How it is opened: by its command, after the sensors failed at the
    // start (leaving without Ok then asks), or from the greeting of the first start (which
    // proposes the usual sensor set-up first).
    struct SettingsStart {
        enum : int { Command = 0, SensorsFailed = 1, FirstStart = 2 };
    };
    // True when the operator left it with Ok.
    bool SettingsDialog(int startMode);
    void SetupPrinter();

    // "New measurement" (F5): the template, the measurement's parameters, then the process
    // runs it with its journal; the end (F8) opens the result as a document. Ignored while a
    // measurement runs.
    void NewMeasurement();
    bool MeasurementRunning() const override;
    // The document of the measurement under way; none between measurements.
    t_kivfilecontrol* pendingDocument() const { return pending_.get(); }
    // The measurement status window; none before the start-up has made it.
    T_kiv_messwertstatusform* statusWindow() const { return statusForm_.get(); }
    // Also names the template command after what the operator may do with templates.
    void SetServiceLevel(int level) override;
    // The picture tiled behind the documents ("Bk-Bitmap"); null when none.
    const QPixmap& backgroundPicture() const { return background_; }
    // A Qt key as the measurement process's key code; 0 for a key it does not take.
    static int MeasurementKey(int qtKey);

protected:
    bool EndMeasurementForClosing() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void CreateDocumentList() override;
    bool CloseAllDocuments() override;
    void CreateGlobalObjects() override;
    void LoadTemplatesAndPolygons() override;
    void CreateMeasurement() override;
    bool InitSensors() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void ReleaseObjects() override;
    void StartSensors() override;
    void CreateStatusWindow() override;
    void warnOfSmallScreen();

private:
    QAction* command(const char* name, const QString& caption, int tag, bool available,
                     const QKeySequence& key = {});
    void addToolButton(QAction* action, const char* name, ToolIcon icon);
    void buildMenus();
    void buildToolBar();
    void buildClientArea();
    // SIGTERM ends the program within seconds, whatever is open: every dialog and box is turned
    // down, a running measurement keeps its journal for the resume offer, documents close
    // without a question and without being written.
    void closeOnTermination();
    void endForTermination();
    // Once the main window shows: the greeting of a first start or the settings after failed
    // sensors, then the interrupted measurement and the documents of the command line.
    void RunStartDialogs();
    void OpenStartDocuments();
    void OpenHandedDocuments();
    static void BringToFront(QWidget& window);
    void DocumentEvent(t_nuvfilecontrol& control, unsigned flags);
    void ActiveDocumentChanged(t_nuvfilecontrol* active);
    bool mayEditTemplates(int level) const;
    void loadBackground();
    // The template a new measurement is made from; none when the operator chose none.
    const t_kivvorlage* ChooseTemplate();
    // "KIV-yyyymmdd-hhmmss.ASC" in the data folder of the settings (the program folder when
    // they name none): where a new measurement is secured and what its first save proposes.
    std::string ProposedMeasurementFile() const;
    // Every data channel the template logs has a sensor; else says which has none.
    bool ChannelsReady(const t_kivvorlage& measurementTemplate);
    // Command 54: the process finished the measurement with `code`.
    void MeasurementFinished(int code);
    // Gives up the journal of the last finished measurement (its document was saved or closed).
    void ReleaseFinishedJournal();
    // At the start: an interrupted measurement is offered to be continued, saved or discarded.
    void OfferResume();

    // Loads the list's file, or, when there is none, says so and creates it.
    void loadOrCreate(t_itemlist& list, int fileKindItem);

    std::unique_ptr<t_elcglobalobject> global_;
    std::unique_ptr<t_kivpolygonliste> polygons_;
    std::unique_ptr<t_kivvorlagenliste> templates_;
    std::unique_ptr<t_kiv_messung> measurement_;
    std::unique_ptr<t_protokollzusatz> additionalRecordData_;
    std::unique_ptr<t_nuvfilelist> documents_;
    std::unique_ptr<t_filehistory> history_;
    std::unique_ptr<t_foldermemory> dataFolders_;
    t_menu_history* recentFiles_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    platform::qt::TerminationWatch* ownWatch_ = nullptr; // when the program installed none
    bool terminating_ = false;
    bool startDocumentsOpened_ = false;
    std::vector<std::string> handed_; // files of later starts, not opened yet
    QTimer* handedTimer_ = nullptr;
    bool handedRaised_ = false; // the program came to the front for them already
    QToolBar* toolBar_ = nullptr;
    QAction* open_ = nullptr;
    QAction* closeAll_ = nullptr;
    QAction* printSetup_ = nullptr;
    QAction* exit_ = nullptr;
    QAction* newMeasurement_ = nullptr;
    QAction* editTemplates_ = nullptr;
    QAction* statusWindow_ = nullptr;
    QAction* settings_ = nullptr;
    QAction* serviceStart_ = nullptr;
    QAction* serviceStop_ = nullptr;
    QAction* servicePassword_ = nullptr;
    QAction* documentation_ = nullptr;
    QAction* info_ = nullptr;
    QPixmap background_;

    // The measurement under way: its document until it ends, its journal, and the window that
    // shows its steps (made once; the process shows and hides it).
    std::unique_ptr<t_kivfilecontrol> pending_;
    std::unique_ptr<WindowMeasurement> running_;
    std::unique_ptr<T_kiv_messwertstatusform> statusForm_;
    // The finished measurement's journal stays until its document is saved or closed: a crash
    // before that loses nothing.
    std::unique_ptr<WindowMeasurement> finishedMeasurement_;
    t_nuvfilecontrol* finishedDocument_ = nullptr;
    bool keepJournal_ = false; // the measurement ends for closing: its journal stays
    enum class StartDialog { None, Welcome, SensorsFailed };
    StartDialog startDialog_ = StartDialog::None;
};
