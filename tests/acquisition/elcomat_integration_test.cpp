#include "acquisition/elcomat.h"
#include "platform/qt/qtservices.h"
#include "support/elcomat_devsim.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr int kCom = 7;

class ElcomatOnDevsim : public ::testing::Test {
protected:
    void SetUp() override { platform::install(&services); }
    void TearDown() override {
        platform::SetComPortResolver(nullptr);
        platform::install(nullptr);
    }
    // Dispatches events until `done` holds; false after `ms`.
    bool DispatchUntil(const std::function<bool()>& done, int ms = 5000) {
        const std::uint32_t start = platform::nowMs();
        while (!done()) {
            if (platform::elapsedMs(start, platform::nowMs()) > static_cast<std::uint32_t>(ms))
                return false;
            platform::waitDispatching(10);
        }
        return true;
    }
    std::unique_ptr<t_elcomat> OpenOn(ElcomatDevsim& sim, int model) {
        const std::string path = sim.Path();
        platform::SetComPortResolver([path](int n) { return n == kCom ? path : std::string(); });
        auto sensor = std::make_unique<t_elcomat>(model, false);
        sensor->OnStatus = [this](t_messsensor&, int code) { statuses.push_back(code); };
        EXPECT_EQ(sensor->Open(kCom, 0), 0) << sensor->Port().errorText;
        return sensor;
    }
    bool Reads(t_elcomat& sensor, double x, double y) {
        return DispatchUntil([&] {
            return sensor.Channel(1)->Count() > 0 &&
                   std::fabs(sensor.Channel(1)->Mean() - x) < 1e-6 &&
                   sensor.Channel(2)->Count() > 0 &&
                   std::fabs(sensor.Channel(2)->Mean() - y) < 1e-6;
        });
    }

    platform::qt::QtServices services;
    std::vector<int> statuses;
};

TEST_F(ElcomatOnDevsim, TextModelReadsTimesOutAndRecovers) {
    ElcomatDevsim sim(KIV_DEVSIM, {"elcomat", "--model", "10", "--x", "12.5", "--y", "-3.25"});
    ASSERT_FALSE(sim.Path().empty());
    auto sensor = OpenOn(sim, 10);
    ASSERT_TRUE(Reads(*sensor, 12.5, -3.25));
    EXPECT_TRUE(sensor->DataFlowing());

    sim.Send("x 7");
    EXPECT_TRUE(Reads(*sensor, 7.0, -3.25));

    sim.Send("stop");
    ASSERT_TRUE(DispatchUntil([&] { return !statuses.empty(); }));
    EXPECT_EQ(statuses.front(), t_messsensor::ReadingsLost);
    EXPECT_FALSE(sensor->Channel(1)->GetState(t_sensordaten::HasReading));
    EXPECT_FALSE(sensor->DataFlowing());

    sim.Send("start");
    EXPECT_TRUE(Reads(*sensor, 7.0, -3.25));
    EXPECT_EQ(statuses.size(), 1u);
}

TEST_F(ElcomatOnDevsim, ByteModelReadsAndCommandsWork) {
    ElcomatDevsim sim(KIV_DEVSIM, {"elcomat", "--model", "7", "--x", "100", "--y", "-100"});
    ASSERT_FALSE(sim.Path().empty());
    auto sensor = OpenOn(sim, 7);
    ASSERT_TRUE(Reads(*sensor, 100.0, -100.0));
    sim.Send("over x");
    EXPECT_TRUE(DispatchUntil([&] { return sensor->Channel(1)->Invalid(); }));
    sim.Send("over off");
    EXPECT_TRUE(DispatchUntil([&] { return !sensor->Channel(1)->Invalid(); }));
}

TEST_F(ElcomatOnDevsim, TextModelToggleStopsAndStartsTheOutput) {
    ElcomatDevsim sim(KIV_DEVSIM, {"elcomat", "--model", "10", "--x", "1", "--y", "2"});
    auto sensor = OpenOn(sim, 10);
    ASSERT_TRUE(Reads(*sensor, 1.0, 2.0));
    EXPECT_TRUE(sensor->ToggleTransfer()); // "s": the instrument falls silent
    ASSERT_TRUE(DispatchUntil([&] { return !statuses.empty(); }));
    EXPECT_TRUE(sensor->ToggleTransfer()); // "A": it talks again
    EXPECT_TRUE(Reads(*sensor, 1.0, 2.0));
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
