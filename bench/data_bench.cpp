// Benchmarks of the rotary-table record: the evaluation that runs after every reading, and
// reading and writing the largest measured-value files.
#include "data/kivdaten.h"
#include "templates/kivvorlage.h"
#include "values/messwertdatei.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// A record over `positions` positions and `cycles` cycles (both directions, every reading
// present) on the channels asked for.
std::unique_ptr<t_kivdaten> makeRecord(int positions, int cycles, bool bothChannels) {
    auto record = std::make_unique<t_kivdaten>();
    t_kivvorlage t;
    t.SetValue(0, t_kivvorlage::PitchCircle);
    t.SetValue(3, 0);
    t.SetValue(4, 0.01);
    t.SetValue(1, std::min(positions, 100));
    t.SetValue(5, std::min(cycles, 20));
    if (bothChannels) t.SetFlag(t_kivvorlage::LogY, true);
    record->Prepare(3, 0, &t);
    for (int c = 0; c < (bothChannels ? 2 : 1); ++c) {
        t_kivscandaten& channel = *record->Channel(c);
        // Beyond the template's limits the channel is sized directly.
        channel.Raw().SetSize(2 * cycles + 4, positions, false);
        channel.Configure(nullptr, c);
        for (int p = 0; p < positions; ++p) {
            channel.Raw().Cell(0, p)->Store(p * 0.01);
            for (int k = 1; k <= cycles; ++k) {
                channel.CycleColumn(k, 0)[p].Store(std::sin(p * 0.1 + k) * 3.0 + 0.001 * k);
                channel.CycleColumn(k, 1)[p].Store(std::cos(p * 0.1 - k) * 3.0 - 0.002 * k);
            }
        }
    }
    return record;
}

void BM_Evaluate_100x20(benchmark::State& state) {
    auto record = makeRecord(100, 20, false);
    t_kivscandaten& channel = *record->Channel(0);
    for (auto _ : state) {
        channel.Evaluate(1);
        benchmark::DoNotOptimize(channel.Scalars().Uncertainty);
    }
}
BENCHMARK(BM_Evaluate_100x20)->Unit(benchmark::kMicrosecond);

void BM_Evaluate_7280x1(benchmark::State& state) {
    auto record = makeRecord(7280, 1, false);
    t_kivscandaten& channel = *record->Channel(0);
    for (auto _ : state) {
        channel.Evaluate(3);
        benchmark::DoNotOptimize(channel.Scalars().Accuracy);
    }
}
BENCHMARK(BM_Evaluate_7280x1)->Unit(benchmark::kMicrosecond);

// One channel of the largest file: what opening it costs per channel.
void BM_Evaluate_7280x20(benchmark::State& state) {
    auto record = makeRecord(7280, 20, false);
    t_kivscandaten& channel = *record->Channel(0);
    for (auto _ : state) {
        channel.Evaluate(1);
        benchmark::DoNotOptimize(channel.Scalars().Uncertainty);
    }
}
BENCHMARK(BM_Evaluate_7280x20)->Unit(benchmark::kMicrosecond);

std::string largeFilePath() {
    return (std::filesystem::temp_directory_path() / "kiv-bench-7280x20.ASC").string();
}

void BM_BuildAndWrite_7280x20x2(benchmark::State& state) {
    auto record = makeRecord(7280, 20, true);
    for (auto _ : state) {
        auto file = record->BuildFile();
        benchmark::DoNotOptimize(WriteMeasuredValueFile(largeFilePath(), *file));
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(largeFilePath()));
}
BENCHMARK(BM_BuildAndWrite_7280x20x2)->Unit(benchmark::kMillisecond);

void BM_ReadAndLoad_7280x20x2(benchmark::State& state) {
    {
        auto record = makeRecord(7280, 20, true);
        WriteMeasuredValueFile(largeFilePath(), *record->BuildFile());
    }
    for (auto _ : state) {
        std::unique_ptr<t_messwertdatei> file;
        ReadMeasuredValueFile(largeFilePath(), file);
        t_kivdaten record;
        benchmark::DoNotOptimize(record.LoadFile(*file));
    }
}
BENCHMARK(BM_ReadAndLoad_7280x20x2)->Unit(benchmark::kMillisecond);

void BM_ReadOnly_7280x20x2(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<t_messwertdatei> file;
        benchmark::DoNotOptimize(ReadMeasuredValueFile(largeFilePath(), file));
    }
}
BENCHMARK(BM_ReadOnly_7280x20x2)->Unit(benchmark::kMillisecond);

} // namespace
