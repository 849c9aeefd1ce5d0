#pragma once
#include "app/nuvapplication.h"
#include "app/programarguments.h"
#include "app/shell/infoform.h"
#include "app/windowplacement.h"
#include "base/shellcommand.h"

#include <QMainWindow>
#include <QPointer>

#include <deque>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QLabel;
class t_nuv_password;
class t_progressform;
class T_logform;

// The main-window framework: start-up driver, status text, shell commands, service level,
// command enabling, and the orderly shut-down. The program's own main window derives from it
// and supplies the creation steps and commands.
class T_NUVMainForm : public QMainWindow, public ShellCommandReceiver {
    Q_OBJECT
public:
    enum StartupState { NotStarted = 0, Starting = 1, Ready = 2 };
    // Command tags: 0 ordinary, 1 service mode only, 2 standard mode only.
    enum CommandTag { TagAlways = 0, TagServiceMode = 1, TagStandardMode = 2 };

    T_NUVMainForm(t_nuvapplication& application, const ProgramArguments& commandLine,
                  QWidget* parent = nullptr);
    ~T_NUVMainForm() override;

    int startupState() const { return startupState_; }
    bool isReady() const { return ready_; }
    int serviceLevel() const { return serviceLevel_; }
    const std::deque<std::string>& logLines() const { return logLines_; }

    // The status texts of the start and the end (1..15 are texts 7216 + n).
    struct StatusText {
        enum : int { Clear = -1, Given = 0, NoActivity = 1, Initialising = 2, Closing = 3 };
    };
    // Given shows `text`, other numbers above 15 their message text, all inside text 7216;
    // negative numbers clear it.
    void ShowStatus(int number, const std::string& text = {});

    int ShellCommand(const void* sender, int command, int argument, std::string* text) override;

    struct ServiceLevel {
        enum : int { Standard = 0, Service = 1 };
    };
    virtual void SetServiceLevel(int level);
    virtual void UpdateCommands();

    // The service-mode commands: entering asks for the password, leaving asks nothing, and
    // changing the password asks for the current one first in standard mode.
    void StartServiceMode();
    void LeaveServiceMode();
    void ChangeServicePassword();
    t_nuv_password& password() { return *password_; }
    t_progressform& progressWindow() { return *progress_; }
    T_logform& logWindow() { return *log_; }
    // The splash window while one is open.
    T_nuv_infoform* splashWindow() const { return splash_; }

    // Milliseconds of event processing after a status text (the operator must see it).
    void setStatusPumpMs(int ms) { statusPumpMs_ = ms; }
    // Milliseconds the splash window stays at least at start-up. None unless "SplashPause" of
    // section "Application" asks for one: the splash shows while the program loads, and a
    // pause would only delay the start. Set here, it overrides the setting.
    void setSplashPauseMs(int ms) { splashPauseMs_ = ms; }

signals:
    void startupFinished();

protected:
    // Start-up steps, run in this order by IdleStartup.
    struct Phase {
        enum : int { Begin = 1, ObjectsCreated = 2, SettingsLoaded = 3 };
    };
    virtual void StartupPhase(int phase);
    virtual void CreateObjects();
    virtual void CreateDocumentList() {}
    virtual void CreateGlobalObjects() {}
    virtual void LoadTemplatesAndPolygons() {}
    virtual void CreateMeasurement() {}
    virtual void LoadSettings();
    virtual void SaveSettings();
    // Sensor initialisation at start-up; false shows the channel-problem message.
    virtual bool InitSensors() { return true; }
    // The sensors at the end of the start-up; a failure is told to the operator.
    virtual void StartSensors();
    virtual void CreateStatusWindow() {}
    // Asks every open document to close; false keeps the program running.
    virtual bool CloseAllDocuments() { return true; }
    virtual bool MeasurementRunning() const { return false; }
    // Closing while a measurement runs: true when none runs, or the operator agreed and it
    // was ended; false keeps the program (and the measurement) running.
    virtual bool EndMeasurementForClosing() { return !MeasurementRunning(); }
    // Releases, on closing, what the start-up created (in the reverse order).
    virtual void ReleaseObjects() {}
    // The info window (kind 2, modal) and the splash window (kind 1) of the program.
    virtual T_nuv_infoform* CreateInfoForm(int kind);

    // Registers a menu item or tool button for UpdateCommands and shell commands 51/52.
    // `available` is false for commands whose function is not part of the program yet.
    QAction* registerCommand(QAction* action, int tag, bool available = true);
    // A command becomes available once its window exists.
    void setCommandAvailable(QAction* action, bool available);

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

    t_nuvapplication& application_;
    ProgramArguments commandLine_;
    std::string savedCaption_;

private:
    void IdleStartup();

    int startupState_ = NotStarted;
    bool ready_ = false;
    bool commandsLocked_ = false; // shell command 51 until 52
    int serviceLevel_ = 0;
    int statusPumpMs_ = 50;
    std::optional<int> splashPauseMs_;
    std::unique_ptr<t_nuv_password> password_;
    t_progressform* progress_ = nullptr;
    T_logform* log_ = nullptr;
    QPointer<T_nuv_infoform> splash_;
    bool logVisible_ = false; // the log window's menu item is hidden in this program
    std::deque<std::string> logLines_;
    t_windowplacement placement_{t_windowplacement::kWithSize | 1};
    QLabel* statusPanel_ = nullptr;
    QList<QAction*> commands_;
    bool closing_ = false;
};
