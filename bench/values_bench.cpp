// Benchmarks of the measured-value layer: the sensors' ring of recent readings,
// whole-matrix operations on the largest measured-value matrix a channel can hold, and saving
// and reading the largest measured-value file.
#include "values/arrayobjects.h"
#include "values/matrix.h"
#include "values/messwertdatei.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace {

constexpr int kRing = 100;

std::vector<double> noise(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> digits(-50000, 50000);
    std::vector<double> v(n);
    for (double& x : v)
        x = digits(random) * 0.001;
    return v;
}

// Ordinary case: a full ring whose overwritten value never is an extreme that leaves
// (the feed repeats with the ring's period, so each add replaces an equal value).
void RingAddOrdinary(benchmark::State& state) {
    const int decimals = static_cast<int>(state.range(0));
    const std::vector<double> feed = noise(kRing, 1);
    t_doubleringarray ring(kRing, decimals);
    for (double x : feed)
        ring.Add(x);
    size_t i = 0;
    for (auto _ : state) {
        ring.Add(feed[i]);
        if (++i == feed.size()) i = 0;
        benchmark::DoNotOptimize(ring.Mean());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RingAddOrdinary)->Arg(-1)->Arg(3);

// Realistic case: fresh noise; now and then an extreme leaves the ring.
void RingAddNoise(benchmark::State& state) {
    const int decimals = static_cast<int>(state.range(0));
    const std::vector<double> feed = noise(1 << 16, 2);
    t_doubleringarray ring(kRing, decimals);
    for (int k = 0; k < kRing; ++k)
        ring.Add(feed[static_cast<size_t>(k)]);
    size_t i = 0;
    for (auto _ : state) {
        ring.Add(feed[i]);
        i = (i + 1) & (feed.size() - 1);
        benchmark::DoNotOptimize(ring.Mean());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RingAddNoise)->Arg(-1)->Arg(3);

// Worst case: a rising feed, so the minimum leaves the ring with every add and is searched
// again over all 100 values.
void RingAddWorst(benchmark::State& state) {
    const int decimals = static_cast<int>(state.range(0));
    t_doubleringarray ring(kRing, decimals);
    long long n = 0;
    for (; n < kRing; ++n)
        ring.Add(static_cast<double>(n) * 0.001);
    for (auto _ : state) {
        ring.Add(static_cast<double>(n++) * 0.001);
        benchmark::DoNotOptimize(ring.Minimum());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RingAddWorst)->Arg(-1)->Arg(3);

constexpr int kColumns = 44;
constexpr int kRows = 7280;

void fillMatrix(t_messwertmatrix& m) {
    for (int c = 0; c < m.Columns(); ++c)
        for (int r = 0; r < m.Rows(); ++r)
            m.Cell(c, r)->Store(c * 10000.0 + r * 0.001);
}

// Transpose into a new matrix (7280 columns of 44 values are made each time).
void TransposeNew(benchmark::State& state) {
    t_messwertmatrix m(kColumns, kRows);
    fillMatrix(m);
    for (auto _ : state) {
        auto t = m.Transpose();
        benchmark::DoNotOptimize(t.get());
    }
}
BENCHMARK(TransposeNew)->Unit(benchmark::kMicrosecond);

// Transpose into a target of the right size (no allocation).
void TransposeInto(benchmark::State& state) {
    t_messwertmatrix m(kColumns, kRows);
    fillMatrix(m);
    t_messwertmatrix target(kRows, kColumns);
    for (auto _ : state) {
        m.TransposeInto(target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TransposeInto)->Unit(benchmark::kMicrosecond);

// One whole column (7280 values, 65520 bytes) copied as one block move.
void ColumnCopy(benchmark::State& state) {
    t_messwertmatrix source(kColumns, kRows), target(kColumns, kRows);
    fillMatrix(source);
    int c = 0;
    for (auto _ : state) {
        target.CopyColumn(source, c, c);
        benchmark::ClobberMemory();
        if (++c == kColumns) c = 0;
    }
    state.SetBytesProcessed(state.iterations() * kRows * 9);
}
BENCHMARK(ColumnCopy)->Unit(benchmark::kMicrosecond);

// All 44 columns, column by column (block moves).
void AllColumnsCopy(benchmark::State& state) {
    t_messwertmatrix source(kColumns, kRows), target(kColumns, kRows);
    fillMatrix(source);
    for (auto _ : state) {
        for (int c = 0; c < kColumns; ++c)
            target.CopyColumn(source, c, c);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kColumns * kRows * 9);
}
BENCHMARK(AllColumnsCopy)->Unit(benchmark::kMicrosecond);

} // namespace

// --- the measured-value file -----------------------------------------------------------------
// The largest record a file holds: 2 channel series of 7280 data lines × 44 values (nominal
// position, three never-measured values, 40 readings after a calibration correction, so most
// readings carry binary noise in their last digits).

namespace {

std::unique_ptr<t_messwertdatei> largestFile() {
    auto file = std::make_unique<t_messwertdatei>(true);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> reading(-50000, 50000);
    for (int channel = 0; channel < 2; ++channel) {
        t_messwertreihe& series = file->NewSeries(0);
        series.Reset(0, true);
        series.SetIntegerParameter(1, 1);
        series.comments = {";----------", "Grafik-Istwert+=1;0;255", ";----------"};
        series.SetValuesPerArray(kColumns);
        for (int line = 0; line < kRows; ++line) {
            t_block array = series.NewArray();
            MeasuredValue* cells = AsValues(array.data());
            cells[0].Store(line * 360.0 / kRows);
            for (int k = 4; k < kColumns; ++k)
                cells[k].Store(reading(random) * 0.001 - 0.35);
            series.AddArray(std::move(array));
        }
    }
    return file;
}

std::string benchFolder() {
    char pattern[] = "/tmp/kiv-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made ? made : "/tmp";
}

// The whole save: text built in memory, written to a temporary file, synced, renamed.
void BM_WriteMeasuredValueFile(benchmark::State& state) {
    const auto file = largestFile();
    const std::string folder = benchFolder();
    const std::string path = folder + "/M.ASC";
    for (auto _ : state)
        if (WriteMeasuredValueFile(path, *file) != 0) state.SkipWithError("save failed");
    state.SetBytesProcessed(state.iterations() *
                            static_cast<long long>(std::filesystem::file_size(path)));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteMeasuredValueFile)->Unit(benchmark::kMillisecond);

// The whole reading: file read into memory and parsed into a new file object.
void BM_ReadMeasuredValueFile(benchmark::State& state) {
    const auto file = largestFile();
    const std::string folder = benchFolder();
    const std::string path = folder + "/M.ASC";
    WriteMeasuredValueFile(path, *file);
    for (auto _ : state) {
        std::unique_ptr<t_messwertdatei> read;
        if (ReadMeasuredValueFile(path, read) != 0) state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(read.get());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<long long>(std::filesystem::file_size(path)));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadMeasuredValueFile)->Unit(benchmark::kMillisecond);

// The two halves without the disk: building the text, and parsing it.
void BM_MeasuredValueFileText(benchmark::State& state) {
    const auto file = largestFile();
    for (auto _ : state) {
        std::string text;
        file->Write(text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_MeasuredValueFileText)->Unit(benchmark::kMillisecond);

void BM_MeasuredValueFileParse(benchmark::State& state) {
    const auto file = largestFile();
    std::string text;
    file->Write(text);
    for (auto _ : state) {
        t_messwertdatei read;
        t_textlinereader in(text);
        if (!read.Read(in)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(&read);
    }
}
BENCHMARK(BM_MeasuredValueFileParse)->Unit(benchmark::kMillisecond);

} // namespace
