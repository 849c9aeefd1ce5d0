// The order in which the simulated table visits the positions, and what it does to the
// reading on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "devsim/table.h"

using namespace devsim;

namespace {

std::vector<Step> Sequence(Procedure procedure, int positions, int cycles, bool bidirectional) {
    std::vector<Step> steps;
    const int total = SequenceLength(positions, cycles, bidirectional);
    for (int n = 1; n <= total; ++n) {
        const auto step = MapIndex(procedure, positions, cycles, bidirectional, n);
        EXPECT_TRUE(step.has_value()) << n;
        if (step) steps.push_back(*step);
    }
    return steps;
}

// Steps written as (cycle, position, direction), direction 0 = +, 1 = -.
std::vector<Step> Steps(std::initializer_list<std::tuple<int, int, int>> list) {
    std::vector<Step> steps;
    for (const auto& [c, p, d] : list)
        steps.push_back({c, p, d});
    return steps;
}

TEST(TableSequence, VisitsInTheProceduresOrder) {
    struct Case {
        const char* what;
        Procedure procedure;
        int positions, cycles;
        bool bidirectional;
        std::vector<Step> expected;
    };
    const std::vector<Case> cases = {
        {"linear, bidirectional", Procedure::Linear, 3, 2, true,
         Steps({{1, 1, 0},
                {1, 2, 0},
                {1, 3, 0},
                {1, 3, 1},
                {1, 2, 1},
                {1, 1, 1},
                {2, 1, 0},
                {2, 2, 0},
                {2, 3, 0},
                {2, 3, 1},
                {2, 2, 1},
                {2, 1, 1}})},
        {"quasi-pilgrim, bidirectional", Procedure::QuasiPilgrim, 3, 2, true,
         Steps({{1, 1, 0},
                {2, 1, 0},
                {1, 2, 0},
                {1, 1, 1},
                {2, 2, 0},
                {2, 1, 1},
                {1, 3, 0},
                {1, 2, 1},
                {2, 3, 0},
                {2, 2, 1},
                {1, 3, 1},
                {2, 3, 1}})},
        {"pendulum, bidirectional", Procedure::Pendulum, 2, 2, true,
         Steps({{1, 1, 0},
                {2, 1, 0},
                {2, 1, 1},
                {1, 1, 1},
                {1, 2, 0},
                {2, 2, 0},
                {2, 2, 1},
                {1, 2, 1}})},
        {"linear, unidirectional", Procedure::Linear, 2, 2, false,
         Steps({{1, 1, 0}, {1, 2, 0}, {2, 1, 0}, {2, 2, 0}})},
        {"quasi-pilgrim, unidirectional", Procedure::QuasiPilgrim, 2, 2, false,
         Steps({{1, 1, 0}, {2, 1, 0}, {1, 2, 0}, {2, 2, 0}})},
        {"pendulum, unidirectional", Procedure::Pendulum, 2, 3, false,
         Steps({{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 0}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sequence(c.procedure, c.positions, c.cycles, c.bidirectional), c.expected)
            << c.what;
}

TEST(TableSequence, EveryPlanVisitsEachCellExactlyOnce) {
    for (const auto procedure : {Procedure::Linear, Procedure::QuasiPilgrim, Procedure::Pendulum})
        for (const bool bidirectional : {false, true})
            for (int positions = 1; positions <= 6; ++positions)
                for (int cycles = 1; cycles <= 4; ++cycles) {
                    std::set<std::tuple<int, int, int>> seen;
                    for (const Step& s : Sequence(procedure, positions, cycles, bidirectional)) {
                        EXPECT_TRUE(s.cycle >= 1 && s.cycle <= cycles);
                        EXPECT_TRUE(s.position >= 1 && s.position <= positions);
                        EXPECT_TRUE(s.direction == 0 || (bidirectional && s.direction == 1));
                        seen.insert({s.cycle, s.position, s.direction});
                    }
                    EXPECT_EQ(seen.size(), static_cast<std::size_t>(
                                               SequenceLength(positions, cycles, bidirectional)))
                        << int(procedure) << " P=" << positions << " C=" << cycles
                        << (bidirectional ? " bi" : " uni");
                }
    EXPECT_FALSE(MapIndex(Procedure::Linear, 3, 2, true, 0));
    EXPECT_FALSE(MapIndex(Procedure::Pendulum, 3, 2, true, 13));
    EXPECT_FALSE(MapIndex(Procedure::QuasiPilgrim, 0, 2, true, 1));
}

// Two positions (0° and 180°), one cycle there and back: (1,1,+) (1,2,+) (1,2,-) (1,1,-).
// Wait 1 s, move 2 s, dwell 3 s: moves at 1, 6, 11, 16; arrivals at 3, 8, 13, 18; done at 21.
class TablePlayerTest : public ::testing::Test {
protected:
    static TablePlan Plan() {
        TablePlan plan;
        plan.angles = {0.0, 180.0};
        plan.cycles = 1;
        plan.bidirectional = true;
        plan.procedure = Procedure::Linear;
        plan.wait = 1;
        plan.move = 2;
        plan.dwell = 3;
        return plan;
    }
    static DeviationModel Model() {
        DeviationModel m;
        m.harmonic1 = 10.0; // sin 0° = sin 180° = 0: leaves these positions alone
        m.harmonic2 = 0.0;
        m.reversal = 2.0;
        m.faceErrors = {0.5, -0.5};
        m.settleAmplitude = 4.0;
        m.settleTime = 1.0;
        m.wobble = 3.0;
        return m;
    }
};

// A polygon turned by K faces shows face K + 1 at the first position, and the first face again
// one turn later.
TEST(FaceErrors, FollowThePolygonTurnedOnTheTable) {
    DeviationModel m;
    m.faceErrors = {1.0, 2.0, 3.0, 4.0};
    m.faceShift = 3;
    const double expected[] = {4.0, 1.0, 2.0, 3.0, 4.0};
    for (int position = 1; position <= 5; ++position)
        EXPECT_EQ(SystematicDeviation(m, 0.0, position, 0), expected[position - 1]) << position;
}

TEST_F(TablePlayerTest, BlocksTheBeamWhileMovingAndSettlesAfterwards) {
    TablePlayer table(Plan(), Model(), 1);
    table.Start(0.0);
    const double e1 = 4.0 * std::exp(-1.0); // transient one time constant after arrival
    struct Check {
        double time;
        bool moving;
        double x;
    };
    const std::vector<Check> checks = {
        {0.5, false, 1.0 + 0.5},                        // parked at position 1, settled
        {1.5, true, 1.0 + 0.5},                         // first move
        {3.0, false, 1.0 + 0.5 + 4.0},                  // just arrived (+): full transient upwards
        {4.0, false, 1.0 + 0.5 + e1},   {7.0, true, 0}, // second move
        {9.0, false, 1.0 - 0.5 + e1},                   // position 2, +
        {14.0, false, -1.0 - 0.5 - e1}, // position 2, -: reversal and transient downwards
        {19.0, false, -1.0 + 0.5 - e1}, // position 1, -
        {40.0, false, -1.0 + 0.5},      // done, holding the last position
    };
    for (const Check& c : checks) {
        table.Update(c.time);
        EXPECT_EQ(table.Moving(), c.moving) << "t=" << c.time;
        if (!c.moving) {
            EXPECT_NEAR(table.DeviationX(c.time), c.x, 1e-6) << "t=" << c.time;
        }
    }
    EXPECT_TRUE(table.Finished());
    EXPECT_NEAR(table.DeviationY(), 0.0, 1e-9); // wobble × sin 0°
}

TEST_F(TablePlayerTest, CatchesUpAndReportsEveryPhase) {
    TablePlayer table(Plan(), Model(), 1);
    table.Start(0.0);
    const auto lines = table.Update(100.0);
    ASSERT_EQ(lines.size(), 9u); // four moves, four arrivals, done
    EXPECT_EQ(lines[0].rfind("moving to position 1 (0.0000 deg), cycle 1, + (step 1 of 4)", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[4].rfind("moving to position 2 (180.0000 deg), cycle 1, - (step 3 of 4)", 0),
              0u)
        << lines[4];
    EXPECT_EQ(lines[8].rfind("done after 4 steps", 0), 0u) << lines[8];
    EXPECT_TRUE(table.Finished());
}

// A program that begins by dwelling: the table stands at position 1 when it starts, so its
// first move goes to the second step, and there is one move fewer.
TEST_F(TablePlayerTest, AProgramThatBeginsByDwellingMovesFirstToTheSecondStep) {
    TablePlan plan = Plan();
    plan.approachMove = false;
    TablePlayer table(plan, Model(), 1);
    table.Start(0.0);
    const auto lines = table.Update(100.0);
    ASSERT_EQ(lines.size(), 8u); // a dwell, three moves, three arrivals, done
    EXPECT_EQ(lines[0].rfind("at position 1, dwell 3 s", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("moving to position 2 (180.0000 deg), cycle 1, + (step 2 of 4)", 0),
              0u)
        << lines[1];
    EXPECT_TRUE(table.Finished());

    TablePlayer timed(plan, Model(), 1);
    timed.Start(0.0);
    timed.Update(1.5); // dwelling since 1 s, settled: no transient of an arrival
    EXPECT_FALSE(timed.Moving());
    EXPECT_NEAR(timed.DeviationX(1.5), 1.0 + 0.5, 1e-9);
    timed.Update(4.5); // the first move, from 4 s on
    EXPECT_TRUE(timed.Moving());
}

TEST(TableDeviation, ScatterVariesFromVisitToVisit) {
    TablePlan plan;
    plan.angles = {0.0};
    plan.cycles = 50;
    plan.bidirectional = false;
    plan.wait = 0;
    plan.move = 1;
    plan.dwell = 1;
    DeviationModel model;
    model.scatter = 1.0;
    TablePlayer table(plan, model, 3);
    table.Start(0.0);
    std::set<double> values;
    for (int visit = 0; visit < 50; ++visit) {
        table.Update(visit * 2.0 + 1.5); // halfway through each dwell
        values.insert(table.DeviationX(visit * 2.0 + 1.5));
    }
    EXPECT_EQ(values.size(), 50u);
    const double spread = *values.rbegin() - *values.begin();
    EXPECT_GT(spread, 1.0);
    EXPECT_LT(spread, 10.0);
}

} // namespace
