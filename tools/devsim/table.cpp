#include "devsim/table.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace devsim {

namespace {

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

std::string Printf(const char* format, auto... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

} // namespace

int SequenceLength(int positions, int cycles, bool bidirectional) {
    if (positions <= 0 || cycles <= 0) return 0;
    return positions * cycles * (bidirectional ? 2 : 1);
}

std::optional<Step> MapIndex(Procedure procedure, int positions, int cycles, bool bidirectional,
                             int n) {
    const int total = SequenceLength(positions, cycles, bidirectional);
    if (n < 1 || n > total) return std::nullopt;
    const int P = positions, C = cycles, m = n - 1;
    Step s;
    switch (procedure) {
    case Procedure::Linear: {
        // Each cycle runs forward over all positions, then (bidirectional) back over them.
        const int d = bidirectional ? 2 * P : P;
        s.cycle = m / d + 1;
        s.position = m % d + 1;
        if (s.position > P) {
            s.direction = 1;
            s.position = d - s.position + 1;
        }
        return s;
    }
    case Procedure::QuasiPilgrim: {
        if (!bidirectional) {
            s.position = m / C + 1;
            s.cycle = m % C + 1;
            return s;
        }
        // All cycles at the first position, then per pair of positions one step forward and
        // one back for every cycle, and all cycles backwards at the last position.
        if (n <= C) {
            s.cycle = n;
            s.position = 1;
        } else if (n > total - C) {
            s.cycle = n - total + C;
            s.position = P;
            s.direction = 1;
        } else {
            const int a = n - C - 1, k = a / (2 * C), f = a % (2 * C);
            s.direction = f % 2;
            s.position = s.direction == 0 ? k + 2 : k + 1;
            s.cycle = f / 2 + 1;
        }
        return s;
    }
    case Procedure::Pendulum: {
        // At each position every cycle forward, then (bidirectional) backward in reverse order.
        const int d = bidirectional ? 2 * C : C;
        s.position = m / d + 1;
        s.cycle = m % d + 1;
        if (s.cycle > C) {
            s.direction = 1;
            s.cycle = d - s.cycle + 1;
        }
        return s;
    }
    }
    return std::nullopt;
}

double SystematicDeviation(const DeviationModel& model, double angleDegrees, int position,
                           int direction) {
    const double theta = Radians(angleDegrees);
    double deviation = model.harmonic1 * std::sin(theta) + model.harmonic2 * std::sin(2 * theta);
    deviation += (direction == 0 ? 0.5 : -0.5) * model.reversal;
    if (!model.faceErrors.empty() && position >= 1)
        deviation += model.faceErrors[static_cast<std::size_t>(position - 1 + model.faceShift) %
                                      model.faceErrors.size()];
    return deviation;
}

double WobbleDeviation(const DeviationModel& model, double angleDegrees) {
    return model.wobble * std::sin(Radians(angleDegrees));
}

double SettleTransient(const DeviationModel& model, int direction, double seconds) {
    if (model.settleAmplitude == 0.0 || seconds < 0 || model.settleTime <= 0) return 0.0;
    const double sign = direction == 0 ? 1.0 : -1.0;
    return sign * model.settleAmplitude * std::exp(-seconds / model.settleTime);
}

TablePlayer::TablePlayer(TablePlan plan, DeviationModel model, std::uint64_t seed)
    : plan_(std::move(plan)), model_(std::move(model)), random_(seed) {
    const int positions = static_cast<int>(plan_.angles.size());
    const int total = SequenceLength(positions, plan_.cycles, plan_.bidirectional);
    for (int n = 1; n <= total; ++n)
        steps_.push_back(
            *MapIndex(plan_.procedure, positions, plan_.cycles, plan_.bidirectional, n));
}

void TablePlayer::Start(double now) {
    if (steps_.empty()) {
        phase_ = Phase::Done;
        return;
    }
    phase_ = Phase::Waiting;
    phaseStart_ = now;
    step_ = 0;
    parked_ = false;
    // Parked at the first position, settled.
    const Step& first = steps_.front();
    const double angle = plan_.angles[static_cast<std::size_t>(first.position - 1)];
    visitX_ = SystematicDeviation(model_, angle, first.position, first.direction);
    visitY_ = WobbleDeviation(model_, angle);
}

std::vector<std::string> TablePlayer::Update(double now) {
    std::vector<std::string> lines;
    for (;;) {
        if (phase_ == Phase::Waiting && now >= phaseStart_ + plan_.wait) {
            phaseStart_ += plan_.wait;
            if (!plan_.approachMove) {
                // Already at the first position: the program's first dwell begins at once,
                // settled (no move, no transient).
                phase_ = Phase::Dwelling;
                parked_ = true;
                lines.push_back(dwellLine());
                continue;
            }
        } else if (phase_ == Phase::Moving && now >= phaseStart_ + plan_.move) {
            phaseStart_ += plan_.move;
            phase_ = Phase::Dwelling;
            Arrive();
            lines.push_back(dwellLine());
            continue;
        } else if (phase_ == Phase::Dwelling && now >= phaseStart_ + plan_.dwell) {
            phaseStart_ += plan_.dwell;
            if (step_ + 1 >= Steps()) {
                phase_ = Phase::Done;
                lines.push_back(Printf("done after %d steps; holding at position %d", Steps(),
                                       steps_.back().position));
                break;
            }
            ++step_;
        } else {
            break;
        }
        // A move begins.
        phase_ = Phase::Moving;
        const Step& s = steps_[static_cast<std::size_t>(step_)];
        lines.push_back("moving to " + Where(s) +
                        Printf(" (step %d of %d); beam interrupted", step_ + 1, Steps()));
    }
    return lines;
}

void TablePlayer::Arrive() {
    parked_ = false;
    const Step& s = steps_[static_cast<std::size_t>(step_)];
    const double angle = plan_.angles[static_cast<std::size_t>(s.position - 1)];
    visitX_ = SystematicDeviation(model_, angle, s.position, s.direction);
    if (model_.scatter > 0) visitX_ += model_.scatter * normal_(random_);
    visitY_ = WobbleDeviation(model_, angle);
}

double TablePlayer::DeviationX(double now) const {
    if (parked_ || (phase_ != Phase::Dwelling && phase_ != Phase::Done)) return visitX_;
    // In Done the last dwell's arrival lies one dwell before phaseStart_.
    const double arrived = phase_ == Phase::Done ? phaseStart_ - plan_.dwell : phaseStart_;
    return visitX_ + SettleTransient(model_, steps_[static_cast<std::size_t>(step_)].direction,
                                     now - arrived);
}

std::string TablePlayer::dwellLine() const {
    const Step& s = steps_[static_cast<std::size_t>(step_)];
    // + 0.0 turns a negative zero into "+0.000".
    return Printf("at position %d, dwell %g s; table deviation X %+.3f Y %+.3f", s.position,
                  plan_.dwell, visitX_ + 0.0, visitY_ + 0.0);
}

std::string TablePlayer::Where(const Step& s) const {
    return Printf("position %d (%.4f deg), cycle %d, %c", s.position,
                  plan_.angles[static_cast<std::size_t>(s.position - 1)], s.cycle,
                  s.direction == 0 ? '+' : '-');
}

} // namespace devsim
