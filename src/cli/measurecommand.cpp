#include "measurecommand.h"

#include "acquisition/elcglobalobject.h"
#include "acquisition/kivmessung.h"
#include "acquisition/measurementjournal.h"
#include "acquisition/sensordaten.h"
#include "base/datetime.h"
#include "base/messagetext.h"
#include "base/programfile.h"
#include "base/shellcommand.h"
#include "cli/exitcodes.h"
#include "data/kivdaten.h"
#include "platform/qt/qtservices.h"
#include "platform/qt/singleinstance.h"
#include "platform/qt/textcodec.h"
#include "platform/version.h"
#include "records/protokollzusatz.h"
#include "settings/reginifile.h"
#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"
#include "values/messwertdatei.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

namespace {

constexpr int kIniStore = 10;
constexpr int kNoDataChannelText = 150;
constexpr int kWriteFailedText = 7991;
constexpr int kReadFailedText = 7990;
// How often a key that has to wait (the minimum interval between two readings) is tried again.
constexpr int kRetryMs = 50;

std::string number(double value) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// Command-line text (the terminal's encoding) as the program's single-byte text.
std::string programText(const std::string& local) {
    return platform::qt::fromQString(QString::fromLocal8Bit(local.c_str()));
}

// Message boxes without a screen: the text goes to stderr and the default button answers.
// The presenter only sees the finished text; the number is found again when the text is one
// of the program's texts unchanged.
class PrintedMessageBoxes : public platform::MessageBoxPresenter {
public:
    explicit PrintedMessageBoxes(std::ostream& err) : err_(err) {}
    int show(const platform::MessageBoxRequest& request) override {
        err_ << "message";
        if (const int n = request.number > 0 ? request.number : textNumber(request.text); n > 0)
            err_ << " " << n;
        err_ << ": " << request.caption << ": " << request.text << "\n" << std::flush;
        if (request.buttons.empty()) return 2;
        const size_t i = static_cast<size_t>(request.defaultIndex);
        return request.buttons[i < request.buttons.size() ? i : 0].result;
    }

private:
    static int textNumber(const std::string& text) {
        for (int n = 1; n < 10000; ++n)
            if (HasText(n) && LoadText(n) == text) return n;
        return 0;
    }
    std::ostream& err_;
};

// The program's Qt services on a QCoreApplication, with the message boxes printed.
class HeadlessServices : public platform::Services {
public:
    explicit HeadlessServices(std::ostream& err) : boxes_(err) {}
    platform::Clock& clock() override { return qt_.clock(); }
    std::unique_ptr<platform::Timer> createTimer() override { return qt_.createTimer(); }
    void waitDispatching(int ms) override { qt_.waitDispatching(ms); }
    platform::MessageBoxPresenter& messageBoxes() override { return boxes_; }
    platform::Tone& tone() override { return qt_.tone(); }
    std::unique_ptr<platform::SerialPort> createSerialPort() override {
        return qt_.createSerialPort();
    }
    platform::Clipboard& clipboard() override { return qt_.clipboard(); }
    std::unique_ptr<platform::WorkerThread> createWorkerThread() override {
        return qt_.createWorkerThread();
    }
    std::unique_ptr<platform::PeriodicTimer> createPeriodicTimer() override {
        return qt_.createPeriodicTimer();
    }
    void postToWindowThread(std::function<void()> call) override {
        qt_.postToWindowThread(std::move(call));
    }

private:
    platform::qt::QtServices qt_;
    PrintedMessageBoxes boxes_;
};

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

// Stands in for the status window: the measurement needs one to take keys.
class HeadlessView : public t_kivmessung_view {
public:
    std::function<void()> onRefresh;
    void Refresh(int, int) override {
        if (onRefresh) onRefresh();
    }
    void Reset() override {}
    bool IsVisible() const override { return true; }
};

// Runs one measurement on the event loop: with --keys taking its commands from standard
// input, with --auto driven by the flow control alone and finished after the last step.
class HeadlessMeasurement : public ShellCommandReceiver {
public:
    HeadlessMeasurement(t_kiv_messung& process, t_kivdaten& record, bool automatic,
                        std::ostream& out, std::ostream& err)
        : process_(process), record_(record), automatic_(automatic), out_(out), err_(err),
          started_(platform::nowMs()) {
        view_.onRefresh = [this] {
            reportReading();
            if (automatic_) {
                startWhenReading();
                finishWhenComplete();
                leaveWhenStopped();
            }
        };
        remember();
    }

    HeadlessView& view() { return view_; }

    // The automatic run stopped before the last step (a reading could not be secured); the
    // readings stay in the journal for --resume.
    static constexpr int kStopped = -1;

    // Returns the code of the end of the measurement: 0 finished, kStopped, else cancelled.
    int run() {
        remember();
        if (automatic_) {
            QTimer::singleShot(0, QCoreApplication::instance(), [this] {
                startWhenReading();
                finishWhenComplete();
            });
            QCoreApplication::exec();
            return endCode_;
        }
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [this, &input] {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                input.setEnabled(false);
                endOfInput_ = true;
            } else {
                partial_.append(buffer, static_cast<size_t>(n));
                for (size_t eol; (eol = partial_.find('\n')) != std::string::npos;) {
                    pending_.push_back(partial_.substr(0, eol));
                    partial_.erase(0, eol + 1);
                }
            }
            if (endOfInput_ && !partial_.empty()) {
                pending_.push_back(partial_);
                partial_.clear();
            }
            schedule(0);
        });
        QCoreApplication::exec();
        return endCode_;
    }

    bool trace = false; // the flow control's trace lines to stderr

    int ShellCommand(const void*, int command, int argument, std::string* text) override {
        if (command == scLogLine && trace && text) err_ << "trace: " << *text << "\n";
        if (command == scMeasurementEnded && !ended_) {
            ended_ = true;
            endCode_ = argument;
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        }
        return 0;
    }

private:
    // Fully automatic: started (F5) as an operator would, once the instrument shows a reading;
    // before that, the missing beam would pass for the first move of the table.
    void startWhenReading() {
        if (pressedStart_ || ended_ || !process_.Query(5) || process_.CompletionPending()) return;
        const t_sensordaten* watched = process_.DataChannel(process_.FirstChannel());
        if (watched && !watched->GetState(t_sensordaten::HasReading)) return;
        pressedStart_ = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [this] {
            bool handled = false;
            if (!ended_ && process_.Query(5)) {
                process_.HandleKey(t_kiv_messung::KeyF5, handled);
                startApplied_ = true;
            } else {
                pressedStart_ = false;
            }
        });
    }

    // Nobody is there to take a step by hand once the process has left its automatic run.
    void leaveWhenStopped() {
        if (!startApplied_ || ended_ || process_.AutoState() != 0 || process_.Query(23) || process_.Query(6))
            return;
        ended_ = true;
        endCode_ = kStopped;
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    }

    // Fully automatic: the last reading taken ends the measurement.
    void finishWhenComplete() {
        if (finishing_ || ended_ || !process_.Query(6)) return;
        finishing_ = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [this] {
            if (!ended_ && process_.Query(6)) process_.Finish(0);
            finishing_ = false;
        });
    }

    void schedule(int ms) {
        if (scheduled_) return;
        scheduled_ = true;
        QTimer::singleShot(ms, QCoreApplication::instance(), [this] {
            scheduled_ = false;
            next();
        });
    }

    void next() {
        while (!ended_ && !pending_.empty()) {
            if (!apply(pending_.front())) {
                schedule(kRetryMs); // wait, then the same command again
                return;
            }
            pending_.pop_front();
            reportReading();
        }
        if (!ended_ && endOfInput_ && pending_.empty()) {
            // The input ended before the measurement did: nothing is kept.
            ended_ = true;
            endCode_ = 1;
            err_ << "kiv: end of input, measurement cancelled\n";
            QCoreApplication::exit(0);
        }
    }

    // false: the command has to wait and is tried again later.
    bool apply(const std::string& line) {
        std::string command = line;
        while (!command.empty() && (command.back() == '\r' || command.back() == ' '))
            command.pop_back();
        while (!command.empty() && command.front() == ' ')
            command.erase(0, 1);
        if (command.empty()) return true;
        const size_t space = command.find(' ');
        const std::string word = command.substr(0, space);
        const std::string argument =
            space == std::string::npos ? std::string() : command.substr(space + 1);
        static const std::pair<const char*, int> keys[] = {
            {"F5", t_kiv_messung::KeyF5},       {"F6", t_kiv_messung::KeyF6},
            {"F8", t_kiv_messung::KeyF8},       {"ESC", t_kiv_messung::KeyEsc},
            {"PGUP", t_kiv_messung::KeyPgUp},   {"PGDN", t_kiv_messung::KeyPgDn},
            {"SPACE", t_kiv_messung::KeySpace}, {"ENTER", t_kiv_messung::KeyEnter},
        };
        for (const auto& [name, key] : keys) {
            if (word != name) continue;
            // A reading within the minimum interval after the last one would be refused without
            // a word; typed ahead, the key waits for it instead.
            const bool takes = key == t_kiv_messung::KeyF5 ||
                               (key == t_kiv_messung::KeySpace && !process_.Query(6));
            if (takes && process_.Query(5) && !process_.CompletionPending() && !process_.Query(13))
                return false;
            bool handled = false;
            process_.HandleKey(key, handled);
            return true;
        }
        if (word == "ZERO" && (argument == "X" || argument == "Y")) {
            process_.ToggleZero(argument == "X" ? 1 : 2);
            return true;
        }
        if (word == "X" || word == "Y") {
            double value = 0.0;
            const auto r =
                std::from_chars(argument.data(), argument.data() + argument.size(), value);
            if (r.ec == std::errc() && r.ptr == argument.data() + argument.size() &&
                std::isfinite(value)) {
                process_.EnterValue(word == "X" ? 1 : 2, value);
                return true;
            }
        }
        err_ << "kiv: unknown input: " << line << "\n";
        return true;
    }

    const MeasuredValue* cell(int channel, int cycle, int direction, int position) const {
        const t_kivscandaten* series = record_.Channel(channel);
        if (!series || !series->active || position < 1 || position > series->Count(1))
            return nullptr;
        const MeasuredValue* column = series->CycleColumn(cycle, direction);
        return column ? &column[position - 1] : nullptr;
    }

    // The place of the current step and what its cells hold now.
    void remember() {
        step_ = process_.Step();
        cycle_ = process_.Cycle();
        direction_ = process_.Direction();
        position_ = process_.Position();
        for (int c = 0; c < 2; ++c) {
            const MeasuredValue* v = cell(c, cycle_, direction_, position_);
            held_[c] = v ? std::optional<MeasuredValue>(*v) : std::nullopt;
        }
    }

    // One line when the cells of the remembered step have changed: a reading was taken there.
    void reportReading() {
        bool taken = false;
        std::string values;
        for (int c = 0; c < 2; ++c) {
            const MeasuredValue* v = cell(c, cycle_, direction_, position_);
            if (!v) continue;
            if (held_[c] && (held_[c]->flags != v->flags || held_[c]->Value() != v->Value()) &&
                v->IsValid())
                taken = true;
            values += std::string(c == 0 ? " X " : " Y ") +
                      (v->IsValid() ? number(v->Value()) : std::string("---"));
        }
        if (taken)
            out_ << "reading step " << step_ << " cycle " << cycle_ << " position " << position_
                 << " direction " << (direction_ ? "-" : "+") << values << " time "
                 << elapsed() << "\n"
                 << std::flush;
        remember();
    }

    // Seconds since the run began, to the millisecond.
    std::string elapsed() const {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.3f", (platform::nowMs() - started_) / 1000.0);
        return buffer;
    }

    t_kiv_messung& process_;
    t_kivdaten& record_;
    bool automatic_;
    std::ostream& out_;
    std::ostream& err_;
    HeadlessView view_;
    std::deque<std::string> pending_;
    std::string partial_;
    bool endOfInput_ = false;
    bool scheduled_ = false;
    bool ended_ = false;
    bool finishing_ = false;
    bool pressedStart_ = false, startApplied_ = false;
    int endCode_ = 1;
    std::uint32_t started_;
    int step_ = 0, cycle_ = 0, direction_ = 0, position_ = 0;
    std::optional<MeasuredValue> held_[2];
};

// The template list as a journal keeps a template or polygon: its lines in order.
std::vector<std::string> itemLines(const t_item& item) {
    std::vector<std::string> lines;
    for (int j = 0; j < item.LineCount(); ++j) lines.push_back(item.GetLine(j));
    return lines;
}

void setItemLines(t_item& item, const std::vector<std::string>& lines) {
    for (int j = 0; j < item.LineCount() && j < static_cast<int>(lines.size()); ++j) // SetLine may change the count
        item.SetLine(j, lines[static_cast<size_t>(j)]);
    item.AcceptLoaded();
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

MeasurementJournal::Header journalHeader(const Options& o, const t_kivdaten& record, bool ascending) {
    MeasurementJournal::Header h;
    h.outFile = std::filesystem::absolute(o.out).string();
    h.templateName = programText(o.templateName);
    const t_kivvorlage& t = record.Template();
    h.templateLines = itemLines(t);
    if (t.Polygon()) h.polygonLines = itemLines(*t.Polygon());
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
            setItemLines(*polygon, h.polygonLines);
            polygons.InsertItem(std::move(polygon), -1);
        }
        setItemLines(restored, h.templateLines);
        restored.ResolvePolygon(std::nullopt, polygons);
        settings.measuringDirection[0] = h.ascending ? 1 : 0;
        chosen = &restored;
    } else {
        loadIfPresent(polygons);
        loadIfPresent(templates);
        templates.ResolvePolygons(polygons);
        chosen = dynamic_cast<const t_kivvorlage*>(templates.FindByName(programText(o.templateName)));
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
    run.trace = o.trace;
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
               "       kiv measure --resume [--out FILE.ASC] [--home DIR] (--keys | --auto) [--trace]\n";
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
