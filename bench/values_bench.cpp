// Benchmarks of the measured-value layer: the sensors' ring of recent readings and
// whole-matrix operations on the largest measured-value matrix a channel can hold.
#include "values/arrayobjects.h"
#include "values/matrix.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kRing = 100;

std::vector<double> noise(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> digits(-50000, 50000);
    std::vector<double> v(n);
    for (double& x : v) x = digits(random) * 0.001;
    return v;
}

// Ordinary case: a full ring whose overwritten value never is an extreme that leaves
// (the feed repeats with the ring's period, so each add replaces an equal value).
void RingAddOrdinary(benchmark::State& state) {
    const int decimals = static_cast<int>(state.range(0));
    const std::vector<double> feed = noise(kRing, 1);
    t_doubleringarray ring(kRing, decimals);
    for (double x : feed) ring.Add(x);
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
    for (int k = 0; k < kRing; ++k) ring.Add(feed[static_cast<size_t>(k)]);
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
    for (; n < kRing; ++n) ring.Add(static_cast<double>(n) * 0.001);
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
        for (int r = 0; r < m.Rows(); ++r) m.Cell(c, r)->Store(c * 10000.0 + r * 0.001);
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
        for (int c = 0; c < kColumns; ++c) target.CopyColumn(source, c, c);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kColumns * kRows * 9);
}
BENCHMARK(AllColumnsCopy)->Unit(benchmark::kMicrosecond);

} // namespace
