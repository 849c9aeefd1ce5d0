#include "cli/measurecommand.h"

#include "acquisition/kivmessung.h"
#include "acquisition/measurementjournal.h"
#include "base/datetime.h"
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
#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"
#include "values/messwertdatei.h"

#include <QCoreApplication>

#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

namespace {

constexpr int kIniStore = 10;
constexpr int kNoDataChannelText = 150;
constexpr int kWriteFailedText = 7991;
constexpr int kReadFailedText = 7990;

// Command-line text (the terminal's encoding) as the program's single-byte text.
std::string programText(const std::string& local) {
    return platform::qt::fromQString(QString::fromLocal8Bit(local.c_str()));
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
    if (std::filesystem::exists(list.FileName(), ec)) list.Load(kIniStore, 0);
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

MeasurementJournal::Header journalHeader(const Options& o, const t_kivdaten& record,
                                         bool ascending) {
    MeasurementJournal::Header h;
    h.outFile = std::filesystem::absolute(o.out).string();
    h.templateName = programText(o.templateName);
    const t_kivvorlage& t = record.Template();
    h.templateLines = t.Lines();
    if (t.Polygon()) h.polygonLines = t.Polygon()->Lines();
    h.name = record.sample.Text(t_xycomment::Name);
    h.comment = record.sample.Text(t_xycomment::Comment);
    h.date = record.sample.Text(t_xycomment::Date);
    h.time = record.sample.Text(t_xycomment::Time);
    h.recordData.assign(record.recordData.begin(), record.recordData.end());
    h.recordDataIndex = record.recordDataIndex;
    h.start = record.StartTime();
    h.surfaceOrder = t.surfaceOrder;
    h.firstSurface = t.firstSurface;
    h.ascending = ascending;
    return h;
}

int measure(Options o, std::ostream& out, std::ostream& err) {
    // One measurement per configuration: the journal and the sensors' ports are this folder's.
    platform::qt::SingleInstanceLock instance(platform::qt::toQString(ProgramFolder()),
                                              QStringLiteral("kiv"));
    if (!instance.acquire()) {
        err << FormatText(7289, platform::kProductName, platform::kProductName) << "\n";
        return kExitUsage;
    }
    const std::string journalPath = ProgramFile("JRN");
    std::optional<MeasurementJournal::Contents> resumed;
    if (o.resume) {
        if (!MeasurementJournal::Exists(journalPath)) {
            err << "kiv: there is no interrupted measurement (" << journalPath << ")\n";
            return kExitUsage;
        }
        resumed = MeasurementJournal::Read(journalPath);
        if (!resumed) {
            err << FormatText(kReadFailedText, journalPath) << "\n";
            return kExitInputRefused;
        }
        if (o.out.empty()) o.out = resumed->header.outFile;
    } else if (MeasurementJournal::Exists(journalPath)) {
        err << "kiv: an interrupted measurement waits in " << journalPath
            << ": continue it with kiv measure --resume, or delete that file to discard it\n";
        return kExitUsage;
    }

    const std::unique_ptr<t_elcglobalobject> global = NewGlobalSettings(ProgramFolder());
    t_elcglobalobject& settings = *global;
    settings.LoadWithEvents(0, "", 0);
    if (o.automatic) {
        // Only for this run; the configuration is not written.
        settings.SetFlag2(t_kiv_messung::FlowControlOn, true);
        settings.SetFlag2(t_kiv_messung::FullyAutomatic, true);
    }

    t_kivpolygonliste polygons(resumed ? std::string() : ProgramFile("POL"));
    t_kivvorlagenliste templates(resumed ? std::string() : ProgramFile("MVL"));
    const t_kivvorlage* chosen = nullptr;
    t_kivvorlage restored;
    if (resumed) {
        const MeasurementJournal::Header& h = resumed->header;
        if (!h.polygonLines.empty()) {
            std::unique_ptr<t_item> polygon = polygons.NewItem(false);
            polygon->SetLines(h.polygonLines);
            polygons.InsertItem(std::move(polygon), -1);
        }
        restored.SetLines(h.templateLines);
        restored.ResolvePolygon(std::nullopt, polygons);
        settings.measuringDirection[0] = h.ascending ? 1 : 0;
        chosen = &restored;
    } else {
        loadIfPresent(polygons);
        loadIfPresent(templates);
        templates.ResolvePolygons(polygons);
        chosen =
            dynamic_cast<const t_kivvorlage*>(templates.FindByName(programText(o.templateName)));
        if (!chosen) {
            err << "kiv: no measurement template named \"" << o.templateName << "\" in "
                << ProgramFile("MVL") << "\n";
            return kExitUsage;
        }
    }

    t_kiv_messung process(settings);
    if (!process.InitSensors() || process.FirstChannel() == 0) {
        err << LoadText(kNoDataChannelText) << "\n";
        return kExitNoDataChannel;
    }

    t_kivdaten record;
    if (!resumed) record.SetAdditionalRecordData(additionalRecordData());
    record.Prepare(3, 0, chosen);
    MeasurementJournal journal(journalPath);
    if (resumed) {
        const MeasurementJournal::Header& h = resumed->header;
        record.sample.SetText(t_xycomment::Name, h.name);
        record.sample.SetText(t_xycomment::Comment, h.comment);
        record.sample.SetText(t_xycomment::Date, h.date);
        record.sample.SetText(t_xycomment::Time, h.time);
        record.SetTime(0, h.start);
        for (size_t k = 0; k < h.recordData.size() && k < record.recordData.size(); ++k)
            record.recordData[k] = h.recordData[k];
        record.recordDataIndex = h.recordDataIndex;
        record.Template().surfaceOrder = h.surfaceOrder;
        record.Template().firstSurface = h.firstSurface;
        if (!journal.Reopen()) {
            err << FormatText(kWriteFailedText, journalPath) << "\n";
            return kExitOutputFailed;
        }
    } else {
        if (!o.name.empty()) record.sample.SetText(t_xycomment::Name, programText(o.name));
        if (!o.comment.empty()) record.sample.SetText(t_xycomment::Comment, programText(o.comment));
        const double now = NowDateTime();
        record.sample.SetText(t_xycomment::Date, FormatDate(now));
        record.sample.SetText(t_xycomment::Time, FormatTime(now));
        record.SetTime(0, now);
        record.Template().surfaceOrder = o.descending ? 1 : 0;
        if (o.firstSurface) record.Template().firstSurface = *o.firstSurface;
    }

    HeadlessMeasurement run(process, record, o.automatic, out, err);
    run.SetTrace(o.trace);
    process.AttachView(&run.view());
    RegisterShellReceiver(&run);
    int code = kExitOk;
    if (!process.Prepare(&record)) {
        err << "kiv: the template \"" << o.templateName << "\" has nothing to measure\n";
        code = kExitUsage;
    } else if (!resumed && !journal.Begin(journalHeader(o, record, process.Query(7)))) {
        err << FormatText(kWriteFailedText, journalPath) << "\n";
        process.Finish(1);
        process.End(1);
        code = kExitOutputFailed;
    } else if (resumed && !process.Resume(resumed->readings)) {
        err << "kiv: the journal " << journalPath << " does not fit its measurement template\n";
        process.Finish(1);
        process.End(1);
        code = kExitInputRefused;
    } else {
        process.AttachJournal(&journal);
        if (resumed)
            out << "resumed " << resumed->readings.size() << " readings, continuing with step "
                << process.Step() << " of " << process.TotalSteps()
                << (resumed->torn ? " (a reading torn by the interruption was dropped)" : "")
                << "\n"
                << std::flush;
        const int ended = run.run();
        process.AttachJournal(nullptr);
        if (ended == HeadlessMeasurement::kStopped) {
            if (process.Query(5)) process.Finish(1);
            journal.Close();
            err << "kiv: the automatic run stopped at step " << process.Step()
                << "; the readings taken are kept: continue with kiv measure --resume\n";
            code = kExitCancelled;
        } else if (ended != 0) {
            if (process.Query(5)) process.Finish(ended);
            code = kExitCancelled;
            journal.Discard();
        } else {
            record.SetTime(1, NowDateTime());
            if (WriteMeasuredValueFile(o.out, *record.BuildFile()) != 0) {
                // The journal stays: the readings are not lost, --resume writes the file again.
                err << FormatText(kWriteFailedText, o.out) << "\n";
                code = kExitOutputFailed;
            } else {
                journal.Discard();
            }
        }
        process.End(ended);
    }
    RegisterShellReceiver(nullptr);
    process.AttachView(nullptr);
    return code;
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
