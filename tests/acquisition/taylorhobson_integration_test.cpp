// The TH-DA 400 sensor against the simulated instrument on a pseudo-terminal, through the
// real serial port and event loop.
#include "acquisition/taylorhobson.h"
#include "platform/qt/qtservices.h"
#include "support/elcomat_devsim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using StateCode = t_messsensor::StateCode;

constexpr int kCom = 8;

class TaylorHobsonOnDevsim : public ::testing::Test {
protected:
    void SetUp() override { platform::install(&services); }
    void TearDown() override {
        sensor.reset();
        platform::SetComPortResolver(nullptr);
        platform::install(nullptr);
    }
    // Dispatches events until `done` holds; false when it does not within `ms` (a guard
    // against hanging, not a timing requirement).
    bool DispatchUntil(const std::function<bool()>& done, int ms = 8000) {
        const std::uint32_t start = platform::nowMs();
        while (!done()) {
            if (platform::elapsedMs(start, platform::nowMs()) > static_cast<std::uint32_t>(ms))
                return false;
            platform::waitDispatching(10);
        }
        return true;
    }
    void OpenOn(ElcomatDevsim& sim) {
        const std::string path = sim.Path();
        platform::SetComPortResolver([path](int n) { return n == kCom ? path : std::string(); });
        sensor = std::make_unique<t_wek_taylorhobson>(t_ms_taylorhobson::DA400, 1, false);
        sensor->OnData = [this](t_messsensor&, int, bool) { ++readings; };
        sensor->OnStatus = [this](t_messsensor&, int code) { statuses.push_back(code); };
        ASSERT_EQ(sensor->Open(kCom), 0) << "port error " << sensor->lastPortError;
    }
    bool Reads(double x, double y) {
        return DispatchUntil([&] {
            const t_sensordaten& cx = *sensor->Channel(1);
            const t_sensordaten& cy = *sensor->Channel(2);
            return cx.Count() > 0 && std::fabs(cx.Mean() - x) < 1e-6 && cy.Count() > 0 &&
                   std::fabs(cy.Mean() - y) < 1e-6;
        });
    }

    platform::qt::QtServices services;
    std::unique_ptr<t_wek_taylorhobson> sensor;
    int readings = 0;
    std::vector<int> statuses;
};

TEST_F(TaylorHobsonOnDevsim, ReadsTimesOutAndRecovers) {
    ElcomatDevsim sim(KIV_DEVSIM, {"da400", "--x", "5", "--y", "-2", "--noise", "0"});
    ASSERT_FALSE(sim.Path().empty());
    OpenOn(sim);
    ASSERT_TRUE(Reads(5.0, -2.0));
    EXPECT_TRUE(sensor->GetState(StateCode::Running));
    EXPECT_TRUE(sensor->GetState(StateCode::HasReadings));

    sim.Send("x 12.5");
    EXPECT_TRUE(Reads(12.5, -2.0));

    // The instrument falls silent: the sensor notices and clears its channels.
    sim.Send("stop");
    ASSERT_TRUE(DispatchUntil([&] { return !statuses.empty(); }));
    EXPECT_EQ(statuses, std::vector<int>{t_messsensor::ReadingsLost});
    EXPECT_FALSE(sensor->GetState(StateCode::HasValues));

    sim.Send("y 3");
    sim.Send("start");
    EXPECT_TRUE(Reads(12.5, 3.0));
}

TEST_F(TaylorHobsonOnDevsim, MilliradianDisplayAndOverRange) {
    ElcomatDevsim sim(KIV_DEVSIM, {"da400", "--unit", "mrad", "--x", "206.26480624709635", "--y",
                                   "-2", "--noise", "0"});
    ASSERT_FALSE(sim.Path().empty());
    OpenOn(sim);
    // 1 mrad on the display; the channels keep seconds of arc with three decimals.
    ASSERT_TRUE(DispatchUntil([&] {
        return sensor->Channel(1)->Count() > 0 &&
               std::fabs(sensor->Channel(1)->Mean() - 206.265) < 2e-3;
    }));

    sim.Send("over x");
    EXPECT_TRUE(DispatchUntil([&] { return sensor->Channel(1)->Invalid(); }));
    sim.Send("over off");
    EXPECT_TRUE(DispatchUntil([&] { return sensor->Channel(1)->Count() > 0; }));
}

} // namespace
