#include "data/closure.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

using Matrix = std::vector<std::vector<double>>;

Matrix squareMatrix(size_t n) {
    return Matrix(n, std::vector<double>(n, 0.0));
}

// The inverse of a symmetric (possibly indefinite) matrix by Gauss-Jordan elimination with
// partial pivoting; false when it is singular. The closure's systems stay below a few hundred
// unknowns, where this is exact enough and takes milliseconds.
bool invert(Matrix& a) {
    const size_t n = a.size();
    Matrix inverse = squareMatrix(n);
    for (size_t i = 0; i < n; ++i)
        inverse[i][i] = 1.0;
    double largest = 0.0;
    for (const auto& row : a)
        for (double v : row)
            largest = std::max(largest, std::fabs(v));
    const double tiny = largest * 1e-12;
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < n; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (!(std::fabs(a[pivot][col]) > tiny)) return false;
        std::swap(a[pivot], a[col]);
        std::swap(inverse[pivot], inverse[col]);
        const double scale = 1.0 / a[col][col];
        for (size_t c = 0; c < n; ++c) {
            a[col][c] *= scale;
            inverse[col][c] *= scale;
        }
        for (size_t r = 0; r < n; ++r) {
            const double factor = a[r][col];
            if (r == col || factor == 0.0) continue;
            for (size_t c = 0; c < n; ++c) {
                a[r][c] -= factor * a[col][c];
                inverse[r][c] -= factor * inverse[col][c];
            }
        }
    }
    a = std::move(inverse);
    return true;
}

// Orthonormal cosine and sine vectors of harmonic h over n points (the sine only where it is
// not zero at every point, i.e. h ≠ n / 2).
std::vector<std::vector<double>> harmonicBasis(int n, int h) {
    std::vector<std::vector<double>> basis;
    const bool half = 2 * h == n;
    const double norm = std::sqrt((half ? 1.0 : 2.0) / n);
    std::vector<double> cosine(static_cast<size_t>(n)), sine(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        const double angle = 2.0 * std::numbers::pi * h * j / n;
        cosine[static_cast<size_t>(j)] = norm * std::cos(angle);
        sine[static_cast<size_t>(j)] = norm * std::sin(angle);
    }
    basis.push_back(std::move(cosine));
    if (!half) basis.push_back(std::move(sine));
    return basis;
}

// Where each unknown sits: the table curve per direction, the faces, the set-up constants.
struct Layout {
    int faces, directions, setups;
    size_t Table(int direction, int position) const {
        return static_cast<size_t>(direction * faces + position);
    }
    size_t Face(int surface) const { return static_cast<size_t>(directions * faces + surface); }
    size_t Setup(int k) const { return static_cast<size_t>((directions + 1) * faces + k); }
    size_t Count() const { return static_cast<size_t>((directions + 1) * faces + setups); }
};

int surfaceAt(const ClosureProblem& p, int setup, int position) {
    const int first = p.firstSurfaces[static_cast<size_t>(setup)] - 1;
    const int s = p.descending ? first - position : first + position;
    return ((s % p.faces) + p.faces) % p.faces;
}

ClosureSolveError check(const ClosureProblem& p) {
    if (p.faces < 3) return ClosureSolveError::TooFewFaces;
    if (p.firstSurfaces.size() < 2) return ClosureSolveError::OneSetup;
    for (int first : p.firstSurfaces)
        if (first < 1 || first > p.faces) return ClosureSolveError::BadObservation;
    const int setups = static_cast<int>(p.firstSurfaces.size());
    const int directions = p.bidirectional ? 2 : 1;
    for (const ClosureObservation& o : p.observations)
        if (o.setup < 0 || o.setup >= setups || o.position < 0 || o.position >= p.faces ||
            o.direction < 0 || o.direction >= directions || !std::isfinite(o.value))
            return ClosureSolveError::BadObservation;
    return ClosureSolveError::None;
}

} // namespace

std::vector<int> UnseparableHarmonics(int faces, const std::vector<int>& firstSurfaces) {
    std::vector<int> harmonics;
    if (faces < 1) return harmonics;
    // g = gcd(N, a_k − a_1 …): harmonic h is lost exactly when N / g divides it.
    int g = faces;
    for (int first : firstSurfaces)
        g = std::gcd(g, std::abs(first - firstSurfaces.front()));
    const int period = faces / g;
    for (int h = 1; 2 * h <= faces; ++h)
        if (h % period == 0) harmonics.push_back(h);
    return harmonics;
}

ClosureSolution SolveClosure(const ClosureProblem& p) {
    ClosureSolution out;
    out.error = check(p);
    if (!out.ok()) return out;
    const int N = p.faces;
    const Layout at{N, p.bidirectional ? 2 : 1, static_cast<int>(p.firstSurfaces.size())};
    const size_t n = at.Count();
    const double sigma = p.descending ? 1.0 : -1.0;
    out.unseparable = UnseparableHarmonics(N, p.firstSurfaces);

    // Constraints: Σ table = 0 over both directions (the data fix the mean reversal), Σ faces
    // = 0, and no unseparable harmonic in the faces: their content is put into the table curve
    // for the fit (so that the residuals stay honest) and taken out of it afterwards.
    std::vector<std::vector<double>> constraints;
    std::vector<double> row(n, 0.0);
    for (int d = 0; d < at.directions; ++d)
        for (int i = 0; i < N; ++i)
            row[at.Table(d, i)] = 1.0;
    constraints.push_back(row);
    row.assign(n, 0.0);
    for (int j = 0; j < N; ++j)
        row[at.Face(j)] = 1.0;
    constraints.push_back(row);
    for (int h : out.unseparable)
        for (const auto& vector : harmonicBasis(N, h)) {
            row.assign(n, 0.0);
            for (int j = 0; j < N; ++j)
                row[at.Face(j)] = vector[static_cast<size_t>(j)];
            constraints.push_back(row);
        }

    // Normal equations, bordered by the constraints (Lagrange multipliers).
    const size_t size = n + constraints.size();
    Matrix kkt = squareMatrix(size);
    std::vector<double> rhs(n, 0.0);
    for (const ClosureObservation& o : p.observations) {
        const size_t idx[3] = {at.Table(o.direction, o.position),
                               at.Face(surfaceAt(p, o.setup, o.position)), at.Setup(o.setup)};
        const double coef[3] = {1.0, sigma, 1.0};
        for (int a = 0; a < 3; ++a) {
            rhs[idx[a]] += coef[a] * o.value;
            for (int b = 0; b < 3; ++b)
                kkt[idx[a]][idx[b]] += coef[a] * coef[b];
        }
    }
    for (size_t c = 0; c < constraints.size(); ++c)
        for (size_t j = 0; j < n; ++j) {
            kkt[n + c][j] = constraints[c][j];
            kkt[j][n + c] = constraints[c][j];
        }
    if (!invert(kkt)) {
        out.error = ClosureSolveError::Undetermined;
        return out;
    }
    // The upper-left block H of the inverse: x = H Aᵀr, and the covariance of x is s² H.
    std::vector<double> x(n, 0.0);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b)
            x[a] += kkt[a][b] * rhs[b];

    double squares = 0.0;
    std::vector<double> setupSquares(static_cast<size_t>(at.setups), 0.0);
    std::vector<int> setupCount(static_cast<size_t>(at.setups), 0);
    for (const ClosureObservation& o : p.observations) {
        const double fitted = x[at.Table(o.direction, o.position)] +
                              sigma * x[at.Face(surfaceAt(p, o.setup, o.position))] +
                              x[at.Setup(o.setup)];
        const double r = o.value - fitted;
        squares += r * r;
        setupSquares[static_cast<size_t>(o.setup)] += r * r;
        ++setupCount[static_cast<size_t>(o.setup)];
        out.largestResidual = std::max(out.largestResidual, std::fabs(r));
    }
    const int parameters = static_cast<int>(n) - static_cast<int>(constraints.size());
    out.degreesOfFreedom = static_cast<int>(p.observations.size()) - parameters;
    if (out.degreesOfFreedom > 0) out.residual = std::sqrt(squares / out.degreesOfFreedom);
    for (size_t k = 0; k < setupSquares.size(); ++k)
        out.setupResidualRms.push_back(setupCount[k] ? std::sqrt(setupSquares[k] / setupCount[k])
                                                     : 0.0);

    // The table curve without the unseparable harmonics: filter = I − Σ u uᵀ.
    Matrix filter = squareMatrix(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i)
        filter[static_cast<size_t>(i)][static_cast<size_t>(i)] = 1.0;
    for (int h : out.unseparable)
        for (const auto& u : harmonicBasis(N, h))
            for (size_t i = 0; i < u.size(); ++i)
                for (size_t j = 0; j < u.size(); ++j)
                    filter[i][j] -= u[i] * u[j];
    // What one linear combination of the unknowns is, and its standard uncertainty.
    const double variance = out.residual * out.residual;
    const auto estimate = [&](const std::vector<double>& weights, double& value) {
        value = 0.0;
        double v = 0.0;
        for (size_t a = 0; a < n; ++a) {
            if (weights[a] == 0.0) continue;
            value += weights[a] * x[a];
            for (size_t b = 0; b < n; ++b)
                v += weights[a] * kkt[a][b] * weights[b];
        }
        return std::sqrt(std::max(v, 0.0) * variance);
    };
    std::vector<double> weights(n);
    const auto tableCurve = [&](int direction, std::vector<double>& curve,
                                std::vector<double>* uncertainty) {
        curve.assign(static_cast<size_t>(N), 0.0);
        for (int i = 0; i < N; ++i) {
            weights.assign(n, 0.0);
            for (int d = 0; d < at.directions; ++d) {
                if (direction >= 0 && d != direction) continue;
                const double share = direction >= 0 ? 1.0 : 1.0 / at.directions;
                for (int j = 0; j < N; ++j)
                    weights[at.Table(d, j)] +=
                        share * filter[static_cast<size_t>(i)][static_cast<size_t>(j)];
            }
            const double u = estimate(weights, curve[static_cast<size_t>(i)]);
            if (uncertainty) uncertainty->push_back(u);
        }
    };
    tableCurve(-1, out.table, &out.tableUncertainty);
    if (p.bidirectional) {
        tableCurve(0, out.tablePositive, nullptr);
        tableCurve(1, out.tableNegative, nullptr);
    }
    for (int j = 0; j < N; ++j) {
        weights.assign(n, 0.0);
        weights[at.Face(j)] = 1.0;
        double value = 0.0;
        out.faceUncertainty.push_back(estimate(weights, value));
        out.faces.push_back(value);
    }
    for (int k = 0; k < at.setups; ++k)
        out.setupConstants.push_back(x[at.Setup(k)]);

    // What table and polygon show together in each unseparable harmonic.
    for (int h : out.unseparable) {
        double squared = 0.0;
        const double scale = 2 * h == N ? 1.0 : 2.0;
        for (const auto& u : harmonicBasis(N, h)) {
            double projection = 0.0;
            for (int i = 0; i < N; ++i) {
                double mean = 0.0;
                for (int d = 0; d < at.directions; ++d)
                    mean += x[at.Table(d, i)] / at.directions;
                projection += u[static_cast<size_t>(i)] * mean;
            }
            squared += projection * projection;
        }
        out.unseparableAmplitude.push_back(std::sqrt(squared * scale / N));
    }
    return out;
}
