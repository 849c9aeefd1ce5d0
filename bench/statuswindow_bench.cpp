// The status window's share of a reading in a large measurement: 60 positions × 20 cycles,
// bidirectional, X and Y typed in, half of the readings taken. After each reading the window
// shows the readings, the progress, the live tables (2 × 41 rows × 61 columns) and the chart.
// Offscreen, on the fake clock.
#include "acquisition/kivmessung.h"
#include "app/measurement/messwertstatusform.h"
#include "controls/numericedit.h"
#include "data/kivdaten.h"
#include "platform/fake/fakeservices.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"
#include "support/templatebuilder.h"
#include "templates/kivvorlage.h"

#include <QApplication>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>

namespace {

constexpr int kPositions = 60, kCycles = 20;

struct Rig {
    Rig()
        : folder(std::filesystem::temp_directory_path() / "kiv-statuswindow-bench"),
          settings(folder.string()) {
        std::filesystem::create_directories(folder);
        platform::install(&fake);
        fake.fakeClock().set(100000);
        settings.SetChannelCode(1, kManualInputCode);
        settings.SetChannelCode(2, kManualInputCode);
        settings.SetChannelCode(3, 0);
        settings.SetFlag2(GlobalFlag2::StatusTables, true);
        settings.SetFlag2(GlobalFlag2::ChartRealValues, true);
        settings.SetFlag2(GlobalFlag2::ChartAverages, true);
        process = std::make_unique<t_kiv_messung>(settings, StoreKind::IniFile,
                                                  (folder / "kiv.INI").string());
        process->AssignChannels();
        window = std::make_unique<T_kiv_messwertstatusform>(*process, settings);
        window->resize(900, 900);
        const t_kivvorlage t =
            TemplateBuilder::PitchCircle(kPositions, kCycles).Step(6).LogX().LogY();
        record.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &t);
        process->Prepare(&record);
        // Half of the readings, taken without the window looking.
        process->AttachView(nullptr);
        for (int step = 1; step <= process->TotalSteps() / 2; ++step)
            take(step);
        process->AttachView(window.get());
        window->Refresh(t_kivmessung_view::RefreshCode::State, 0);
        QApplication::processEvents();
    }
    ~Rig() {
        window.reset();
        process.reset();
        platform::install(nullptr);
        std::filesystem::remove_all(folder);
    }
    void take(int step) {
        fake.advance(1000);
        process->EnterValue(1, 0.01 * step);
        process->EnterValue(2, -0.02 * step);
        process->Capture(t_kiv_messung::ByKey);
    }

    std::filesystem::path folder;
    platform::fake::FakeServices fake;
    t_elcglobalobject settings;
    t_kivdaten record;
    std::unique_ptr<t_kiv_messung> process;
    std::unique_ptr<T_kiv_messwertstatusform> window;
};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Wall time of the timed part only (the preparation of each round, such as storing the
// reading with the window detached, is left out), and the window thread's processor time of
// it as the counter "cpu_ms": on a loaded machine the wall time also counts the waits for a
// core.
template <typename Body> void timed(benchmark::State& state, double& cpu, Body body) {
    const double cpuBegin = threadCpuSeconds();
    const auto begin = std::chrono::steady_clock::now();
    body();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    cpu += threadCpuSeconds() - cpuBegin;
}

void report(benchmark::State& state, double cpu) {
    state.counters["cpu_ms"] =
        benchmark::Counter(cpu * 1000.0 / static_cast<double>(state.iterations()));
}

// The window alone: the reading is stored (and the record evaluated) with the window detached,
// then the refreshes the process sends after a reading, and the repaint they cause.
// Argument: the page of the live panel shown, 0 table X, 2 the chart.
void BM_RefreshAfterReading(benchmark::State& state) {
    Rig rig;
    rig.window->findChild<QTabWidget*>(QStringLiteral("MVLivePanel"))
        ->setCurrentIndex(static_cast<int>(state.range(0)));
    const int step = rig.process->Step();
    int n = 0;
    double cpu = 0;
    for (auto _ : state) {
        rig.process->AttachView(nullptr);
        rig.process->SetStep(step + n % 7);
        rig.take(step + n++);
        rig.process->AttachView(rig.window.get());
        timed(state, cpu, [&] {
            rig.window->Refresh(t_kivmessung_view::RefreshCode::State, 0);
            rig.window->Refresh(t_kivmessung_view::RefreshCode::Readings, 0);
            rig.window->ShowPending();
            QApplication::processEvents();
        });
    }
    report(state, cpu);
}
BENCHMARK(BM_RefreshAfterReading)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The whole press of F5 through the window: capture, store, evaluate, refresh, repaint.
void BM_KeyF5ThroughTheWindow(benchmark::State& state) {
    Rig rig;
    const int step = rig.process->Step();
    auto* x = rig.window->findChild<T_FloatEdit*>(QStringLiteral("XManuell"));
    auto* y = rig.window->findChild<T_FloatEdit*>(QStringLiteral("YManuell"));
    int n = 0;
    double cpu = 0;
    for (auto _ : state) {
        rig.process->SetStep(step + n % 7);
        rig.fake.advance(1000);
        // Typed into the fields, as the operator does: F5 takes what they show.
        x->SetValue(0.1 * (n % 50));
        y->SetValue(-0.1 * (n++ % 30));
        timed(state, cpu, [&] {
            rig.window->PressKey(t_kiv_messung::KeyF5);
            QApplication::processEvents();
        });
    }
    report(state, cpu);
}
BENCHMARK(BM_KeyF5ThroughTheWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KIV_UNATTENDED", "1");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
