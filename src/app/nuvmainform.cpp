#include "app/nuvmainform.h"

#include "acquisition/kivmessung.h"
#include "app/shell/infoform.h"
#include "app/shell/logform.h"
#include "app/shell/passwordform.h"
#include "app/shell/progressform.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/progress.h"
#include "platform/qt/textcodec.h"
#include "platform/services.h"
#include "records/printparam.h"
#include "settings/password.h"
#include "settings/reginifile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

using platform::qt::toQString;

namespace {
constexpr int kLogLimit = 400;
constexpr char kPasswordSection[] = "Application";
constexpr char kApplicationSection[] = "Application";
constexpr char kSplashPauseKey[] = "SplashPause";
constexpr int kLongestSplashPauseMs = 10000;
constexpr int kStatusText = 7216;    // "Status:   %s "; the status texts follow it
constexpr int kModeSuffixText = 116; // the caption suffixes of the service levels
const char* const kTagProperty = "kivTag";
const char* const kAvailableProperty = "kivAvailable";
} // namespace

T_NUVMainForm::T_NUVMainForm(t_nuvapplication& application, const ProgramArguments& commandLine,
                             QWidget* parent)
    : QMainWindow(parent), application_(application), commandLine_(commandLine),
      password_(std::make_unique<t_nuv_password>()) {
    setObjectName(QStringLiteral("MainForm"));
    resize(760, 580);
    setWindowTitle(toQString(application_.Title(t_nuvapplication::TitleKind::NameVersion)));

    statusPanel_ = new QLabel(this);
    statusPanel_->setObjectName(QStringLiteral("StatusPanel"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(statusPanel_, 1);

    progress_ = new t_progressform(this);
    progress_->setWindowTitle(toQString(CommonWord(25) + "..."));
    RegisterProgressCallback([this](const void*, int code, std::uint32_t& range, double f, double s,
                                    int) { return progress_->Callback(code, range, f, s); });
    log_ = new T_logform(this);
    log_->setWindowFlag(Qt::Window);

    RegisterShellReceiver(this);
    // The start-up driver runs once the event loop is idle for the first time.
    QTimer::singleShot(0, this, &T_NUVMainForm::IdleStartup);
}

T_NUVMainForm::~T_NUVMainForm() {
    RegisterShellReceiver(nullptr);
    RegisterProgressCallback({});
}

T_nuv_infoform* T_NUVMainForm::CreateInfoForm(int kind) {
    return new T_nuv_infoform(kind, application_, this);
}

void T_NUVMainForm::IdleStartup() {
    if (startupState_ != NotStarted) return;
    startupState_ = Starting;
    StartupPhase(Phase::Begin);
    CreateObjects();
    StartupPhase(Phase::ObjectsCreated);
    LoadSettings();
    setWindowTitle(toQString(application_.Title(t_nuvapplication::TitleKind::NameVersion)));
    StartupPhase(Phase::SettingsLoaded);
    ready_ = true;
    UpdateCommands();
    placement_.Restore(*this);
    show();
    KeepOnScreenOnceFramed(*this);
    startupState_ = Ready;
    ShowStatus(StatusText::NoActivity);
    emit startupFinished();
}

void T_NUVMainForm::StartupPhase(int phase) {
    switch (phase) {
    case Phase::Begin:
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SendShellCommand(this, scSplash, 1);
        ShowStatus(StatusText::Initialising);
        savedCaption_ = platform::qt::fromQString(windowTitle());
        serviceLevel_ = ServiceLevel::Standard;
        password_->setLevel(t_nuv_password::StandardMode);
        break;
    case Phase::SettingsLoaded: {
        int level = password_->level();
        if (commandLine_.password && password_->Matches(*commandLine_.password))
            level = ServiceLevel::Service;
        SetServiceLevel(level);
        if (splash_ && splashPauseMs_.value_or(0) > 0) platform::waitDispatching(*splashPauseMs_);
        SendShellCommand(this, scSplash, 0);
        QApplication::restoreOverrideCursor();
        StartSensors();
        CreateStatusWindow();
        break;
    }
    default:
        break;
    }
}

void T_NUVMainForm::StartSensors() {
    if (!InitSensors()) ShowError(t_kiv_messung::kInitFailedMessage);
}

void T_NUVMainForm::CreateObjects() {
    CreateDocumentList();
    CreateGlobalObjects();
    LoadTemplatesAndPolygons();
    CreateMeasurement();
    password_->LoadPassword(StoreKind::IniFile, MainSettingsFile(), kPasswordSection);
}

void T_NUVMainForm::LoadSettings() {
    if (!splashPauseMs_)
        splashPauseMs_ =
            std::clamp(t_reginifile(StoreKind::IniFile, kApplicationSection, MainSettingsFile())
                           .ReadInteger(kSplashPauseKey, 0),
                       0, kLongestSplashPauseMs);
    PrintLayout().LoadPrintSettings(StoreKind::IniFile, MainSettingsFile(), PrintSettingsSection());
}

void T_NUVMainForm::SaveSettings() {
    PrintLayout().SavePrintSettings(StoreKind::IniFile, MainSettingsFile(), PrintSettingsSection());
    TidyIniFile(MainSettingsFile());
    TidyIniFile(HistorySettingsFile());
}

void T_NUVMainForm::ShowStatus(int number, const std::string& text) {
    if (number < 0) {
        statusPanel_->clear();
    } else {
        const int textNumber = (number >= 1 && number <= 15) ? kStatusText + number : number;
        const std::string inner = textNumber == StatusText::Given ? text : LoadText(textNumber);
        statusPanel_->setText(toQString(FormatText(kStatusText, inner)));
    }
    // The pause lets the operator read the text; while the window is not on the screen yet
    // there is nothing to read.
    if (isVisible()) platform::waitDispatching(statusPumpMs_);
}

QAction* T_NUVMainForm::registerCommand(QAction* action, int tag, bool available) {
    action->setProperty(kTagProperty, tag);
    action->setProperty(kAvailableProperty, available);
    commands_.append(action);
    return action;
}

void T_NUVMainForm::setCommandAvailable(QAction* action, bool available) {
    action->setProperty(kAvailableProperty, available);
    UpdateCommands();
}

void T_NUVMainForm::UpdateCommands() {
    for (QAction* action : commands_) {
        const int tag = action->property(kTagProperty).toInt();
        bool enabled = action->property(kAvailableProperty).toBool() && ready_;
        if (tag == TagServiceMode && serviceLevel_ != ServiceLevel::Service) enabled = false;
        if (tag == TagStandardMode && serviceLevel_ == ServiceLevel::Service) enabled = false;
        if (tag == TagAlways && commandsLocked_) enabled = false;
        action->setEnabled(enabled);
    }
}

void T_NUVMainForm::SetServiceLevel(int level) {
    serviceLevel_ = level;
    password_->setLevel(level);
    std::string caption = savedCaption_;
    const std::string suffix = LoadText(kModeSuffixText, level + 2);
    if (!suffix.empty()) caption += " - " + suffix;
    setWindowTitle(toQString(caption));
    UpdateCommands();
}

void T_NUVMainForm::StartServiceMode() {
    if (password_->level() != t_nuv_password::StandardMode) return;
    if (PasswordDialog(*password_, T_nuv_passwordform1::Check, application_.Name(), this) == mrOk)
        SetServiceLevel(t_nuv_password::ServiceMode);
}

void T_NUVMainForm::LeaveServiceMode() {
    if (password_->level() == t_nuv_password::Uninitialised) return;
    SetServiceLevel(t_nuv_password::StandardMode);
}

void T_NUVMainForm::ChangeServicePassword() {
    if (password_->level() == t_nuv_password::Uninitialised) return;
    if (password_->level() == t_nuv_password::StandardMode) {
        if (PasswordDialog(*password_, T_nuv_passwordform1::Check, application_.Name(), this) !=
            mrOk)
            return;
        SetServiceLevel(t_nuv_password::ServiceMode);
    }
    if (PasswordDialog(*password_, T_nuv_passwordform1::Change, application_.Name(), this) != mrOk)
        return;
    if (!password_->SavePassword(StoreKind::IniFile, MainSettingsFile(), kPasswordSection))
        ShowNumberedError(7991, FormatText(7991, MainSettingsFile()));
}

int T_NUVMainForm::ShellCommand(const void*, int command, int argument, std::string* text) {
    switch (command) {
    case scStatusText:
        ShowStatus(argument, text ? *text : std::string("-"));
        return 0;
    case scCursor:
        if (argument != 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
        return 0;
    case scProgressShow:
        progress_->setVisible(argument == 1);
        return 0;
    case scProgressVisible:
        return progress_->isVisible() ? 1 : 0;
    case scProgressText:
        progress_->SetText(toQString(text           ? *text
                                     : argument > 0 ? LoadText(argument)
                                                    : std::string()));
        return 0;
    case scServiceLevel:
        return serviceLevel_;
    case scInfoDialog: {
        const bool systemInfo = argument == 1 || (argument == 2 && serviceLevel_ == 1);
        if (systemInfo)
            application_.options |= T_nuv_infoform::kSystemInfoOption;
        else
            application_.options &= ~T_nuv_infoform::kSystemInfoOption;
        QPointer<T_nuv_infoform> info = CreateInfoForm(T_nuv_infoform::Info);
        ModalDialogScope modal;
        return info->exec();
    }
    case scSplash:
        if (splash_) splash_->close();
        if (argument >= 1) {
            splash_ = CreateInfoForm(T_nuv_infoform::Splash);
            splash_->show();
        }
        return 0;
    case scWriteSettings:
    case scWriteSettingsAndUpdate:
        SaveSettings();
        return 0;
    case scDisableCommands:
        commandsLocked_ = true;
        UpdateCommands();
        return 0;
    case scEnableCommands:
        commandsLocked_ = false;
        UpdateCommands();
        return 0;
    case scLogLine:
        if (!logVisible_) return 0;
        if (argument == 1) {
            logLines_.clear();
        } else if (argument == 0 && text) {
            while (logLines_.size() >= static_cast<size_t>(kLogLimit))
                logLines_.pop_front();
            logLines_.push_back(*text);
        }
        return 0;
    default:
        return 0;
    }
}

void T_NUVMainForm::closeEvent(QCloseEvent* event) {
    if (startupState_ != Ready || !EndMeasurementForClosing() || !CloseAllDocuments()) {
        event->ignore();
        return;
    }
    if (!closing_) {
        closing_ = true;
        ShowStatus(StatusText::Closing);
        placement_.Save(*this);
        SaveSettings();
        ReleaseObjects();
    }
    event->accept();
}

void T_NUVMainForm::changeEvent(QEvent* event) {
    // Minimising gives the main window the focus first, so no child keeps it hidden.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) activateWindow();
    QMainWindow::changeEvent(event);
}
