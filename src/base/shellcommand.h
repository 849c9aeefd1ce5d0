#pragma once
#include <string>

// Numbered requests to the main window ("shell"): status text, cursor, commands on and off,
// end of a measurement, log lines … Core code asks through SendShellCommand and never needs
// to know the window.
enum ShellCommandCode : int {
    scStatusText = 1,
    scCursor = 3,
    scProgressShow = 4,
    scProgressVisible = 5,
    scProgressText = 6,
    scServiceLevel = 8,
    scInfoDialog = 10,
    scSplash = 11,
    scWriteSettings = 21,
    scWriteSettingsAndUpdate = 22,
    scDisableCommands = 51,
    scEnableCommands = 52,
    scMeasurementEnded = 54,
    scLogLine = 100,
};

// The argument of scServiceLevel: documents also count a standard-mode user as in service
// mode when the settings grant it the record functions.
struct ServiceLevelQuery {
    enum : int { Plain = 0, ForDocuments = 1 };
};

class ShellCommandReceiver {
public:
    virtual ~ShellCommandReceiver() = default;
    virtual int ShellCommand(const void* sender, int command, int argument, std::string* text) = 0;
};

// The main window registers itself once it exists and unregisters (nullptr) when it goes.
void RegisterShellReceiver(ShellCommandReceiver* receiver);

// Hands the command to the registered receiver; -1 when there is none yet.
int SendShellCommand(const void* sender, int command, int argument = 0,
                     std::string* text = nullptr);
