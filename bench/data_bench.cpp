// Benchmarks of the rotary-table record: the evaluation that runs after every reading, and
// reading and writing the largest measured-value files.
#include "benchrecord.h"
#include "data/kivdaten.h"
#include "templates/kivvorlage.h"
#include "values/messwertdatei.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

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

// What the evaluation cannot do without, for telling its own cost from the machine's. The
// results must stay the same to the last bit, so the sums keep their order: every reading of a
// position as it was taken (the mean of all), each direction's readings and squared deviations
// in extended precision. These floors run that arithmetic alone on the same record, and write
// the result cells alone, each without anything else the evaluation does.
void BM_EvaluateFloor_PositionSums_100x20(benchmark::State& state) {
    auto record = makeRecord(100, 20, false);
    const t_kivscandaten& channel = *record->Channel(0);
    const int positions = 100, cycles = 20;
    std::vector<const MeasuredValue*> runs;
    for (int k = 1; k <= cycles; ++k) {
        runs.push_back(channel.CycleColumn(k, 0));
        runs.push_back(channel.CycleColumn(k, 1));
    }
    std::vector<double> up(cycles), down(cycles);
    for (auto _ : state) {
        double total = 0.0;
        for (int row = 0; row < positions; ++row) {
            int nu = 0, nd = 0;
            long double sumUp = 0.0L, sumDown = 0.0L;
            double all = 0.0;
            for (size_t k = 0; k + 1 < runs.size(); k += 2) {
                const MeasuredValue& p = runs[k][row];
                const MeasuredValue& n = runs[k + 1][row];
                if (p.IsValid()) {
                    up[static_cast<size_t>(nu++)] = p.value;
                    sumUp += p.value;
                    all += p.value;
                }
                if (n.IsValid()) {
                    down[static_cast<size_t>(nd++)] = n.value;
                    sumDown += n.value;
                    all += n.value;
                }
            }
            const long double meanUp = sumUp / nu, meanDown = sumDown / nd;
            long double squaresUp = 0.0L, squaresDown = 0.0L;
            for (int k = 0; k < nu; ++k) {
                const long double du = up[static_cast<size_t>(k)] - meanUp;
                const long double dd = down[static_cast<size_t>(k)] - meanDown;
                squaresUp += du * du;
                squaresDown += dd * dd;
            }
            total += all / (nu + nd) + static_cast<double>(std::sqrt(squaresUp / (nu - 1))) +
                     static_cast<double>(std::sqrt(squaresDown / (nd - 1)));
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_EvaluateFloor_PositionSums_100x20)->Unit(benchmark::kMicrosecond);

// The 21 result columns a long single-cycle evaluation fills (16-byte cells, in blocks of 64
// rows as the evaluation writes them), and the seven column statistics summed in order.
void BM_EvaluateFloor_ResultCells_7280x1(benchmark::State& state) {
    auto record = makeRecord(7280, 1, false);
    t_kivscandaten& channel = *record->Channel(0);
    const int positions = 7280, columns = 21, block = 64;
    for (auto _ : state) {
        for (int first = 0; first < positions; first += block) {
            const int rows = std::min(block, positions - first);
            for (int c = 1; c <= columns; ++c) {
                MeasuredValue* out = channel.Results().ColumnValues(c) + first;
                for (int i = 0; i < rows; ++i) {
                    out[i].value = i * 0.5 + c;
                    out[i].flags = MeasuredValue::ValidBit | MeasuredValue::StoredBit;
                }
            }
        }
        for (int c = 1; c <= 7; ++c) {
            const MeasuredValue* column = channel.Results().ColumnValues(c);
            long double sum = 0.0L;
            for (int i = 0; i < positions; ++i)
                sum += column[i].value;
            benchmark::DoNotOptimize(sum);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EvaluateFloor_ResultCells_7280x1)->Unit(benchmark::kMicrosecond);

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
