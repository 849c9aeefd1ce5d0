#include "app/nuvmainform.h"

#include "acquisition/kivmessung.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "platform/qt/textcodec.h"
#include "platform/services.h"
#include "settings/reginifile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

using platform::qt::toQString;

namespace {
constexpr int kLogLimit = 400;
constexpr int kStartupPauseWithSplashMs = 1000;
constexpr int kStatusText = 7216;    // "Status:   %s "; the status texts follow it
constexpr int kModeSuffixText = 116; // the caption suffixes of the service levels
const char* const kTagProperty = "kivTag";
const char* const kAvailableProperty = "kivAvailable";
} // namespace

T_NUVMainForm::T_NUVMainForm(t_nuvapplication& application, const ProgramArguments& commandLine,
                             QWidget* parent)
    : QMainWindow(parent), application_(application), commandLine_(commandLine) {
    setObjectName(QStringLiteral("MainForm"));
    resize(760, 580);
    setWindowTitle(toQString(application_.Title(t_nuvapplication::TitleKind::NameVersion)));

    statusPanel_ = new QLabel(this);
    statusPanel_->setObjectName(QStringLiteral("StatusPanel"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(statusPanel_, 1);

    RegisterShellReceiver(this);
    // The start-up driver runs once the event loop is idle for the first time.
    QTimer::singleShot(0, this, &T_NUVMainForm::IdleStartup);
}

T_NUVMainForm::~T_NUVMainForm() {
    RegisterShellReceiver(nullptr);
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
    startupState_ = Ready;
    ShowStatus(StatusText::NoActivity);
    emit startupFinished();
}

void T_NUVMainForm::StartupPhase(int phase) {
    switch (phase) {
    case Phase::Begin:
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ShowStatus(StatusText::Initialising);
        savedCaption_ = platform::qt::fromQString(windowTitle());
        serviceLevel_ = ServiceLevel::Standard;
        break;
    case Phase::SettingsLoaded: {
        // Service mode from the command line needs the stored service password, which the
        // password object checks; until it exists the program starts in standard mode.
        SetServiceLevel(ServiceLevel::Standard);
        // The pause lets the operator read the splash window; without one it would only
        // delay the start.
        if (SendShellCommand(this, scSplash, 0) > 0)
            platform::waitDispatching(kStartupPauseWithSplashMs);
        QApplication::restoreOverrideCursor();
        if (!InitSensors()) ShowError(t_kiv_messung::kInitFailedMessage);
        CreateStatusWindow();
        break;
    }
    default:
        break;
    }
}

void T_NUVMainForm::CreateObjects() {
    CreateDocumentList();
    CreateGlobalObjects();
    LoadTemplatesAndPolygons();
    CreateMeasurement();
}

void T_NUVMainForm::LoadSettings() {}

void T_NUVMainForm::SaveSettings() {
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
    platform::waitDispatching(statusPumpMs_);
}

QAction* T_NUVMainForm::registerCommand(QAction* action, int tag, bool available) {
    action->setProperty(kTagProperty, tag);
    action->setProperty(kAvailableProperty, available);
    commands_.append(action);
    return action;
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
    std::string caption = savedCaption_;
    const std::string suffix = LoadText(kModeSuffixText, level + 2);
    if (!suffix.empty()) caption += " - " + suffix;
    setWindowTitle(toQString(caption));
    UpdateCommands();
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
    case scServiceLevel:
        return serviceLevel_;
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
    if (MeasurementRunning() || startupState_ != Ready || !CloseAllDocuments()) {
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
