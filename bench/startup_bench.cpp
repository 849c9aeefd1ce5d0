// How long the operator waits: from the start of the program to a main window that takes
// commands, and from opening the largest measured-value file (7280 positions × 20 cycles, X and
// Y, some 8.6 MB, made by the benchmark) to the first painting of its document window.
// Offscreen, on the program's own services; a later start (no greeting) in a folder of its own.
#include "app/documents/nuvfilewindow.h"
#include "app/kivmainform.h"
#include "app/startupconfiguration.h"
#include "base/programfile.h"
#include "benchrecord.h"
#include "platform/qt/qtservices.h"
#include "settings/reginifile.h"
#include "values/messwertdatei.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

const std::filesystem::path& home() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "kiv-startup-bench";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        // A later start: the greeting and the notes of a new installation are not part of it.
        std::ofstream(path / "kiv.INI") << "[Application]\r\nStartCount=5\r\n";
        std::ofstream(path / "kiv.POL") << "[Polygons]\r\nCount=0\r\n";
        std::ofstream(path / "kiv.MVL") << "[Messvorlagen]\r\nCount=0\r\n";
        return path;
    }();
    return folder;
}

std::string largeFile() {
    const std::string path = (home() / "KIV-7280x20.ASC").string();
    if (!std::filesystem::exists(path))
        WriteMeasuredValueFile(path, *makeRecord(7280, 20, true)->BuildFile());
    return path;
}

// Runs the event loop until `done` holds (or a minute has passed).
template <typename Condition> void runUntil(Condition done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(0);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
}

struct Program {
    Program() {
        SetProgramLocation(home().string(), "kiv");
        platform::install(&services);
        configuration.Apply({}, application);
        form = std::make_unique<T_kiv_mainform>(application, ProgramArguments{});
    }
    ~Program() {
        form.reset();
        ResetStoreDefaults();
        platform::install(nullptr);
    }
    void waitUntilReady() {
        runUntil([this] { return form->isReady() && form->isVisible(); });
    }

    platform::qt::QtServices services;
    t_nuvapplication application{"KIV", "2.31; 03/2024", "Linux"};
    t_startupconfiguration configuration;
    std::unique_ptr<T_kiv_mainform> form;
};

// Sees the first paint event of a window or of anything inside it.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(const QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_)
            painted_ = true;
        return false;
    }

private:
    const QWidget* window_;
    bool painted_ = false;
};

void BM_StartToUsableMainWindow(benchmark::State& state) {
    for (auto _ : state) {
        Program program;
        program.waitUntilReady();
        state.PauseTiming();
        program.form->close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToUsableMainWindow)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_OpenLargeFileToFirstPaint(benchmark::State& state) {
    const std::string file = largeFile();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    Program program;
    program.waitUntilReady();
    for (auto _ : state) {
        t_nuvfilewindow* window = program.form->OpenDocument(file);
        if (!window) {
            state.SkipWithError("the file did not open");
            break;
        }
        PaintWatch watch(window);
        runUntil([&] { return watch.painted(); });
        state.PauseTiming();
        window->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLargeFileToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    // No operator: nothing may wait for one.
    setenv("KIV_UNATTENDED", "1", 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
