#include "support/channelfixture.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

using Count = t_kivscandaten::CountKind;
using Value = t_kivvorlage::ValueIndex;
using Step = std::tuple<int, int, char>; // cycle, position, direction

std::vector<Step> sequence(int positions, int cycles, bool bidirectional, int procedure) {
    t_kivscandaten channel;
    const t_kivvorlage t =
        ChannelTemplate(positions, cycles).Unidirectional(!bidirectional).Procedure(procedure);
    channel.Configure(&t, 0);
    std::vector<Step> steps;
    for (int n = 1; n <= channel.Count(t_kivscandaten::CountKind::Readings); ++n) {
        const auto place = channel.MapIndex(n);
        if (!place) {
            ADD_FAILURE() << "no place for reading " << n;
            break;
        }
        steps.emplace_back(place->cycle, place->position, place->direction == 0 ? '+' : '-');
    }
    return steps;
}

TEST(MapIndex, TheThreeProcedures) {
    EXPECT_EQ(sequence(3, 2, true, t_kivvorlage::Linear), (std::vector<Step>{{1, 1, '+'},
                                                                             {1, 2, '+'},
                                                                             {1, 3, '+'},
                                                                             {1, 3, '-'},
                                                                             {1, 2, '-'},
                                                                             {1, 1, '-'},
                                                                             {2, 1, '+'},
                                                                             {2, 2, '+'},
                                                                             {2, 3, '+'},
                                                                             {2, 3, '-'},
                                                                             {2, 2, '-'},
                                                                             {2, 1, '-'}}));
    EXPECT_EQ(sequence(3, 2, true, t_kivvorlage::QuasiPilgrim), (std::vector<Step>{{1, 1, '+'},
                                                                                   {2, 1, '+'},
                                                                                   {1, 2, '+'},
                                                                                   {1, 1, '-'},
                                                                                   {2, 2, '+'},
                                                                                   {2, 1, '-'},
                                                                                   {1, 3, '+'},
                                                                                   {1, 2, '-'},
                                                                                   {2, 3, '+'},
                                                                                   {2, 2, '-'},
                                                                                   {1, 3, '-'},
                                                                                   {2, 3, '-'}}));
    EXPECT_EQ(sequence(2, 2, true, t_kivvorlage::Pendulum), (std::vector<Step>{{1, 1, '+'},
                                                                               {2, 1, '+'},
                                                                               {2, 1, '-'},
                                                                               {1, 1, '-'},
                                                                               {1, 2, '+'},
                                                                               {2, 2, '+'},
                                                                               {2, 2, '-'},
                                                                               {1, 2, '-'}}));
    EXPECT_EQ(sequence(2, 3, false, t_kivvorlage::QuasiPilgrim),
              (std::vector<Step>{
                  {1, 1, '+'}, {2, 1, '+'}, {3, 1, '+'}, {1, 2, '+'}, {2, 2, '+'}, {3, 2, '+'}}));
}

// Every reading of every procedure lands in its own cell, and every cell gets one.
TEST(MapIndex, VisitsEveryCellExactlyOnce) {
    for (int procedure = t_kivvorlage::Linear; procedure <= t_kivvorlage::Pendulum; ++procedure)
        for (bool bidirectional : {false, true})
            for (int positions = 2; positions <= 12; ++positions)
                for (int cycles = 1; cycles <= 5; ++cycles) {
                    const auto steps = sequence(positions, cycles, bidirectional, procedure);
                    const std::set<Step> distinct(steps.begin(), steps.end());
                    const size_t expected =
                        static_cast<size_t>(positions * cycles * (bidirectional ? 2 : 1));
                    ASSERT_EQ(steps.size(), expected);
                    ASSERT_EQ(distinct.size(), expected)
                        << procedure << " " << bidirectional << " " << positions << "x" << cycles;
                    for (const auto& [c, p, d] : distinct) {
                        ASSERT_TRUE(c >= 1 && c <= cycles && p >= 1 && p <= positions);
                        ASSERT_TRUE(bidirectional || d == '+');
                    }
                }
}

TEST(Channel, SizesCountsAndColumns) {
    t_kivscandaten channel;
    const t_kivvorlage t = ChannelTemplate(5, 3);
    channel.Configure(&t, 0);
    EXPECT_TRUE(channel.active);
    EXPECT_EQ(channel.Raw().Columns(), 10);
    EXPECT_EQ(channel.Raw().Rows(), 5);
    EXPECT_EQ(channel.Count(Count::Cycles), 3);
    EXPECT_EQ(channel.Count(Count::Readings), 30);
    EXPECT_EQ(channel.Count(Count::ReadingsPerPosition), 6);
    EXPECT_EQ(channel.NominalPosition(-1), 40.0);
    EXPECT_EQ(channel.NominalPosition(6), -1.0);
    EXPECT_EQ(channel.CycleColumn(4, 0), nullptr);
    EXPECT_EQ(channel.CycleColumn(1, 2), nullptr);
    EXPECT_EQ(channel.ResultColumn(t_kivscandaten::FirstResult - 1), nullptr);
    EXPECT_EQ(channel.ResultColumn(t_kivscandaten::LastResult), channel.Results().ColumnValues(32));

    MeasuredValue* run = channel.CycleColumn(2, 1);
    for (int p = 0; p < 5; ++p)
        run[p].Store(p * p);
    EXPECT_EQ(channel.DifferenceValue(2, 1, 1), 0.0 - 16.0); // against the last position
    EXPECT_EQ(channel.DifferenceValue(2, 4, 1), 9.0 - 4.0);
    EXPECT_EQ(channel.DifferenceValue(2, 6, 1), 0.0);

    t_kivscandaten unidirectional;
    const t_kivvorlage u = ChannelTemplate(5, 3).Unidirectional();
    unidirectional.Configure(&u, 0);
    EXPECT_EQ(unidirectional.Count(Count::Readings), 15);

    t_kivscandaten y;
    y.Configure(&t, 1); // the template logs X only
    EXPECT_FALSE(y.active);
    EXPECT_EQ(y.Raw().Columns(), 4);
    EXPECT_FALSE(y.MapIndex(1).has_value());
}

TEST(Channel, TemplateRebuiltFromTheNominalPositions) {
    const struct {
        int kind;
        double start, step;
        int positions;
        int expectedKind;
    } cases[] = {
        {t_kivvorlage::FullCircle, 0, 0, 7, t_kivvorlage::FullCircle},
        {t_kivvorlage::PitchCircle, 5, 10, 10, t_kivvorlage::PitchCircle},
    };
    for (const auto& c : cases) {
        t_kivvorlage source =
            ChannelTemplate(c.positions, 2).Unidirectional().Procedure(t_kivvorlage::QuasiPilgrim);
        source.SetValue(Value::Kind, c.kind);
        source.Recalculate(); // the kind alone does not recalculate
        if (c.kind == t_kivvorlage::PitchCircle) {
            source.SetValue(Value::FirstPosition, c.start);
            source.SetValue(Value::Step, c.step);
        }
        t_kivscandaten channel;
        channel.Configure(&source, 0);
        t_kivvorlage rebuilt;
        channel.WriteToTemplate(rebuilt, 0);
        EXPECT_EQ(rebuilt.GetInt(Value::Kind), c.expectedKind);
        EXPECT_EQ(rebuilt.GetInt(Value::Positions), c.positions);
        EXPECT_EQ(rebuilt.GetInt(Value::Cycles), 2);
        EXPECT_EQ(rebuilt.GetInt(Value::Procedure), t_kivvorlage::QuasiPilgrim);
        EXPECT_TRUE(rebuilt.HasFlag(t_kivvorlage::Unidirectional));
        for (int q = 0; q < c.positions; ++q)
            EXPECT_EQ(rebuilt.PointValue(q, t_kivvorlage::PointKind::Position),
                      source.PointValue(q, t_kivvorlage::PointKind::Position));
    }
}

} // namespace
