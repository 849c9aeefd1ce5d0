// The status window's share of a reading in a large measurement: 60 positions × 20 cycles,
// bidirectional, X and Y typed in, half of the readings taken. After each reading the window
// shows the readings, the progress, the live tables (2 × 41 rows × 61 columns) and the chart.
// Offscreen, on the fake clock.
#include "acquisition/kivmessung.h"
#include "app/measurement/messwertstatusform.h"
#include "data/kivdaten.h"
#include "platform/fake/fakeservices.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"
#include "support/templatebuilder.h"
#include "templates/kivvorlage.h"

#include <QApplication>

#include <benchmark/benchmark.h>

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

// The window alone: the reading is stored (and the record evaluated) with the window detached,
// then the refreshes the process sends after a reading, and the repaint they cause.
void BM_RefreshAfterReading(benchmark::State& state) {
    Rig rig;
    const int step = rig.process->Step();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.process->AttachView(nullptr);
        rig.process->SetStep(step);
        rig.take(step + n++ % 7);
        rig.process->AttachView(rig.window.get());
        state.ResumeTiming();
        rig.window->Refresh(t_kivmessung_view::RefreshCode::State, 0);
        rig.window->Refresh(t_kivmessung_view::RefreshCode::Readings, 0);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RefreshAfterReading)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The whole press of F5 through the window: capture, store, evaluate, refresh, repaint.
void BM_KeyF5ThroughTheWindow(benchmark::State& state) {
    Rig rig;
    const int step = rig.process->Step();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.process->SetStep(step + n++ % 7);
        rig.fake.advance(1000);
        state.ResumeTiming();
        rig.window->PressKey(t_kiv_messung::KeyF5);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_KeyF5ThroughTheWindow)
    ->Unit(benchmark::kMillisecond)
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
