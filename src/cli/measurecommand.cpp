#include "cli/measurecommand.h"

#include "acquisition/kivmessung.h"
#include "acquisition/measurementsession.h"
#include "base/messagetext.h"
#include "base/programfile.h"
#include "base/shellcommand.h"
#include "cli/exitcodes.h"
#include "cli/headlessmeasurement.h"
#include "cli/headlessservices.h"
#include "data/kivdaten.h"
#include "platform/qt/singleinstance.h"
#include "platform/qt/textcodec.h"
#include "platform/version.h"
#include "records/protokollzusatz.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"

#include <QCoreApplication>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

namespace {

// Command-line text (the terminal's encoding) as the program's single-byte text.
std::string programText(const std::string& local) {
    return platform::qt::fromLocal(local);
}

struct Options {
    std::string templateName, out, home, name, comment;
    std::optional<int> firstSurface;
    bool descending = false;
    bool keys = false, automatic = false, resume = false, trace = false;
};

// Empty on success, else what is wrong.
std::string parse(const std::vector<std::string>& arguments, Options& o) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= arguments.size()) return false;
            target = arguments[++i];
            return true;
        };
        std::string text;
        if (a == "--template") {
            if (!value(o.templateName)) return a + " needs a name";
        } else if (a == "--out") {
            if (!value(o.out)) return a + " needs a file";
        } else if (a == "--home") {
            if (!value(o.home)) return a + " needs a folder";
        } else if (a == "--name") {
            if (!value(o.name)) return a + " needs a text";
        } else if (a == "--comment") {
            if (!value(o.comment)) return a + " needs a text";
        } else if (a == "--first-surface") {
            int n = 0;
            if (!value(text)) return a + " needs a number";
            const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
            if (r.ec != std::errc() || r.ptr != text.data() + text.size() || n < 1)
                return "bad first surface " + text;
            o.firstSurface = n;
        } else if (a == "--descending") {
            o.descending = true;
        } else if (a == "--keys") {
            o.keys = true;
        } else if (a == "--auto") {
            o.automatic = true;
        } else if (a == "--resume") {
            o.resume = true;
        } else if (a == "--trace") {
            o.trace = true;
        } else {
            return "unknown argument " + a;
        }
    }
    if (o.resume) {
        // The interrupted measurement brings its own template and settings.
        if (!o.templateName.empty() || !o.name.empty() || !o.comment.empty() || o.firstSurface ||
            o.descending)
            return "--resume continues the measurement as it was started; only --out, --home "
                   "and --keys or --auto go with it";
    } else {
        if (o.templateName.empty()) return "--template is required";
        if (o.out.empty()) return "--out is required";
    }
    if (o.keys == o.automatic) return "one of --keys and --auto is required";
    return {};
}

void loadIfPresent(t_itemlist& list) {
    std::error_code ec;
    if (std::filesystem::exists(list.FileName(), ec))
        list.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
}

// The additional record data (customer, product, ...) as the windows would offer them for a
// new measurement; the command line only reads the file, it never creates it.
AdditionalRecordData additionalRecordData() {
    t_protokollzusatz additional;
    const std::string file = ProgramFile("DAT");
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        additional.ReadTitles(file);
        additional.ReadData(file);
    }
    return additional.ForNewMeasurement();
}

// A new measurement may not start over the journal of an interrupted one; --resume reads that
// journal into `resumed` (and takes the file it names unless --out names another).
int takeUpJournal(Options& o, const std::string& journalPath,
                  std::optional<MeasurementJournal::Contents>& resumed, std::ostream& err) {
    if (!o.resume) {
        if (!MeasurementSession::InterruptedWaiting(journalPath)) return kExitOk;
        err << "kiv: an interrupted measurement waits in " << journalPath
            << ": continue it with kiv measure --resume, or delete that file to discard it\n";
        return kExitUsage;
    }
    if (!MeasurementSession::InterruptedWaiting(journalPath)) {
        err << "kiv: there is no interrupted measurement (" << journalPath << ")\n";
        return kExitUsage;
    }
    resumed = MeasurementSession::ReadInterrupted(journalPath);
    if (!resumed) {
        err << FormatText(MessageText::ReadFileError, journalPath) << "\n";
        return kExitInputRefused;
    }
    if (o.out.empty()) o.out = resumed->header.outFile;
    if (o.out.empty()) {
        // Started in the windows, where the file is named only when it is saved.
        err << "kiv: the interrupted measurement names no file to write: give it with --out\n";
        return kExitUsage;
    }
    return kExitOk;
}

// The configuration of the program folder, with the fully automatic run switched on for this
// run only when asked (the configuration is not written).
std::unique_ptr<t_elcglobalobject> loadConfiguration(const Options& o) {
    std::unique_ptr<t_elcglobalobject> settings = NewGlobalSettings(ProgramFolder());
    settings->LoadWithEvents(StoreKind::Default, "", 0);
    if (o.automatic) {
        // The robust start: armed before the table program runs, the first reading comes
        // after the table's first move, so that kiv knows where the table is.
        settings->SetFlag2(GlobalFlag2::FlowControlOn, true);
        settings->SetFlag2(GlobalFlag2::FullyAutomatic, true);
        settings->SetFlag2(GlobalFlag2::StartAfterInterrupt, true);
    }
    return settings;
}

// The template named on the command line, linked to its polygon; nullptr (and said why) when
// the configuration has none of that name.
const t_kivvorlage* chooseTemplate(const Options& o, t_kivpolygonliste& polygons,
                                   t_kivvorlagenliste& templates, std::ostream& err) {
    loadIfPresent(polygons);
    loadIfPresent(templates);
    templates.ResolvePolygons(polygons);
    const auto* chosen =
        dynamic_cast<const t_kivvorlage*>(templates.FindByName(programText(o.templateName)));
    if (!chosen)
        err << "kiv: no measurement template named \"" << o.templateName << "\" in "
            << ProgramFile("MVL") << "\n";
    return chosen;
}

MeasurementSession::Start newStart(const Options& o) {
    MeasurementSession::Start start;
    start.outFile = o.out;
    start.templateName = programText(o.templateName);
    start.name = programText(o.name);
    start.comment = programText(o.comment);
    start.descending = o.descending;
    start.firstSurface = o.firstSurface;
    start.additional = additionalRecordData();
    return start;
}

// How the measurement ended, and what became of its readings.
int finish(MeasurementSession& session, const t_kiv_messung& process, int ended, bool resumed,
           const std::string& outFile, std::ostream& err) {
    if (ended == HeadlessMeasurement::kInputEnded) {
        // A measurement taken up again holds readings of an earlier run: the end of the keys
        // is no decision to throw them away.
        if (resumed) {
            session.Suspend();
            err << "kiv: end of input at step " << process.Step()
                << "; the readings taken are kept: continue with kiv measure --resume\n";
            return kExitCancelled;
        }
        err << "kiv: end of input, measurement cancelled\n";
        ended = t_kiv_messung::FinishCode::Cancelled;
    }
    const bool marked = process.Record() && process.Record()->countMark.number != 0;
    if (ended == HeadlessMeasurement::kStopped || ended == HeadlessMeasurement::kTerminated) {
        session.Suspend();
        err << "kiv: "
            << (ended == HeadlessMeasurement::kStopped ? "the automatic run stopped" : "terminated")
            << " at step " << process.Step()
            << "; the readings taken are kept: continue with kiv measure --resume\n";
        if (marked)
            err << "kiv: the measurement is marked: its readings are very likely one step off\n";
        return marked ? kExitCountMismatch : kExitCancelled;
    }
    if (ended != 0) {
        session.Discard(ended);
        return kExitCancelled;
    }
    if (!session.Save(outFile)) {
        err << WriteFileErrorText(outFile, errno) << "\n";
        return kExitOutputFailed;
    }
    if (marked) {
        err << "kiv: " << outFile
            << " is marked: its readings are very likely one step off (message "
            << process.Record()->countMark.number << ")\n";
        return kExitCountMismatch;
    }
    return kExitOk;
}

// Opens the prepared session on the process and runs it to its end, the keys or the flow
// control driving it.
int runSession(const Options& o, t_kiv_messung& process, t_kivdaten& record,
               MeasurementSession& session,
               const std::optional<MeasurementJournal::Contents>& resumed, std::ostream& out,
               std::ostream& err) {
    HeadlessMeasurement run(process, session, o.automatic, out, err);
    run.SetTrace(o.trace);
    process.SetUnattended(o.automatic);
    process.AttachView(&run.view());
    RegisterShellReceiver(&run);
    int code = kExitOk;
    if (!process.Prepare(&record)) {
        err << "kiv: the template \"" << o.templateName << "\" has nothing to measure\n";
        code = kExitUsage;
    } else if (const auto opened = session.Open(); opened != MeasurementSession::Opened::Ok) {
        if (opened == MeasurementSession::Opened::JournalNotWritten) {
            err << WriteFileErrorText(session.JournalPath(), session.JournalError()) << "\n";
            code = kExitOutputFailed;
        } else {
            err << "kiv: the journal " << session.JournalPath()
                << " does not fit its measurement template\n";
            code = kExitInputRefused;
        }
    } else {
        if (resumed)
            out << "resumed " << resumed->readings.size() << " readings, continuing with step "
                << process.Step() << " of " << process.TotalSteps()
                << (resumed->torn ? " (a reading torn by the interruption was dropped)" : "")
                << "\n"
                << std::flush;
        const int ended = run.run();
        code = finish(session, process, ended, resumed.has_value(), o.out, err);
        process.End(ended);
    }
    RegisterShellReceiver(nullptr);
    process.AttachView(nullptr);
    return code;
}

int measure(Options o, std::ostream& out, std::ostream& err) {
    // One measurement per configuration: the journal and the sensors' ports are this folder's.
    platform::qt::SingleInstanceLock instance(platform::qt::toQString(ProgramFolder()),
                                              QStringLiteral("kiv"));
    using Acquired = platform::qt::SingleInstanceLock::Acquired;
    if (const Acquired acquired = instance.acquire(); acquired == Acquired::HeldByAnother) {
        err << FormatText(MessageText::AlreadyRunning, platform::kProductName,
                          platform::kProductName)
            << "\n";
        return kExitUsage;
    } else if (acquired == Acquired::NotWritable) {
        err << FormatText(MessageText::FolderNotWritable, ProgramFolder(), platform::kProductName)
            << "\n";
        return kExitFolderNotWritable;
    }
    const std::string journalPath = MeasurementJournalPath();
    std::optional<MeasurementJournal::Contents> resumed;
    if (const int code = takeUpJournal(o, journalPath, resumed, err); code != kExitOk) return code;

    const std::unique_ptr<t_elcglobalobject> settings = loadConfiguration(o);
    // The interrupted measurement brings its own template and polygon.
    t_kivpolygonliste polygons(resumed ? std::string() : ProgramFile("POL"));
    t_kivvorlagenliste templates(resumed ? std::string() : ProgramFile("MVL"));
    const t_kivvorlage* chosen = resumed ? nullptr : chooseTemplate(o, polygons, templates, err);
    if (!resumed && !chosen) return kExitUsage;
    // The surface at the first position is one of the polygon's: the file records it for a
    // closure, which must not meet a surface the polygon does not have.
    const int surfaces = chosen ? chosen->GetInt(t_kivvorlage::ValueIndex::PolygonSurfaces) : 0;
    if (o.firstSurface && surfaces > 0 && *o.firstSurface > surfaces) {
        err << "kiv: the template's polygon has " << surfaces << " surfaces; --first-surface "
            << *o.firstSurface << " is not one of them\n";
        return kExitUsage;
    }

    t_kiv_messung process(*settings);
    // A sensor that cannot be opened measures nothing: end here, before a journal exists that
    // would block the folder.
    if (!process.InitSensors() || process.FirstChannel() == 0 || !process.FirstChannelReady()) {
        err << LoadText(t_kiv_messung::kInitFailedMessage) << "\n";
        return kExitNoDataChannel;
    }

    t_kivdaten record;
    MeasurementSession session(process, record, journalPath);
    if (!resumed) {
        session.PrepareNew(*chosen, newStart(o));
    } else if (!session.PrepareResumed(*resumed, polygons, *settings)) {
        err << WriteFileErrorText(journalPath, session.JournalError()) << "\n";
        return kExitOutputFailed;
    }
    return runSession(o, process, record, session, resumed, out, err);
}

} // namespace

int RunMeasure(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    Options o;
    if (const std::string problem = parse(arguments, o); !problem.empty()) {
        err << "kiv measure: " << problem << "\n"
            << "usage: kiv measure --template NAME --out FILE.ASC [--home DIR] [--name TEXT] "
               "[--comment TEXT]\n"
               "                   [--first-surface N] [--descending] (--keys | --auto)\n"
               "                   [--trace]\n"
               "       kiv measure --resume [--out FILE.ASC] [--home DIR] (--keys | --auto) "
               "[--trace]\n";
        return kExitUsage;
    }
    // --home was applied by the command line before the configuration was read.
    int argc = 1;
    char name[] = "kiv";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    platform::qt::FixNumberConventions();

    HeadlessServices services(err);
    platform::install(&services);
    const int code = measure(o, out, err);
    platform::install(nullptr);
    return code;
}
