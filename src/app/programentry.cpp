#include "app/programentry.h"

#include "app/kivmainform.h"
#include "app/programarguments.h"
#include "app/startupconfiguration.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/programfile.h"
#include "cli/exitcodes.h"
#include "cli/subcommands.h"
#include "platform/programlocation.h"
#include "platform/qt/instancechannel.h"
#include "platform/qt/qtservices.h"
#include "platform/qt/singleinstance.h"
#include "platform/qt/termination.h"
#include "platform/qt/textcodec.h"
#include "platform/version.h"

#include <QApplication>
#include <QFile>
#include <QSysInfo>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

constexpr const char* kExecutableName = "kiv";
constexpr unsigned kTerminationDeadlineSeconds = 4;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string executableFolder(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    return exe.parent_path().string();
}

} // namespace

namespace {

std::string programFolder(const std::string& homeOption, const char* argv0) {
    platform::ProgramLocationInputs where;
    where.homeOption = homeOption;
    where.homeEnvironment = environment("KIV_HOME");
    where.executableFolder = executableFolder(argv0);
    where.xdgConfigHome = environment("XDG_CONFIG_HOME");
    where.userHome = environment("HOME");
    return platform::ResolveProgramFolder(where);
}

// The files of the command line as the running instance must see them: absolute, since it
// has a working folder of its own.
QStringList absolutePaths(const std::vector<std::string>& files) {
    QStringList paths;
    std::error_code ec;
    for (const std::string& file : files) {
        std::filesystem::path path = std::filesystem::absolute(file, ec);
        paths << QFile::decodeName(ec ? file.c_str() : path.c_str());
    }
    return paths;
}

} // namespace

int RunProgram(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The commands of the command line run without a window and without Qt.
    if (!arguments.empty() && IsCommandLineCommand(arguments[0]))
        return RunCommandLine(arguments, programFolder({}, argv[0]), std::cout, std::cerr);
    const ProgramArguments commandLine = ParseProgramArguments(arguments);
    if (!commandLine.error.empty()) {
        std::cerr << kExecutableName << ": " << commandLine.error << "\n"
                  << UsageText(kExecutableName);
        return 2;
    }
    if (commandLine.help) {
        std::cout << UsageText(kExecutableName);
        return 0;
    }
    t_nuvapplication application(platform::kProductName, platform::kProductVersionValue, {});
    if (commandLine.version) {
        std::cout << application.Title(t_nuvapplication::TitleKind::NameVersion) << " ("
                  << application.Date() << ")\n";
        return 0;
    }

    SetProgramLocation(programFolder(commandLine.home, argv[0]), kExecutableName);

    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kExecutableName));
    platform::qt::FixNumberConventions();
    platform::qt::QtServices services;
    platform::install(&services);
    // From here on SIGTERM is remembered, and the program ends within five seconds of it
    // whatever is open.
    platform::qt::TerminationWatch termination;
    platform::qt::TerminationWatch::SetDeadline(kTerminationDeadlineSeconds);
    application = t_nuvapplication(platform::kProductName, platform::kProductVersionValue,
                                   platform::qt::fromQString(QSysInfo::prettyProductName()));

    int exitCode = 0;
    {
        platform::qt::SingleInstanceLock instance(platform::qt::toQString(ProgramFolder()),
                                                  QString::fromLatin1(kExecutableName));
        using Acquired = platform::qt::SingleInstanceLock::Acquired;
        const QString channel =
            platform::qt::instancechannel::ServerName(QFile::decodeName(ProgramFolder().c_str()));
        if (const Acquired acquired = instance.acquire(); acquired != Acquired::Ok) {
            const bool held = acquired == Acquired::HeldByAnother;
            // The program runs already: it opens our files (or just comes to the front), as
            // starting a program that is open does on a desktop.
            if (held && platform::qt::instancechannel::Hand(channel,
                                                            absolutePaths(commandLine.documents))) {
                platform::install(nullptr);
                return 0;
            }
            // A command holds the configuration, a dead instance's lock is in the way, or the
            // folder cannot be written at all: say which, and touch nothing.
            ShowMessageBox(0, 0, FormatText(MessageText::ErrorCaption, application.Name()), mrOk,
                           mbOk, MessageKind::Error,
                           held ? FormatText(MessageText::AlreadyRunning, application.Name(),
                                             application.Name())
                                : FormatText(MessageText::FolderNotWritable, ProgramFolder(),
                                             application.Name()));
            platform::install(nullptr);
            return held ? 1 : kExitFolderNotWritable;
        }
        // Without it later starts only hear "already running"; the program itself works on.
        platform::qt::InstanceServer handedFiles;
        handedFiles.listen(channel);
        t_startupconfiguration configuration;
        configuration.Apply(commandLine, application);
        {
            T_kiv_mainform mainForm(application, commandLine);
            QObject::connect(&handedFiles, &platform::qt::InstanceServer::requested, &mainForm,
                             &T_kiv_mainform::TakeHandedDocuments);
            exitCode = QApplication::exec();
        }
        // The log goes with `configuration`, the instance lock last.
    }
    platform::install(nullptr);
    return exitCode;
}
