// The closure of table and polygon on synthetic set-ups: known table and face errors, the
// readings they give in each set-up (with the instrument's zero and noise), and what the
// least-squares solution makes of them.
#include "data/closure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <ostream>
#include <random>
#include <tuple>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::vector<double> withoutMean(std::vector<double> v) {
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    for (double& x : v)
        x -= mean;
    return v;
}

// A curve of a few harmonics plus random values, mean 0.
std::vector<double> someCurve(int n, std::mt19937_64& random, double harmonic1, double harmonic2) {
    std::normal_distribution<double> normal(0.0, 0.4);
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        const double t = kTwoPi * i / n;
        v.push_back(harmonic1 * std::sin(t) + harmonic2 * std::cos(2 * t + 0.3) +
                    0.5 * std::sin(3 * t) + normal(random));
    }
    return withoutMean(v);
}

// The curve without the given harmonics (what the closure can give of it).
std::vector<double> withoutHarmonics(std::vector<double> v, const std::vector<int>& harmonics) {
    const int n = static_cast<int>(v.size());
    for (int h : harmonics) {
        double a = 0, b = 0;
        for (int i = 0; i < n; ++i) {
            a += v[static_cast<size_t>(i)] * std::cos(kTwoPi * h * i / n);
            b += v[static_cast<size_t>(i)] * std::sin(kTwoPi * h * i / n);
        }
        const double scale = 2 * h == n ? 1.0 / n : 2.0 / n;
        for (int i = 0; i < n; ++i)
            v[static_cast<size_t>(i)] -=
                scale * (a * std::cos(kTwoPi * h * i / n) + b * std::sin(kTwoPi * h * i / n));
    }
    return v;
}

struct Truth {
    std::vector<double> table, faces, reversal;
};

int surfaceAt(int n, bool descending, int first, int position) {
    const int s = descending ? first - 1 - position : first - 1 + position;
    return ((s % n) + n) % n;
}

// The readings of set-ups with these first surfaces: table + σ·face + zero + noise, σ = −1 for
// the ascending order (the program stores reading + correction there), +1 descending. With
// `closing`, each set-up reads position 1 again at 360°.
ClosureProblem readings(const Truth& truth, const std::vector<int>& firsts, bool descending,
                        bool bidirectional, bool closing, double noise, std::mt19937_64& random) {
    const int n = static_cast<int>(truth.table.size());
    ClosureProblem p;
    p.faces = n;
    p.descending = descending;
    p.bidirectional = bidirectional;
    p.firstSurfaces = firsts;
    std::normal_distribution<double> normal(0.0, noise);
    std::uniform_real_distribution<double> zero(-20.0, 20.0);
    const double sigma = descending ? 1.0 : -1.0;
    for (int k = 0; k < static_cast<int>(firsts.size()); ++k) {
        const double z = zero(random);
        for (int i = 0; i < n + (closing ? 1 : 0); ++i)
            for (int d = 0; d < (bidirectional ? 2 : 1); ++d) {
                const int position = i % n;
                const double reversal =
                    bidirectional
                        ? (d == 0 ? 0.5 : -0.5) * truth.reversal[static_cast<size_t>(position)]
                        : 0.0;
                const double face = truth.faces[static_cast<size_t>(
                    surfaceAt(n, descending, firsts[static_cast<size_t>(k)], i))];
                p.observations.push_back({k, position, d,
                                          truth.table[static_cast<size_t>(position)] + reversal +
                                              sigma * face + z + normal(random)});
            }
    }
    return p;
}

// Set-ups spread evenly over the turn: first surfaces 1, 1 + N/M, 1 + 2N/M, …
std::vector<int> spread(int n, int m) {
    std::vector<int> firsts;
    for (int k = 0; k < m; ++k)
        firsts.push_back(1 + k * n / m);
    return firsts;
}

double sum(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
}

// Which harmonics are lost follows from the set-up shifts alone: checked against the null
// space itself, built by hand: table harmonic h, and the face curve that cancels it in the
// first set-up; the pair is invisible exactly when it cancels in every set-up.
TEST(ClosureHarmonics, AreThoseNoSetUpShiftTellsApart) {
    struct Case {
        int n;
        std::vector<int> firsts;
        bool descending;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {12, spread(12, 12), false, {}},
        {12, spread(12, 3), false, {3, 6}},
        {12, spread(12, 2), false, {2, 4, 6}},
        {12, {1, 2}, false, {}},        // neighbours separate all (poorly conditioned)
        {12, {3, 7, 11}, true, {3, 6}}, // shifts of 4, descending
        {12, {1, 4, 10}, false, {4}},   // gcd(12, 3, 9) = 3
        {24, spread(24, 3), false, {3, 6, 9, 12}},
        {24, spread(24, 2), false, {2, 4, 6, 8, 10, 12}},
        {8, {2}, false, {1, 2, 3, 4}}, // one set-up separates nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnseparableHarmonics(c.n, c.firsts), c.expected) << "N " << c.n;
        for (int h = 1; 2 * h <= c.n; ++h) {
            std::vector<double> table(static_cast<size_t>(c.n)), face(static_cast<size_t>(c.n));
            const double sigma = c.descending ? 1.0 : -1.0;
            for (int i = 0; i < c.n; ++i) {
                table[static_cast<size_t>(i)] = std::cos(kTwoPi * h * i / c.n + 0.4);
                face[static_cast<size_t>(surfaceAt(c.n, c.descending, c.firsts[0], i))] =
                    -table[static_cast<size_t>(i)] / sigma;
            }
            double seen = 0.0;
            for (int first : c.firsts)
                for (int i = 0; i < c.n; ++i)
                    seen = std::max(
                        seen,
                        std::fabs(
                            table[static_cast<size_t>(i)] +
                            sigma *
                                face[static_cast<size_t>(surfaceAt(c.n, c.descending, first, i))]));
            const bool lost =
                std::find(c.expected.begin(), c.expected.end(), h) != c.expected.end();
            EXPECT_EQ(seen < 1e-9, lost) << "N " << c.n << ", harmonic " << h;
        }
    }
}

struct Scenario {
    const char* name;
    int n, m;
    bool bidirectional, descending, closing;
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

class ClosureRecovery : public ::testing::TestWithParam<Scenario> {};

// Known curves come back within the noise's expectation (4.5 standard uncertainties), without
// the harmonics named as lost; both sums are 0; the residual is the noise.
TEST_P(ClosureRecovery, FindsTheKnownCurves) {
    const Scenario& s = GetParam();
    std::mt19937_64 random(7);
    const Truth truth{someCurve(s.n, random, 3.0, 1.0), someCurve(s.n, random, 0.0, 0.8),
                      someCurve(s.n, random, 0.0, 0.2)};
    const double noise = 0.05;
    const ClosureProblem p =
        readings(truth, spread(s.n, s.m), s.descending, s.bidirectional, s.closing, noise, random);
    const ClosureSolution r = SolveClosure(p);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.unseparable, UnseparableHarmonics(s.n, p.firstSurfaces));
    if (s.m == s.n) {
        EXPECT_TRUE(r.unseparable.empty());
    }
    ASSERT_GT(r.degreesOfFreedom, 0);
    EXPECT_NEAR(r.residual, noise, 0.6 * noise);
    EXPECT_NEAR(sum(r.table), 0.0, 1e-9);
    EXPECT_NEAR(sum(r.faces), 0.0, 1e-9);
    const auto table = withoutHarmonics(truth.table, r.unseparable);
    const auto faces = withoutHarmonics(truth.faces, r.unseparable);
    for (int i = 0; i < s.n; ++i) {
        const size_t k = static_cast<size_t>(i);
        EXPECT_NEAR(r.table[k], table[k], 4.5 * r.tableUncertainty[k]) << "position " << i + 1;
        EXPECT_NEAR(r.faces[k], faces[k], 4.5 * r.faceUncertainty[k]) << "surface " << i + 1;
        EXPECT_LT(r.tableUncertainty[k], 10 * noise);
        if (s.bidirectional) {
            EXPECT_NEAR(r.tablePositive[k] - r.tableNegative[k],
                        withoutHarmonics(truth.reversal, r.unseparable)[k], 0.1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ClosureRecovery,
                         ::testing::Values(Scenario{"N12_M12", 12, 12, false, false, false},
                                           Scenario{"N12_M3", 12, 3, false, false, false},
                                           Scenario{"N12_M2", 12, 2, false, false, false},
                                           Scenario{"N24_M24_bidirectional", 24, 24, true, false,
                                                    true},
                                           Scenario{"N24_M3_descending", 24, 3, false, true, true},
                                           Scenario{"N24_M2_closing", 24, 2, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The uncertainties said are those the results scatter with: over many noise draws, the mean
// square of (found − true) / uncertainty is about 1, and the said uncertainty about the
// scatter of the found values.
TEST(ClosureUncertainty, AgreesWithTheScatterOverSeeds) {
    for (const int m : {12, 3}) {
        const int n = 12, draws = 300;
        std::mt19937_64 random(11);
        const Truth truth{someCurve(n, random, 2.0, 1.0), someCurve(n, random, 0.0, 0.5), {}};
        const auto firsts = spread(n, m);
        const auto lost = UnseparableHarmonics(n, firsts);
        const auto table = withoutHarmonics(truth.table, lost);
        const auto faces = withoutHarmonics(truth.faces, lost);
        double normalised = 0.0, said = 0.0, scatter = 0.0;
        int count = 0;
        for (int draw = 0; draw < draws; ++draw) {
            const ClosureSolution r =
                SolveClosure(readings(truth, firsts, false, false, false, 0.1, random));
            ASSERT_TRUE(r.ok());
            for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
                for (const auto& [found, u, expected] :
                     {std::tuple{r.table[i], r.tableUncertainty[i], table[i]},
                      std::tuple{r.faces[i], r.faceUncertainty[i], faces[i]}}) {
                    normalised += std::pow((found - expected) / u, 2);
                    said += u * u;
                    scatter += std::pow(found - expected, 2);
                    ++count;
                }
            }
        }
        // With a residual of few degrees of freedom the ratio is t-distributed: a little
        // above 1 (M = 3: 15 degrees of freedom, expected 1.15).
        EXPECT_GT(normalised / count, 0.85) << "M " << m;
        EXPECT_LT(normalised / count, 1.3) << "M " << m;
        EXPECT_NEAR(std::sqrt(said / scatter), 1.0, 0.15) << "M " << m;
    }
}

TEST(ClosureMessages, NeedTwoSetUpsAndEveryPosition) {
    std::mt19937_64 random(3);
    const Truth truth{someCurve(8, random, 1, 1), someCurve(8, random, 0, 1), {}};
    EXPECT_EQ(SolveClosure(readings(truth, {1}, false, false, false, 0.1, random)).error,
              ClosureSolveError::OneSetup);
    ClosureProblem gap = readings(truth, {1, 3, 5}, false, false, false, 0.1, random);
    std::erase_if(gap.observations, [](const ClosureObservation& o) { return o.position == 4; });
    EXPECT_EQ(SolveClosure(gap).error, ClosureSolveError::Undetermined);
    ClosureProblem outside = readings(truth, {1, 3}, false, false, false, 0.1, random);
    outside.firstSurfaces[1] = 9;
    EXPECT_EQ(SolveClosure(outside).error, ClosureSolveError::BadObservation);
    // Two neighbouring set-ups without a reading twice: solvable, but no redundancy left to
    // say how good it is.
    const ClosureSolution bare =
        SolveClosure(readings(truth, {1, 2}, false, false, false, 0.1, random));
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare.degreesOfFreedom, 0);
    EXPECT_TRUE(std::isnan(bare.residual));
    EXPECT_TRUE(std::isnan(bare.faceUncertainty[0]));
}

} // namespace
