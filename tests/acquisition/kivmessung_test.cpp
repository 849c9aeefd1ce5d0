#include "acquisition/kivmessung.h"

#include "acquisition/elcomat.h"
#include "acquisition/messsensor.h"
#include "acquisition/sensordaten.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/shellcommand.h"
#include "data/kivdaten.h"
#include "platform/fake/fakeservices.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"
#include "support/templatebuilder.h"
#include "support/testfolder.h"
#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using QueryCode = t_kiv_messung::QueryCode;
using ChannelKind = t_kiv_messung::ChannelKind;
using FinishCode = t_kiv_messung::FinishCode;
using AutoMode = t_kiv_messung::AutoMode;

constexpr int kSurfaces = 12;
double xError(int surface) {
    return 0.5 * surface + 0.25;
}
double yError(int surface) {
    return -2.0 * surface - 1.0;
}

class ShellLog : public ShellCommandReceiver {
public:
    int ShellCommand(const void*, int command, int argument, std::string*) override {
        if (command != scLogLine) commands.emplace_back(command, argument);
        return 0;
    }
    std::vector<std::pair<int, int>> commands;
};

class StatusView : public t_kivmessung_view {
public:
    void Refresh(int code, int) override { refreshes.push_back(code); }
    void Reset() override {}
    bool IsVisible() const override { return true; }
    std::vector<int> refreshes;
};

struct Place {
    int cycle, direction, position;
    bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Place& p) {
    return os << "(" << p.cycle << "," << (p.direction ? "b" : "f") << "," << p.position << ")";
}

// Manual input on X and Y, a 12-surface polygon, readings typed in the status window.
class Measurement : public ::testing::Test {
protected:
    Measurement() {
        platform::install(&fake);
        fake.fakeClock().set(100000);
        RegisterShellReceiver(&shell);
        ResetSensorTables();
        settings.SetFlag(GlobalFlag::StableRequired, true);
        settings.SetChannelCode(1, kManualInputCode);
        settings.SetChannelCode(2, kManualInputCode);
        settings.minimumInterval.Set(t_doubleparam::SetKind::Value, 0.8);
        auto polygon = std::make_unique<t_kivpolygon>();
        polygon->SetValue(t_kivpolygon::ValueIndex::Surfaces, kSurfaces);
        polygon->name = "P12";
        for (int s = 0; s < kSurfaces; ++s)
            polygon->SetError(s, xError(s), yError(s));
        polygons.InsertItem(std::move(polygon), -1);
        process =
            std::make_unique<t_kiv_messung>(settings, StoreKind::IniFile, folder.File("kiv.INI"));
        process->AssignChannels();
        process->AttachView(&view);
    }
    ~Measurement() override {
        process.reset();
        RegisterShellReceiver(nullptr);
        platform::install(nullptr);
    }

    // A pitch-circle template over the polygon, logging X and Y in both directions.
    TemplateBuilder overPolygon(int positions, int cycles) {
        return TemplateBuilder::PitchCircle(positions, cycles)
            .LogX()
            .LogY()
            .PolygonCorrection("P12", polygons);
    }

    void start(const t_kivvorlage& t) {
        record.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &t);
        ASSERT_TRUE(process->Prepare(&record));
    }

    // Types both readings and takes them once the minimum interval has passed.
    int take(double x, double y) {
        fake.advance(1000);
        process->EnterValue(1, x);
        process->EnterValue(2, y);
        return process->Capture(t_kiv_messung::ByKey);
    }

    Place here() const { return {process->Cycle(), process->Direction(), process->Position()}; }

    const MeasuredValue& cell(int channel, const Place& p) {
        return record.Channel(channel)->CycleColumn(p.cycle, p.direction)[p.position - 1];
    }

    bool sent(int command, int argument) const {
        for (const auto& c : shell.commands)
            if (c == std::make_pair(command, argument)) return true;
        return false;
    }

    platform::fake::FakeServices fake;
    ShellLog shell;
    StatusView view;
    TestFolder folder;
    t_elcglobalobject settings{folder.Path()};
    t_kivpolygonliste polygons{""};
    t_kivdaten record;
    std::unique_ptr<t_kiv_messung> process;
};

TEST_F(Measurement, ConstructionFillsTheSensorSlots) {
    ASSERT_NE(process->Elcomat(), nullptr);
    EXPECT_EQ(process->Sensor(t_kiv_messung::kElcomatSlot),
              static_cast<t_messsensor*>(process->Elcomat()));
    for (int slot :
         {t_kiv_messung::kDa400Slot, t_kiv_messung::kManualSlot, t_kiv_messung::kClipboardSlot})
        EXPECT_NE(process->Sensor(slot), nullptr) << slot;
    for (int slot : {2, 8, 10, 18, 21, 0})
        EXPECT_EQ(process->Sensor(slot), nullptr) << slot;
    EXPECT_TRUE(SensorAvailable(kDa400Sensor));
    EXPECT_TRUE(process->ChannelQuery(1, ChannelKind::Manual) &&
                process->ChannelQuery(2, ChannelKind::Manual));
    EXPECT_FALSE(process->ChannelQuery(1, ChannelKind::Device));
    EXPECT_EQ(process->DataChannel(1), process->Sensor(t_kiv_messung::kManualSlot)->Channel(1));
    EXPECT_EQ(process->DataChannel(2), process->Sensor(t_kiv_messung::kManualSlot)->Channel(2));
}

// Every step of the plan is visited once, in the procedure's order, and the reading typed at
// a step lands in exactly that step's cell.
TEST_F(Measurement, StepPlansVisitEveryCellOnce) {
    using P = Place;
    struct Case {
        const char* what;
        int procedure, positions, cycles;
        bool forward;
        std::vector<Place> plan;
    };
    const std::vector<P> linear{{1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 1, 3}, {1, 1, 2}, {1, 1, 1},
                                {2, 0, 1}, {2, 0, 2}, {2, 0, 3}, {2, 1, 3}, {2, 1, 2}, {2, 1, 1}};
    const std::vector<P> pilgrim{{1, 0, 1}, {2, 0, 1}, {1, 0, 2}, {1, 1, 1}, {2, 0, 2}, {2, 1, 1},
                                 {1, 0, 3}, {1, 1, 2}, {2, 0, 3}, {2, 1, 2}, {1, 1, 3}, {2, 1, 3}};
    const std::vector<P> pendulum{{1, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1},
                                  {1, 0, 2}, {2, 0, 2}, {2, 1, 2}, {1, 1, 2}};
    const Case cases[] = {
        {"linear", 0, 3, 2, true, linear},
        {"quasi-pilgrim", 1, 3, 2, true, pilgrim},
        {"pendulum", 2, 2, 2, true, pendulum},
        {"linear backward", 0, 3, 2, false, {linear.rbegin(), linear.rend()}},
        {"pendulum backward", 2, 2, 2, false, {pendulum.rbegin(), pendulum.rend()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.measuringDirection[0] = c.forward ? 1 : 0;
        shell.commands.clear();
        start(overPolygon(c.positions, c.cycles).Procedure(c.procedure));
        EXPECT_TRUE(sent(scDisableCommands, 0));
        ASSERT_EQ(process->TotalSteps(), static_cast<int>(c.plan.size()));
        for (size_t k = 0; k < c.plan.size(); ++k) {
            EXPECT_EQ(process->Step(),
                      c.forward ? static_cast<int>(k) + 1 : static_cast<int>(c.plan.size() - k));
            ASSERT_EQ(here(), c.plan[k]) << "reading " << k + 1;
            EXPECT_FALSE(process->Query(QueryCode::Complete));
            ASSERT_EQ(take(100.0 + static_cast<double>(k), 0.0), t_kiv_messung::Taken);
        }
        EXPECT_EQ(process->GetState(), t_kiv_messung::Complete);
        EXPECT_TRUE(process->CompletionPending());
        for (size_t k = 0; k < c.plan.size(); ++k) {
            const MeasuredValue& v = cell(0, c.plan[k]);
            EXPECT_TRUE(v.flags & MeasuredValue::ValidBit) << c.plan[k];
            // Position p meets surface p − 1 (first surface 1, ascending): reading + correction.
            EXPECT_DOUBLE_EQ(v.value,
                             100.0 + static_cast<double>(k) + xError(c.plan[k].position - 1))
                << c.plan[k];
        }
        // Complete: F5 takes nothing more, F8 (or space) ends the measuring phase.
        bool handled = false;
        process->HandleKey(t_kiv_messung::KeyF5, handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(process->GetState(), t_kiv_messung::Complete);
        EXPECT_FALSE(sent(scMeasurementEnded, FinishCode::Completed));
        process->HandleKey(t_kiv_messung::KeySpace, handled);
        EXPECT_TRUE(sent(scMeasurementEnded, FinishCode::Completed));
        EXPECT_EQ(process->GetState(), t_kiv_messung::Prepared);
        EXPECT_FALSE(process->Prepare(&record)) << "a finished measurement is still active";
        process->End(FinishCode::Completed);
        EXPECT_TRUE(sent(scEnableCommands, 0));
        EXPECT_EQ(process->GetState(), t_kiv_messung::Idle);
        EXPECT_EQ(process->Record(), nullptr);
    }
}

// The stored cell is the reading corrected by the calibration of the surface the position
// meets: ascending surface order adds the correction, descending subtracts it.
TEST_F(Measurement, ReadingsAreCorrectedByThePolygonSurface) {
    struct Case {
        int order, first;
    };
    for (const Case c : {Case{0, 1}, Case{0, 11}, Case{1, 1}, Case{1, 3}}) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " first " << c.first);
        t_kivdaten fresh;
        t_kivvorlage t = overPolygon(5, 1).SurfaceOrder(c.order, c.first);
        fresh.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &t);
        ASSERT_TRUE(process->Prepare(&fresh));
        for (int k = 1; k <= 10; ++k) {
            const Place p = here();
            ASSERT_EQ(take(10.0 * k, -3.0 * k), t_kiv_messung::Taken);
            const int i = p.position - 1;
            const int surface = c.order == 0
                                    ? (c.first - 1 + i) % kSurfaces
                                    : ((c.first - 1 - i) % kSurfaces + kSurfaces) % kSurfaces;
            const double sign = c.order == 0 ? 1.0 : -1.0;
            const MeasuredValue* x = fresh.Channel(0)->CycleColumn(p.cycle, p.direction);
            const MeasuredValue* y = fresh.Channel(1)->CycleColumn(p.cycle, p.direction);
            EXPECT_DOUBLE_EQ(x[i].value, 10.0 * k + sign * xError(surface)) << p;
            EXPECT_DOUBLE_EQ(y[i].value, -3.0 * k + sign * yError(surface)) << p;
        }
        process->Finish(FinishCode::Completed);
        process->End(FinishCode::Completed);
    }
}

// After every reading the record's results already include it.
TEST_F(Measurement, TheRecordIsEvaluatedAfterEachReading) {
    start(overPolygon(3, 1).Unidirectional());
    for (int position = 1; position <= 3; ++position) {
        EXPECT_FALSE(
            record.Channel(0)->ResultColumn(t_kivscandaten::MeanPositive)[position - 1].flags &
            MeasuredValue::ValidBit);
        ASSERT_EQ(take(7.0 * position, 1.0), t_kiv_messung::Taken);
        const MeasuredValue& mean =
            record.Channel(0)->ResultColumn(t_kivscandaten::MeanPositive)[position - 1];
        EXPECT_TRUE(mean.flags & MeasuredValue::ValidBit) << position;
        EXPECT_DOUBLE_EQ(mean.value, cell(0, {1, 0, position}).value) << position;
    }
}

// A refused reading stores nothing, keeps the step and says why.
TEST_F(Measurement, RefusedReadingsStoreNothing) {
    start(overPolygon(3, 1).Unidirectional());
    const Place first = here();

    // Y never typed: no value.
    fake.advance(1000);
    process->EnterValue(1, 5.0);
    EXPECT_EQ(process->Capture(t_kiv_messung::ByKey), t_kiv_messung::NoValue);
    EXPECT_FALSE(cell(0, first).flags & MeasuredValue::ValidBit);
    EXPECT_EQ(process->Step(), 1);
    // Through F5 the operator is told and the process is not left paused.
    bool handled = false;
    process->HandleKey(t_kiv_messung::KeyF5, handled);
    ASSERT_FALSE(fake.shownBoxes().empty());
    EXPECT_EQ(fake.shownBoxes().back().text, LoadText(t_kiv_messung::kMissingValueMessage));
    EXPECT_FALSE(process->Paused());
    EXPECT_EQ(process->Step(), 1);

    // Two readings within the minimum interval: the second is refused.
    ASSERT_EQ(take(1.0, 2.0), t_kiv_messung::Taken);
    process->EnterValue(1, 3.0);
    EXPECT_EQ(process->Capture(t_kiv_messung::ByKey), t_kiv_messung::NotNow);
    EXPECT_EQ(process->Step(), 2);
    EXPECT_FALSE(cell(0, here()).flags & MeasuredValue::ValidBit);
    fake.advance(799);
    EXPECT_EQ(process->Capture(t_kiv_messung::ByKey), t_kiv_messung::NotNow);
    fake.advance(1);
    EXPECT_EQ(process->Capture(t_kiv_messung::ByKey), t_kiv_messung::Taken);
}

// Outside a running measurement there is no cell: a reading is refused, not written anywhere.
TEST_F(Measurement, NoReadingWithoutARunningMeasurement) {
    process->EnterValue(1, 1.0);
    process->EnterValue(2, 1.0);
    EXPECT_EQ(process->Capture(t_kiv_messung::ByKey), t_kiv_messung::NotNow);
    EXPECT_FALSE(process->Prepare(nullptr));
    t_kivdaten empty;
    EXPECT_FALSE(process->Prepare(&empty)) << "a record without a logged channel has no steps";
    EXPECT_EQ(process->GetState(), t_kiv_messung::Idle);
    EXPECT_TRUE(shell.commands.empty());
}

// PgUp after the last step lets the operator take it again; the value is overwritten in its
// own cell, and earlier cells keep theirs.
TEST_F(Measurement, StepKeysRetakeAReading) {
    start(overPolygon(2, 1).Unidirectional());
    ASSERT_EQ(take(1.0, 0.0), t_kiv_messung::Taken);
    ASSERT_EQ(take(2.0, 0.0), t_kiv_messung::Taken);
    ASSERT_TRUE(process->CompletionPending());
    bool handled = false;
    process->HandleKey(t_kiv_messung::KeyPgUp, handled);
    EXPECT_FALSE(process->CompletionPending());
    EXPECT_EQ(process->Step(), 2);
    ASSERT_EQ(take(20.0, 0.0), t_kiv_messung::Taken);
    EXPECT_DOUBLE_EQ(cell(0, {1, 0, 2}).value, 20.0 + xError(1));
    EXPECT_DOUBLE_EQ(cell(0, {1, 0, 1}).value, 1.0 + xError(0));
    process->HandleKey(t_kiv_messung::KeyPgUp, handled);
    process->HandleKey(t_kiv_messung::KeyPgUp, handled);
    EXPECT_EQ(process->Step(), 1);
    process->HandleKey(t_kiv_messung::KeyPgUp, handled);
    EXPECT_EQ(process->Step(), 1) << "no step before the first";
    process->HandleKey(t_kiv_messung::KeyPgDn, handled);
    EXPECT_EQ(process->Step(), 2);
}

// ESC asks; Yes finishes with code 1, No goes on.
TEST_F(Measurement, EscapeAsksBeforeCancelling) {
    start(overPolygon(2, 1).Unidirectional());
    bool handled = false;
    fake.queueAnswer(mrNo);
    process->HandleKey(t_kiv_messung::KeyEsc, handled);
    EXPECT_TRUE(process->Query(QueryCode::Running));
    EXPECT_FALSE(process->Paused());
    fake.queueAnswer(mrYes);
    process->HandleKey(t_kiv_messung::KeyEsc, handled);
    EXPECT_TRUE(sent(scMeasurementEnded, FinishCode::Cancelled));
    EXPECT_FALSE(process->Query(QueryCode::Running));
}

} // namespace

namespace {

// F6: after the first waiting time the first reading is taken by itself, then one after each
// second waiting time, driven by the manual-input sensor's clock.
TEST_F(Measurement, WaitingTimesTakeReadingsByThemselves) {
    settings.waitingTimes[0].Set(t_doubleparam::SetKind::Value, 10);
    settings.waitingTimes[1].Set(t_doubleparam::SetKind::Value, 5);
    start(overPolygon(3, 1).Unidirectional());
    process->EnterValue(1, 4.0);
    process->EnterValue(2, 2.0);
    bool handled = false;
    process->HandleKey(t_kiv_messung::KeyF6, handled);
    fake.advance(9000);
    EXPECT_EQ(process->Step(), 1);
    fake.advance(1400);
    EXPECT_EQ(process->Step(), 2);
    EXPECT_DOUBLE_EQ(cell(0, {1, 0, 1}).value, 4.0 + xError(0));
    fake.advance(4000);
    EXPECT_EQ(process->Step(), 2);
    fake.advance(1400);
    EXPECT_EQ(process->Step(), 3);
    fake.advance(6000);
    EXPECT_TRUE(process->Query(QueryCode::Complete));
    EXPECT_DOUBLE_EQ(cell(1, {1, 0, 3}).value, 2.0 + yError(2));
    // Without the end-by-remote option the automatic mode stops at the end, it does not finish.
    fake.advance(20000);
    EXPECT_EQ(process->AutoState(), AutoMode::Off);
    EXPECT_FALSE(sent(scMeasurementEnded, FinishCode::Completed));
}

TEST_F(Measurement, ElcomatModelIsStoredAndReadBack) {
    const std::string ini = folder.File("kiv.INI");
    using Model = t_elcomatdaten::ModelCode;
    for (int model :
         {Model::ShortRangeTwoAxis, Model::ShortRangeOneAxis, Model::Byte, Model::TextFine}) {
        SCOPED_TRACE(model);
        process->StoreElcomatModel(model);
        EXPECT_EQ(ChooseElcomatModel(StoreKind::IniFile, ini, "Hardware\\Elcomat"), model);
        ASSERT_NE(process->Elcomat(), nullptr);
        EXPECT_EQ(process->Elcomat()->Model().model(), model);
    }
    // The data channels follow the rebuilt instrument.
    settings.SetSensorEntry(1, kElcomatSensor, false, 0);
    settings.SetChannelCode(1, 1);
    settings.SetChannelCode(2, 2);
    process->AssignChannels();
    process->StoreElcomatModel(Model::Text);
    EXPECT_EQ(process->DataChannel(1), process->Elcomat()->Channel(1));
    EXPECT_EQ(process->DataChannel(2), process->Elcomat()->Channel(2));
}

TEST_F(Measurement, SensorInitialisationAssignsTheCodedChannels) {
    struct Case {
        int x, y;
        int xSlot, ySlot; // 0: not assigned
    };
    constexpr int manual = kManualInputCode, clipboard = kClipboardCode;
    constexpr int manualSlot = t_kiv_messung::kManualSlot;
    constexpr int clipboardSlot = t_kiv_messung::kClipboardSlot;
    constexpr int elcomatSlot = t_kiv_messung::kElcomatSlot;
    const Case cases[] = {{manual, clipboard, manualSlot, clipboardSlot},
                          {clipboard, 0, clipboardSlot, 0},
                          {1, 2, elcomatSlot, elcomatSlot},
                          {0, manual, 0, manualSlot}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "/" << c.y);
        settings.SetSensorEntry(1, kElcomatSensor, false, 0);
        settings.SetChannelCode(1, c.x);
        settings.SetChannelCode(2, c.y);
        EXPECT_TRUE(process->InitSensors())
            << "without an active sensor every combination is accepted";
        for (int i = 1; i <= 2; ++i) {
            const int slot = i == 1 ? c.xSlot : c.ySlot;
            const int code = i == 1 ? c.x : c.y;
            t_sensordaten* expected = slot ? process->Sensor(slot)->Channel(code == 2   ? 2
                                                                            : code == 1 ? 1
                                                                                        : i)
                                           : nullptr;
            EXPECT_EQ(process->DataChannel(i), expected) << i;
        }
        EXPECT_EQ(process->Sensor(t_kiv_messung::kClipboardSlot)
                      ->GetState(t_messsensor::StateCode::Enabled),
                  c.x == kClipboardCode || c.y == kClipboardCode);
    }
    // A configured port that cannot be opened is reported and the sensor made inactive.
    settings.SetSensorEntry(1, kElcomatSensor, true, 7);
    settings.SetChannelCode(1, kManualInputCode);
    settings.SetChannelCode(2, kManualInputCode);
    const size_t boxes = fake.shownBoxes().size();
    EXPECT_TRUE(process->InitSensors());
    EXPECT_EQ(fake.shownBoxes().size(), boxes + 1);
    EXPECT_LT(settings.SensorQuery(1, t_elcglobalobject::SensorQueryKind::SignedSensor), 0);
}

} // namespace

// With the flow-control option, F5 hands the step to the flow control: the reading is taken
// by itself once the watched channel has settled, then the next position waits its turn.
TEST_F(Measurement, FlowControlTakesTheReadingOnceSettled) {
    settings.SetFlag2(GlobalFlag2::FlowControlOn, true);
    start(overPolygon(3, 1).Unidirectional());
    ASSERT_EQ(process->Step(), 1);
    process->EnterValue(1, 2.0);
    process->EnterValue(2, 1.0);
    bool handled = false;
    process->HandleKey(t_kiv_messung::KeyF5, handled);
    EXPECT_TRUE(process->Query(QueryCode::FlowControlActive)); // the flow control runs
    const Place first = here();
    fake.advance(2500); // inside the waiting time: nothing yet
    EXPECT_EQ(process->Step(), 1);
    EXPECT_FALSE(cell(0, first).IsValid());
    fake.advance(10000); // settled: taken without a key
    EXPECT_EQ(process->Step(), 2);
    EXPECT_TRUE(cell(0, first).IsValid());
    EXPECT_TRUE(cell(1, first).IsValid());
    EXPECT_FALSE(
        process->Query(QueryCode::FlowControlActive)); // released its value and switched off
    EXPECT_EQ(process->AutoState(), AutoMode::AwaitingInterrupt);
    fake.advance(10000); // no interruption of the beam with manual input: the next waits
    EXPECT_EQ(process->Step(), 2);
}

namespace {

// Data channels X and Y on the TH-DA 400 (a device: zeroing and inversion apply), its readings
// put straight into the channels; the instrument itself stays closed.
class DeviceMeasurement : public Measurement {
protected:
    DeviceMeasurement() {
        settings.SetSensorEntry(1, kDa400Sensor, true, 1);
        settings.SetChannelCode(1, 1);
        settings.SetChannelCode(2, 2);
        process->AssignChannels();
    }

    // Fills both windows with the readings and takes them.
    int read(double x, double y) {
        fake.advance(1000);
        for (int k = 0; k < t_sensordaten::kInitialDepth; ++k) {
            process->DataChannel(1)->Put(false, x);
            process->DataChannel(2)->Put(false, y);
        }
        return process->Capture(t_kiv_messung::ByKey);
    }
};

TEST_F(DeviceMeasurement, ZeroingAndInversionOfDeviceChannels) {
    ASSERT_TRUE(process->ChannelQuery(1, ChannelKind::Device)) << "a device channel";
    struct Case {
        const char* what;
        bool resetAtBegin;
        std::uint8_t inversion;
        int signRule;
        double first, second; // stored X of the readings 5 and then 7, before correction
    } cases[] = {
        {"zeroed to the first reading", true, 0, 2, 0.0, 2.0},
        {"zero offsets reset", false, 0, 2, 5.0, 7.0},
        {"inverted", false, 1, 2, -5.0, -7.0},
        {"inverted by the sign rule", false, 0, 3, -5.0, -7.0},
        {"both inversions cancel", false, 1, 3, 5.0, 7.0},
        {"zeroed and inverted", true, 1, 2, 0.0, -2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.SetFlag(GlobalFlag::ResetAtBegin, c.resetAtBegin);
        settings.channelInversion[0] = c.inversion;
        settings.SetSignRule(1, c.signRule);
        // An offset left from before the measurement never counts.
        process->DataChannel(1)->SetParameter(t_sensordaten::ParameterKind::Offset, 100.0);
        start(overPolygon(2, 1).Unidirectional());
        ASSERT_EQ(read(5.0, 1.0), t_kiv_messung::Taken);
        ASSERT_EQ(read(7.0, 1.0), t_kiv_messung::Taken);
        EXPECT_DOUBLE_EQ(cell(0, {1, 0, 1}).value, c.first + xError(0));
        EXPECT_DOUBLE_EQ(cell(0, {1, 0, 2}).value, c.second + xError(1));
        process->Finish(FinishCode::Completed);
        process->End(FinishCode::Completed);
    }
}

// The zero reference of a device channel: the first use sets the zero point to the current
// mean, the second removes it.
TEST_F(DeviceMeasurement, ToggleZeroSetsAndRemovesTheZeroPoint) {
    t_sensordaten& x = *process->DataChannel(1);
    for (int k = 0; k < 3; ++k)
        x.Put(false, 4.0);
    process->ToggleZero(1);
    EXPECT_DOUBLE_EQ(x.Offset(), 4.0);
    x.Put(false, 6.0);
    EXPECT_DOUBLE_EQ(x.Mean(), 2.0);
    process->ToggleZero(1);
    EXPECT_DOUBLE_EQ(x.Offset(), 0.0);
    process->ToggleZero(3); // no channel Z: nothing happens
}

// A journal that cannot take the reading: the reading is not taken, the cell and the step stay,
// and the operator is told.
TEST_F(Measurement, AReadingTheJournalCannotSecureIsNotTaken) {
    MeasurementJournal journal(folder.File("missing/kiv.JRN"));
    EXPECT_FALSE(journal.Begin({}));
    process->AttachJournal(&journal);
    start(overPolygon(3, 1).Unidirectional());
    EXPECT_EQ(take(1.0, 2.0), t_kiv_messung::Refused);
    EXPECT_EQ(process->Step(), 1);
    EXPECT_FALSE(cell(0, {1, 0, 1}).IsValid());
    EXPECT_FALSE(cell(1, {1, 0, 1}).IsValid());
    ASSERT_FALSE(fake.shownBoxes().empty());
    EXPECT_EQ(fake.shownBoxes().back().text,
              FormatText(t_kiv_messung::kJournalFailedMessage, journal.Path()));
    EXPECT_EQ(fake.shownBoxes().back().number, t_kiv_messung::kJournalFailedMessage);
    process->AttachJournal(nullptr);
}

// What the journal holds after a run is enough to rebuild the record and the step exactly,
// including a retaken step and the zero points of device channels.
TEST_F(DeviceMeasurement, ResumingFromTheJournalRestoresRecordStepAndZeroPoints) {
    settings.SetFlag(GlobalFlag::ResetAtBegin, true);
    MeasurementJournal journal(folder.File("kiv.JRN"));
    ASSERT_TRUE(journal.Begin({}));
    process->AttachJournal(&journal);
    const t_kivvorlage t = overPolygon(3, 1);
    start(t);
    ASSERT_EQ(read(5.0, 1.0), t_kiv_messung::Taken); // zeroed here: offsets 5 and 1
    ASSERT_EQ(read(6.0, 2.0), t_kiv_messung::Taken);
    ASSERT_EQ(read(7.0, 3.0), t_kiv_messung::Taken);
    bool handled = false;
    process->HandleKey(t_kiv_messung::KeyPgUp, handled);
    ASSERT_EQ(read(8.0, 4.0), t_kiv_messung::Taken); // step 3 again
    process->AttachJournal(nullptr);
    journal.Close();

    const auto contents = MeasurementJournal::Read(journal.Path());
    ASSERT_TRUE(contents);
    ASSERT_EQ(contents->readings.size(), 4u);
    EXPECT_EQ(contents->readings.back().step, 3);
    EXPECT_EQ(contents->readings.back().nextStep, 4);

    // A new process on a new record, as after a crash.
    t_kivdaten again;
    again.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &t);
    process->Finish(FinishCode::Cancelled);
    process->End(FinishCode::Cancelled);
    process->DataChannel(1)->SetParameter(t_sensordaten::ParameterKind::Offset, 0.0);
    ASSERT_TRUE(process->Prepare(&again));
    ASSERT_TRUE(process->Resume(contents->readings));
    EXPECT_EQ(process->Step(), 4);
    EXPECT_EQ(process->GetState(), t_kiv_messung::RunningWithValues);
    EXPECT_DOUBLE_EQ(process->DataChannel(1)->Offset(), 5.0);
    EXPECT_DOUBLE_EQ(process->DataChannel(2)->Offset(), 1.0);
    for (int p = 1; p <= 3; ++p)
        for (int c = 0; c < 2; ++c) {
            const MeasuredValue& was = record.Channel(c)->CycleColumn(1, 0)[p - 1];
            const MeasuredValue& now = again.Channel(c)->CycleColumn(1, 0)[p - 1];
            EXPECT_EQ(now.value, was.value) << p << " " << c;
            EXPECT_EQ(now.flags, was.flags) << p << " " << c;
        }
    EXPECT_DOUBLE_EQ(again.Channel(0)->CycleColumn(1, 0)[2].value, 3.0 + xError(2))
        << "the retaken value";
    // The next reading is taken against the restored zero point, without zeroing again.
    ASSERT_EQ(read(9.0, 1.0), t_kiv_messung::Taken);
    EXPECT_DOUBLE_EQ(again.Channel(0)->CycleColumn(1, 1)[2].value, 4.0 + xError(2));

    // Readings of another template do not fit: nothing is taken over.
    t_kivdaten other;
    const t_kivvorlage small = overPolygon(2, 1).Unidirectional();
    other.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &small);
    process->Finish(FinishCode::Cancelled);
    process->End(FinishCode::Cancelled);
    ASSERT_TRUE(process->Prepare(&other));
    EXPECT_FALSE(process->Resume(contents->readings));
    EXPECT_EQ(process->Step(), 1);
    EXPECT_FALSE(other.Channel(0)->CycleColumn(1, 0)[0].IsValid());
}

} // namespace

namespace {

// The ELCOMAT's remote trigger takes the reading like F5, but not while the process is paused
// (a message is waiting for the operator); with "end by remote" the trigger after the last
// step ends the measurement.
TEST_F(Measurement, RemoteTriggerTakesReadingsUnlessPaused) {
    settings.SetFlag(GlobalFlag::RemoteControl, true);
    settings.SetFlag(GlobalFlag::EndByRemote, true);
    start(overPolygon(2, 1).Unidirectional());
    t_messsensor& elcomat = *process->Elcomat();
    auto trigger = [&] {
        fake.advance(1000);
        process->OnSensorData(elcomat, t_messsensor::RemoteTrigger);
    };
    process->EnterValue(1, 1.0);
    process->EnterValue(2, 2.0);
    process->Pause(true);
    trigger();
    EXPECT_EQ(process->Step(), 1) << "paused: the trigger is ignored";
    EXPECT_FALSE(cell(0, {1, 0, 1}).IsValid());
    process->Pause(false);
    trigger();
    EXPECT_EQ(process->Step(), 2);
    EXPECT_TRUE(cell(0, {1, 0, 1}).IsValid());
    trigger();
    EXPECT_TRUE(process->CompletionPending());
    EXPECT_FALSE(sent(scMeasurementEnded, FinishCode::Completed));
    trigger();
    EXPECT_TRUE(sent(scMeasurementEnded, FinishCode::Completed));

    // Without the remote-control option the trigger does nothing.
    process->End(FinishCode::Completed);
    settings.SetFlag(GlobalFlag::RemoteControl, false);
    start(overPolygon(2, 1).Unidirectional());
    trigger();
    EXPECT_EQ(process->Step(), 1);
}

} // namespace

namespace {

// Message boxes that keep the event loop running while they are open, as a modal box does:
// the sensors' events go on arriving until the box is answered.
class ModalBoxes : private platform::MessageBoxPresenter,
                   public platform::ServicesWithMessageBoxes {
public:
    explicit ModalBoxes(platform::fake::FakeServices& fake)
        : ServicesWithMessageBoxes(fake, *this), fake_(fake) {}

    std::function<void()> whileOpen; // the events that arrive while a box is open
    int deepest = 0;                 // most boxes open at once

private:
    int show(const platform::MessageBoxRequest& request) override {
        deepest = std::max(deepest, ++open_);
        if (open_ < 4 && whileOpen)
            whileOpen(); // bounded, so that a fault shows instead of hanging
        const int answer = fake_.messageBoxes().show(request);
        --open_;
        return answer;
    }
    platform::fake::FakeServices& fake_;
    int open_ = 0;
};

// A position that does not settle within the total time ends in the timeout question; the
// operator's answer decides whether the flow control goes on, and sensor events arriving
// while the question is open do not ask it again.
TEST_F(Measurement, FlowControlTimeoutAsksTheOperatorOnce) {
    struct Case {
        const char* what;
        bool withValue; // else the channel never has one: no attempt, the automatic mode stays off
        int answer;
        int autoState;
        bool runsAgain;
    };
    const Case cases[] = {
        {"outside the bound, go on", true, mrNo, AutoMode::AwaitingReading, false},
        {"outside the bound, cancel the flow control", true, mrYes, AutoMode::Off, false},
        {"no value, go on: started afresh", false, mrNo, AutoMode::Off, true},
    };
    settings.SetFlag2(GlobalFlag2::FlowControlOn, true);
    ModalBoxes modal(fake);
    modal.whileOpen = [&] {
        for (int k = 0; k < 3; ++k) {
            fake.fakeClock().set(fake.fakeClock().milliseconds() + 400);
            process->OnSensorData(*process->Sensor(t_kiv_messung::kManualSlot),
                                  t_messsensor::NewData);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t_kivdaten fresh;
        const t_kivvorlage t = overPolygon(3, 1).Unidirectional();
        fresh.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &t);
        ASSERT_TRUE(process->Prepare(&fresh));
        for (int i = 1; i <= 2; ++i)
            process->DataChannel(i)->Clear(t_sensordaten::ClearMode::Empty);
        if (c.withValue) {
            process->EnterValue(1, 50.0);
            process->EnterValue(2, 1.0);
        }
        bool handled = false;
        process->HandleKey(t_kiv_messung::KeyF5, handled);
        fake.advance(29000);
        const size_t boxes = fake.shownBoxes().size();
        EXPECT_TRUE(process->Query(QueryCode::FlowControlActive));
        platform::install(&modal);
        modal.deepest = 0;
        fake.queueAnswer(c.answer);
        fake.advance(1500); // the total time of 30 s passes
        platform::install(&fake);
        ASSERT_EQ(fake.shownBoxes().size(), boxes + 1);
        EXPECT_NE(
            fake.shownBoxes().back().text.find(LoadText(t_kiv_messung::kFlowControlTimeoutMessage)),
            std::string::npos);
        EXPECT_EQ(modal.deepest, 1);
        EXPECT_FALSE(process->Paused());
        EXPECT_EQ(process->AutoState(), c.autoState);
        EXPECT_EQ(process->Query(QueryCode::FlowControlActive), c.runsAgain);
        EXPECT_EQ(process->Step(), 1);
        process->Finish(FinishCode::Cancelled);
        process->End(FinishCode::Cancelled);
    }
}

// Fully automatic: each reading is taken once the signal is back after the table moved on.
// A reading the journal cannot secure stops the automatic run, so that the next position's
// reading cannot land in this step's cell.
TEST_F(Measurement, FullyAutomaticRunStopsWhenAReadingCannotBeSecured) {
    settings.SetFlag2(GlobalFlag2::FlowControlOn, true);
    settings.SetFlag2(GlobalFlag2::FullyAutomatic, true);
    MeasurementJournal journal(folder.File("missing/kiv.JRN"));
    process->AttachJournal(&journal);
    start(overPolygon(3, 1).Unidirectional());
    t_messsensor& manual = *process->Sensor(t_kiv_messung::kManualSlot);
    auto moveTo = [&](double x) { // the beam is interrupted while the table moves
        process->DataChannel(1)->Clear(t_sensordaten::ClearMode::Empty);
        process->OnSensorData(manual, 1);
        process->EnterValue(1, x);
        process->EnterValue(2, 0.0);
    };
    process->EnterValue(1, 1.0);
    process->EnterValue(2, 0.0);
    bool handled = false;
    process->HandleKey(t_kiv_messung::KeyF5, handled);
    EXPECT_EQ(process->AutoState(), AutoMode::AwaitingReading) << "waits for the signal";
    fake.advance(15000); // settled, but not secured
    EXPECT_EQ(process->Step(), 1);
    EXPECT_EQ(fake.shownBoxes().back().number, t_kiv_messung::kJournalFailedMessage);
    EXPECT_EQ(process->AutoState(), AutoMode::Off);
    EXPECT_FALSE(process->Query(QueryCode::FlowControlActive));

    // The disk is back; the table has moved on to position 2 by itself.
    process->AttachJournal(nullptr);
    moveTo(7.0);
    fake.advance(15000);
    EXPECT_EQ(process->Step(), 1);
    EXPECT_FALSE(cell(0, {1, 0, 1}).IsValid()) << "position 2's reading in position 1's cell";

    // The operator brings the table back and starts again: the run goes on by itself.
    moveTo(1.0);
    process->HandleKey(t_kiv_messung::KeyF5, handled);
    fake.advance(15000);
    EXPECT_EQ(process->Step(), 2);
    EXPECT_EQ(process->AutoState(), AutoMode::AwaitingInterrupt)
        << "waits for the table to move on";
    moveTo(2.0);
    EXPECT_EQ(process->AutoState(), AutoMode::AwaitingReading);
    fake.advance(15000);
    EXPECT_EQ(process->Step(), 3);
    EXPECT_DOUBLE_EQ(cell(0, {1, 0, 2}).value - cell(0, {1, 0, 1}).value,
                     1.0 + xError(1) - xError(0));
    // ESC ends the automatic run without asking.
    const size_t boxes = fake.shownBoxes().size();
    process->HandleKey(t_kiv_messung::KeyEsc, handled);
    EXPECT_EQ(process->AutoState(), AutoMode::Off);
    EXPECT_TRUE(process->Query(QueryCode::Running));
    EXPECT_EQ(fake.shownBoxes().size(), boxes);
}

// Fully automatic with nobody at the keys: the run never guesses where the table is. A dropout
// shorter than the minimum interruption time is no move; a move during an attempt, a table that
// does not move on, a reading that does not settle and a sensor that sends nothing each stop the
// run with a message, the step's cells left empty.
TEST_F(Measurement, FullyAutomaticRunStopsInsteadOfGuessingWhereTheTableIs) {
    settings.SetFlag2(t_kiv_messung::FlowControlOn, true);
    settings.SetFlag2(t_kiv_messung::FullyAutomatic, true);
    // The manual input's clock ticks every 0.4 s: a gap is seen up to 0.8 s longer than it was.
    settings.measurementParameters[t_kivmw::MinInterruption] = 1.5;
    process->SetUnattended(true);
    start(overPolygon(4, 1).Unidirectional());
    t_messsensor& manual = *process->Sensor(t_kiv_messung::kManualSlot);
    auto signalBack = [&](double x) {
        process->EnterValue(1, x);
        process->EnterValue(2, 0.0);
    };
    auto gap = [&](int ms, double x) { // no reading for `ms`, then `x`
        process->DataChannel(1)->Clear(0);
        process->OnSensorData(manual, 1);
        fake.advance(ms);
        signalBack(x);
    };
    bool handled = false;
    auto pressF5 = [&] { process->HandleKey(t_kiv_messung::KeyF5, handled); };
    auto stoppedWith = [&](int message) {
        EXPECT_EQ(process->AutoState(), AutoMode::Off);
        EXPECT_FALSE(process->Query(QueryCode::FlowControlActive));
        EXPECT_EQ(process->StopMessage(), message);
        ASSERT_FALSE(fake.shownBoxes().empty());
        EXPECT_EQ(fake.shownBoxes().back().number, message);
    };

    signalBack(1.0);
    pressF5();
    fake.advance(15000);
    ASSERT_EQ(process->Step(), 2);

    gap(200, 1.0); // a dropout while the table dwells: no move
    fake.advance(5000);
    EXPECT_EQ(process->AutoState(), AutoMode::AwaitingInterrupt);
    EXPECT_EQ(process->Step(), 2) << "position 1 again in position 2's cell";

    gap(2000, 2.0); // the table moves on
    fake.advance(15000);
    ASSERT_EQ(process->Step(), 3);

    fake.advance(31000); // and then stays where it is: before the last step
    stoppedWith(t_kiv_messung::kStoppedEarlyMessage);
    EXPECT_EQ(process->Step(), 3);
    EXPECT_EQ(record.countMark.number, t_kiv_messung::kStoppedEarlyMessage)
        << "the readings taken may be one step off";

    pressF5(); // the operator goes on; the table moves during the attempt
    fake.advance(3000);
    gap(2000, 3.0);
    fake.advance(400);
    stoppedWith(t_kiv_messung::kInterruptedMessage);
    fake.advance(15000);
    EXPECT_EQ(process->Step(), 3);
    EXPECT_FALSE(cell(0, {1, 0, 3}).IsValid());

    signalBack(50.0); // outside the error bound: no stable reading, and nobody to ask
    pressF5();
    fake.advance(31000);
    stoppedWith(t_kiv_messung::kNoStableReadingMessage);

    process->DataChannel(1)->Clear(0); // the sensor sends nothing at all
    pressF5();
    fake.advance(t_kiv_messung::kFirstFrameMs + 500);
    stoppedWith(t_kiv_messung::kNoFrameMessage);
    EXPECT_EQ(process->Step(), 3);
}

// The robust start: armed while the table is on its way into position 1 (its signal seen,
// then interrupted), the first arrival is the first position. Armed while it stands, kiv waits
// for the table program as long as the start time allows, not the time per position.
TEST_F(Measurement, FullyAutomaticRunWaitsForTheTableProgramAndCountsItsFirstMove) {
    settings.SetFlag2(t_kiv_messung::FlowControlOn, true);
    settings.SetFlag2(t_kiv_messung::FullyAutomatic, true);
    settings.SetFlag2(t_kiv_messung::StartAfterInterrupt, true);
    settings.measurementParameters[t_kivmw::MinInterruption] = 1.5;
    process->SetUnattended(true);
    start(overPolygon(3, 1).Unidirectional());
    t_messsensor& manual = *process->Sensor(t_kiv_messung::kManualSlot);
    auto signalBack = [&](double x) {
        process->EnterValue(1, x);
        process->EnterValue(2, 0.0);
    };
    auto blocked = [&] {
        process->DataChannel(1)->Clear(0);
        process->OnSensorData(manual, 1);
    };
    bool handled = false;
    auto pressF5 = [&] { process->HandleKey(t_kiv_messung::KeyF5, handled); };

    pressF5(); // armed before the instrument shows anything: its start is no move
    blocked();
    signalBack(1.0); // the table stands before its program
    fake.advance(2000);
    EXPECT_EQ(process->AutoState(), AutoMode::AwaitingInterrupt);
    EXPECT_FALSE(process->Query(QueryCode::FlowControlActive));
    blocked(); // the program began: the approach move into position 1
    fake.advance(500);
    pressF5();
    EXPECT_EQ(process->AutoState(), AutoMode::AwaitingReading) << "its first arrival is step 1";
    EXPECT_TRUE(process->WaitingForTableProgram());
    fake.advance(1500);
    signalBack(2.0); // at position 1
    fake.advance(15000);
    ASSERT_EQ(process->Step(), 2);
    blocked();
    fake.advance(2000);
    signalBack(5.0); // at position 2
    fake.advance(15000);
    ASSERT_EQ(process->Step(), 3);
    EXPECT_DOUBLE_EQ(cell(0, {1, 0, 2}).value - cell(0, {1, 0, 1}).value,
                     3.0 + xError(1) - xError(0))
        << "position 1 holds the reading after the approach move, not the one before it";

    // Armed again while the table stands: no time per position before the first reading.
    process->HandleKey(t_kiv_messung::KeyEsc, handled);
    pressF5();
    EXPECT_EQ(process->AutoState(), AutoMode::AwaitingInterrupt);
    fake.advance(120000);
    EXPECT_EQ(process->AutoState(), AutoMode::AwaitingInterrupt);
    EXPECT_EQ(process->StopMessage(), 0);
    EXPECT_TRUE(process->WaitingForTableProgram());
    EXPECT_NEAR(process->SecondsSinceArming(), 120.0, 0.5);
    fake.advance(190000); // beyond the start time of the settings (300 s)
    EXPECT_EQ(process->AutoState(), AutoMode::Off);
    EXPECT_EQ(process->StopMessage(), t_kiv_messung::kTableNotStartedMessage);
    EXPECT_EQ(record.countMark.number, 0) << "nothing was taken: nothing to mark";

    settings.tableStartTime.Set(t_doubleparam::SetKind::Value, 0.0); // as long as it takes
    pressF5();
    fake.advance(1000000);
    EXPECT_EQ(process->AutoState(), AutoMode::AwaitingInterrupt);
    process->HandleKey(t_kiv_messung::KeyEsc, handled); // ESC stops waiting
    EXPECT_EQ(process->AutoState(), AutoMode::Off);
    EXPECT_TRUE(process->Query(QueryCode::Running));
}

// After the last reading of a fully automatic run the table must stand still for the time per
// position. One more move and dwell means the table and the template disagree (here the first
// reading was taken before the table program's approach move): the record and the journal are
// marked, and F8 waits for the check. A table that stands still ends the run unmarked.
TEST_F(Measurement, FullyAutomaticRunChecksTheTablesCountAtItsEnd) {
    settings.SetFlag2(t_kiv_messung::FlowControlOn, true);
    settings.SetFlag2(t_kiv_messung::FullyAutomatic, true);
    settings.measurementParameters[t_kivmw::MinInterruption] = 1.5;
    process->SetUnattended(true);
    t_messsensor& manual = *process->Sensor(t_kiv_messung::kManualSlot);
    auto signalBack = [&](double x) {
        process->EnterValue(1, x);
        process->EnterValue(2, 0.0);
    };
    auto move = [&](double x) {
        process->DataChannel(1)->Clear(0);
        process->OnSensorData(manual, 1);
        fake.advance(2000);
        signalBack(x);
    };
    bool handled = false;
    auto measureTwoSteps = [&](MeasurementJournal& journal) {
        start(overPolygon(2, 1).Unidirectional());
        ASSERT_TRUE(journal.Begin({}));
        process->AttachJournal(&journal);
        signalBack(1.0);
        process->HandleKey(t_kiv_messung::KeyF5, handled); // taken at once, where it stands
        fake.advance(15000);
        ASSERT_EQ(process->Step(), 2);
        move(2.0);
        fake.advance(10000);
        ASSERT_TRUE(process->Query(QueryCode::Complete));
        EXPECT_TRUE(process->CountCheckRunning());
        process->HandleKey(t_kiv_messung::KeyF8, handled);
        EXPECT_FALSE(sent(scMeasurementEnded, FinishCode::Completed)) << "F8 waits for the check";
    };

    MeasurementJournal journal(folder.File("kiv.JRN"));
    measureTwoSteps(journal);
    move(3.0); // the table goes on to a step the template does not have, and dwells
    fake.advance(6000);
    EXPECT_FALSE(process->CountCheckRunning());
    EXPECT_EQ(record.countMark.number, t_kiv_messung::kExtraStepMessage);
    EXPECT_EQ(fake.shownBoxes().back().number, t_kiv_messung::kExtraStepMessage);
    const auto marked = MeasurementJournal::Read(journal.Path());
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->header.mark, t_kiv_messung::kExtraStepMessage);
    EXPECT_EQ(marked->readings.size(), 2u);
    process->HandleKey(t_kiv_messung::KeyF8, handled);
    EXPECT_TRUE(sent(scMeasurementEnded, FinishCode::Completed));
    process->End(FinishCode::Completed);
    process->AttachJournal(nullptr);

    shell.commands.clear();
    MeasurementJournal second(folder.File("second.JRN"));
    measureTwoSteps(second);
    fake.advance(31000); // the table stands still
    EXPECT_FALSE(process->CountCheckRunning());
    EXPECT_EQ(record.countMark.number, 0);
    process->HandleKey(t_kiv_messung::KeyF8, handled);
    EXPECT_TRUE(sent(scMeasurementEnded, FinishCode::Completed));
    process->AttachJournal(nullptr);
}

} // namespace
