// The closure of table and polygon at its largest: a 72-surface polygon measured in 72 set-ups,
// one reading per position, unidirectional and bidirectional.
#include "data/closure.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

ClosureProblem problem(int faces, int setups, bool bidirectional) {
    std::mt19937_64 random(5);
    std::normal_distribution<double> noise(0.0, 0.05);
    ClosureProblem p;
    p.faces = faces;
    p.bidirectional = bidirectional;
    for (int k = 0; k < setups; ++k)
        p.firstSurfaces.push_back(1 + k * faces / setups);
    for (int k = 0; k < setups; ++k)
        for (int i = 0; i < faces; ++i)
            for (int d = 0; d < (bidirectional ? 2 : 1); ++d) {
                const double t = 2.0 * std::numbers::pi * i / faces;
                const int surface = (p.firstSurfaces[static_cast<size_t>(k)] - 1 + i) % faces;
                p.observations.push_back(
                    {k, i, d,
                     3.0 * std::sin(t) - 0.5 * std::cos(2.0 * std::numbers::pi * surface / faces) +
                         k * 0.1 + noise(random)});
            }
    return p;
}

void BM_Closure(benchmark::State& state) {
    const ClosureProblem p = problem(static_cast<int>(state.range(0)),
                                     static_cast<int>(state.range(1)), state.range(2) != 0);
    for (auto _ : state) {
        ClosureSolution s = SolveClosure(p);
        benchmark::DoNotOptimize(s.faces.data());
    }
}
// N, M, bidirectional.
BENCHMARK(BM_Closure)
    ->Args({72, 72, 0})
    ->Args({72, 72, 1})
    ->Args({72, 8, 0})
    ->Args({12, 12, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
