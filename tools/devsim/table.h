#pragma once
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

// An unattended rotary table that runs a measurement in front of the instrument: it visits
// the measuring positions in the order the program expects them, blocks the beam while it
// moves, and shows a deviation at each position that a real table and polygon would show.

namespace devsim {

enum class Procedure { Linear = 0, QuasiPilgrim = 1, Pendulum = 2 };

struct Step {
    int cycle = 0;     // 1-based
    int position = 0;  // 1-based
    int direction = 0; // 0 positive, 1 negative
    bool operator==(const Step&) const = default;
};

// Readings in one measurement: positions × cycles, doubled when bidirectional.
int SequenceLength(int positions, int cycles, bool bidirectional);

// The n-th reading (1-based) of a measurement; nullopt for n out of range or an empty plan.
std::optional<Step> MapIndex(Procedure procedure, int positions, int cycles, bool bidirectional,
                             int n);

// What the table does to the reading.
struct DeviationModel {
    double harmonic1 = 0.0; // systematic curve: harmonic1 × sin θ + harmonic2 × sin 2θ
    double harmonic2 = 0.0;
    double reversal = 0.0; // positive approaches read reversal/2 higher, negative ones lower
    double scatter = 0.0;  // sigma of the positioning error of each visit
    std::vector<double> faceErrors; // polygon face errors by position, repeating
    int faceShift = 0;              // the polygon turned by this many faces on the table
    double settleAmplitude = 0.0;   // transient after a move, in the direction of approach,
    double settleTime = 0.5;        // decaying with this time constant (s)
    double wobble = 0.0;            // Y: wobble × sin θ
};

// The deviation of a visit without scatter and transient.
double SystematicDeviation(const DeviationModel& model, double angleDegrees, int position,
                           int direction);
double WobbleDeviation(const DeviationModel& model, double angleDegrees);
// The settling transient `seconds` after the table arrived.
double SettleTransient(const DeviationModel& model, int direction, double seconds);

struct TablePlan {
    std::vector<double> angles; // nominal positions in degrees
    int cycles = 2;
    bool bidirectional = true;
    Procedure procedure = Procedure::Linear;
    double wait = 5.0;  // s from Start to the first move
    double move = 2.0;  // s the beam is blocked for each move
    double dwell = 8.0; // s at each position
    // The program begins with a move into the first position (an approach from where the
    // table stands, as programs with an approach or overrun move do); false: it begins by
    // dwelling there, the table already standing at the first position.
    bool approachMove = true;
};

class TablePlayer {
public:
    TablePlayer(TablePlan plan, DeviationModel model, std::uint64_t seed);

    int Steps() const { return static_cast<int>(steps_.size()); }
    bool Started() const { return phase_ != Phase::Idle; }
    bool Finished() const { return phase_ == Phase::Done; }

    // Begins the countdown to the first move.
    void Start(double now);
    // Advances the table to `now`; returns a line for every phase that began meanwhile.
    std::vector<std::string> Update(double now);

    // The state as of the last Update.
    bool Moving() const { return phase_ == Phase::Moving; }
    double DeviationX(double now) const;
    double DeviationY() const { return visitY_; }

private:
    enum class Phase { Idle, Waiting, Moving, Dwelling, Done };
    void Arrive();
    std::string Where(const Step& step) const;
    std::string dwellLine() const;

    TablePlan plan_;
    DeviationModel model_;
    std::vector<Step> steps_;
    std::mt19937_64 random_;
    std::normal_distribution<double> normal_{0.0, 1.0};
    Phase phase_ = Phase::Idle;
    double phaseStart_ = 0.0;
    int step_ = 0; // index into steps_ of the current or targeted visit
    double visitX_ = 0.0, visitY_ = 0.0;
    bool parked_ = false; // dwelling where the table stood before its program began
};

} // namespace devsim
