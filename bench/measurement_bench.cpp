// One reading of a measurement from the key to the next step: Capture takes the typed values,
// the polygon corrects them, the record stores them and is evaluated again, and the step
// advances. A 100-position, 20-cycle bidirectional template (4000 steps) on the fake clock.
#include "acquisition/kivmessung.h"
#include "acquisition/measurementjournal.h"
#include "data/kivdaten.h"
#include "platform/fake/fakeservices.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"
#include "support/templatebuilder.h"
#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kPositions = 100, kCycles = 20;

struct Rig {
    explicit Rig(bool withJournal)
        : folder(std::filesystem::temp_directory_path() / "kiv-measurement-bench"),
          settings(folder.string()), journal((folder / "kiv.JRN").string()) {
        std::filesystem::create_directories(folder);
        platform::install(&fake);
        fake.fakeClock().set(100000);
        settings.SetChannelCode(1, kManualInputCode);
        settings.SetChannelCode(2, kManualInputCode);
        auto polygon = std::make_unique<t_kivpolygon>();
        polygon->SetValue(t_kivpolygon::ValueIndex::Surfaces, 12);
        polygon->name = "P12";
        for (int s = 0; s < 12; ++s)
            polygon->SetError(s, 0.1 * s, -0.2 * s);
        polygons.InsertItem(std::move(polygon), -1);
        measurementTemplate = TemplateBuilder::PitchCircle(kPositions, kCycles)
                                  .Step(3.6)
                                  .LogX()
                                  .LogY()
                                  .PolygonCorrection("P12", polygons);
        process = std::make_unique<t_kiv_messung>(settings, StoreKind::IniFile,
                                                  (folder / "kiv.INI").string());
        process->AssignChannels();
        process->AttachView(&view);
        if (withJournal) {
            journal.Begin({});
            process->AttachJournal(&journal);
        }
        start();
    }
    ~Rig() {
        process.reset();
        journal.Discard();
        platform::install(nullptr);
        std::filesystem::remove_all(folder);
    }

    void start() {
        if (process->Query(t_kiv_messung::QueryCode::Running)) {
            process->Finish(t_kiv_messung::FinishCode::Completed);
            process->End(t_kiv_messung::FinishCode::Completed);
        }
        record = std::make_unique<t_kivdaten>();
        record->Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &measurementTemplate);
        process->Prepare(record.get());
    }

    struct View : t_kivmessung_view {
        void Refresh(int, int) override {}
        void Reset() override {}
        bool IsVisible() const override { return true; }
    } view;
    platform::fake::FakeServices fake;
    std::filesystem::path folder;
    t_elcglobalobject settings;
    t_kivpolygonliste polygons{""};
    t_kivvorlage measurementTemplate;
    MeasurementJournal journal;
    std::unique_ptr<t_kivdaten> record;
    std::unique_ptr<t_kiv_messung> process;
};

void takeReadings(benchmark::State& state, bool withJournal) {
    Rig rig(withJournal);
    double x = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        if (rig.process->CompletionPending()) rig.start();
        rig.fake.advance(1000); // past the minimum interval between two readings
        rig.process->EnterValue(1, x);
        rig.process->EnterValue(2, -x);
        x += 0.001;
        state.ResumeTiming();
        if (rig.process->Capture(t_kiv_messung::ByKey) != t_kiv_messung::Taken) {
            state.SkipWithError("reading refused");
            break;
        }
    }
}

// The reading stored, the record evaluated, the step advanced.
void BM_CaptureToNextStep(benchmark::State& state) {
    takeReadings(state, false);
}
// The same, with the reading secured in the journal on the disk first.
void BM_CaptureToNextStepWithJournal(benchmark::State& state) {
    takeReadings(state, true);
}

BENCHMARK(BM_CaptureToNextStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaptureToNextStepWithJournal)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
