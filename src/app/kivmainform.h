#pragma once
#include "app/nuvmainform.h"
#include "app/shell/toolbaricons.h"

#include <memory>

class QMenu;
class QSocketNotifier;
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
    // empty. Returns the document's window, or none when nothing was opened.
    t_nuvfilewindow* OpenDocument(const std::string& name = {});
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

protected:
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
    void warnOfSmallScreen();

private:
    QAction* command(const char* name, const QString& caption, int tag, bool available,
                     const QKeySequence& key = {});
    void addToolButton(QAction* action, const char* name, ToolIcon icon);
    void buildMenus();
    void buildToolBar();
    void buildClientArea();
    void closeOnTermination();
    void DocumentEvent(t_nuvfilecontrol& control, unsigned flags);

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
    QSocketNotifier* termination_ = nullptr;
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
};
