#pragma once
#include <limits>
#include <vector>

// The closure (cross-calibration) of a rotary table and a polygon: the polygon is measured in
// M set-ups over a full turn, each with another surface at the first position. A mean reading
// of set-up k at table position i sees the table's error e(i), the error of the surface that
// faces the instrument, and a constant of the set-up (the instrument's zero):
//
//     r(k, i) = e(i) + σ · c(s_k(i)) + z(k)
//
// with s_k(i) = (F_k − 1 + i) mod N for the ascending and (F_k − 1 − i) mod N for the
// descending surface order (F_k the surface at the first position), and σ = −1 ascending,
// +1 descending. c is in the sign of the polygon file: the measurement stores r + c for an
// ascending and r − c for a descending order, so the face errors found here, stored as the
// polygon's values, make every corrected reading read the table's error alone.
//
// Least squares with Σe = 0 and Σc = 0 gives both curves. In the discrete Fourier view the
// harmonic h (h = 1 … N − 1) of a set-up shifted by a_k = F_k − 1 reads E_h − ω^(h·a_k) C_h
// (ω = e^(2πi/N)); it can be told apart only when ω^(h·a_k) differs between set-ups, i.e. when
// h · (a_k − a_1) is not a multiple of N for some k. With g = gcd(N, a_k − a_1 …) the harmonics
// that are multiples of N / g cannot be separated. Their content goes into neither curve.

// One mean reading of one set-up, uncorrected by the polygon.
struct ClosureObservation {
    int setup = 0;    // 0 … M − 1
    int position = 0; // 0 … N − 1, the table position of nominal angle start + position · 360°/N
    int direction = 0; // 0 positive, 1 negative (bidirectional problems only)
    double value = 0.0;
};

struct ClosureProblem {
    int faces = 0; // N
    bool descending = false;
    bool bidirectional = false;
    std::vector<int> firstSurfaces; // per set-up, 1 … N
    std::vector<ClosureObservation> observations;
};

enum class ClosureSolveError {
    None,
    TooFewFaces,    // fewer than 3
    OneSetup,       // nothing can be separated
    BadObservation, // a set-up, position, direction or first surface out of range
    Undetermined,   // a position, surface or set-up without readings
};

inline constexpr double kNoUncertainty = std::numeric_limits<double>::quiet_NaN();

struct ClosureSolution {
    ClosureSolveError error = ClosureSolveError::None;
    // By table position 0 … N − 1; Σ table = 0. For a bidirectional problem also the curve of
    // each direction (whose mean is the table); their sums keep the mean reversal.
    std::vector<double> table, tableUncertainty;
    std::vector<double> tablePositive, tableNegative;
    // By surface 1 … N (index 0 … N − 1), in the sign of the polygon file; Σ faces = 0.
    std::vector<double> faces, faceUncertainty;
    std::vector<double> setupConstants;   // by set-up
    std::vector<double> setupResidualRms; // root mean square of each set-up's residuals
    // Standard deviation of one mean reading about the fit; kNoUncertainty (and so every
    // uncertainty) without redundancy (no degrees of freedom).
    double residual = kNoUncertainty;
    int degreesOfFreedom = 0;
    double largestResidual = 0.0;
    // The harmonics (orders per turn, 1 … N / 2) that could not be separated, and the amplitude
    // of what table and polygon show there together (in neither curve).
    std::vector<int> unseparable;
    std::vector<double> unseparableAmplitude;

    bool ok() const { return error == ClosureSolveError::None; }
};

// The harmonics (1 … N / 2) that set-ups with these first surfaces cannot separate; every one
// for a single set-up.
std::vector<int> UnseparableHarmonics(int faces, const std::vector<int>& firstSurfaces);

ClosureSolution SolveClosure(const ClosureProblem& problem);
