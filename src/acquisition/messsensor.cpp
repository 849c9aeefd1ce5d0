/*
 * Base of the measuring sensors: it owns up to eight channel objects, feeds them readings, keeps a
 * reading rate and reports to its owner through OnData and OnStatus. A device sensor calls
 * DeviceTick from its clock. The drain it passes stamps frames and bytes through FrameAccepted and
 * BytesArrived and hands values to NewReading. A stamped frame arms the timeout check, and a
 * timeout empties the channels and makes the next reading count as the first.
 */
#include "acquisition/messsensor.h"

#include "platform/services.h"
#include "settings/reginifile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The key of the channels' span limits in a sensor's section.
constexpr char kSpanLimitsKey[] = "Spannweiten";

} // namespace

// The count is clamped to 1 … kMaxChannels, so 0 gives one channel and 12 gives eight; only that
// many slots get a channel object, and Channel never hands out the empty ones.
t_messsensor::t_messsensor(std::string name, int channelCount)
    : name_(std::move(name)), channelCount_(std::clamp(channelCount, 1, kMaxChannels)) {
    for (int i = 0; i < channelCount_; ++i)
        channels_[static_cast<size_t>(i)] = std::make_unique<t_sensordaten>();
    simAmplitude.fill(10.0);
    nowTick_ = platform::nowMs();
    lastByteTick_ = nowTick_;
}

t_messsensor::~t_messsensor() {
    // No events any more: the owner may be half gone already.
    OnData = nullptr;
    OnStatus = nullptr;
    // The callbacks are already cleared, so a running clock is stopped without a Stopped event.
    Stop(false);
}

bool t_messsensor::GetState(int code) const {
    return code == StateCode::Enabled && enabled;
}

void t_messsensor::SetState(int code, bool value) {
    if (code == StateCode::Enabled) {
        enabled = value;
        for (int i = 1; i <= channelCount_; ++i)
            Channel(i)->present = value;
    } else if (code == StateCode::Locked) {
        for (int i = 1; i <= channelCount_; ++i)
            Channel(i)->locked = value;
    }
}

int t_messsensor::PortNumber(int) const {
    return 0;
}
void t_messsensor::LoadSettings(int, const std::string&, const std::string&) {}
void t_messsensor::SaveSettings(int, const std::string&, const std::string&) const {}
int t_messsensor::Open(int, int) {
    return -1;
}

std::array<double, 4> t_messsensor::Simulate() {
    std::array<double, 4> values{};
    for (size_t k = 0; k < 4; ++k) {
        // Rounded, so 9.6 counts as 10; an amplitude of zero or below yields only the offset. Only
        // the first four amplitudes are ever used.
        const long amplitude = std::lround(simAmplitude[k]);
        double v = 0.0;
        if (amplitude > 0)
            v = static_cast<double>(std::uniform_int_distribution<long>(0, amplitude - 1)(random_));
        values[k] = v + simOffset[k];
    }
    return values;
}

t_sensordaten* t_messsensor::Channel(int index) {
    return index >= 1 && index <= channelCount_ ? channels_[static_cast<size_t>(index - 1)].get()
                                                : nullptr;
}

const t_sensordaten* t_messsensor::Channel(int index) const {
    return const_cast<t_messsensor*>(this)->Channel(index);
}

int t_messsensor::ChannelIndex(const t_sensordaten* channel) const {
    if (!channel) return 0;
    for (int i = 1; i <= channelCount_; ++i)
        if (Channel(i) == channel) return i;
    return 0;
}

void t_messsensor::SetDepth(int value) {
    for (int i = 1; i <= channelCount_; ++i)
        Channel(i)->SetDepth(value);
}

void t_messsensor::NewReading(const std::array<ChannelReading, 4>& readings) {
    for (int i = 1; i <= 4; ++i) {
        t_sensordaten* channel = Channel(i);
        const ChannelReading& r = readings[static_cast<size_t>(i - 1)];
        // Untouched and below leaves the channel as it was. Valid and Invalid store the value with
        // the out-of-range flag off or on, and anything above Invalid empties the channel.
        if (!channel || r.status <= ReadingStatus::Untouched) continue;
        if (r.status == ReadingStatus::Valid)
            channel->Put(false, r.value);
        else if (r.status == ReadingStatus::Invalid)
            channel->Put(true, r.value);
        else
            channel->Clear(t_sensordaten::ClearMode::Empty);
    }
    // firstPending_ is 2 after construction and after each timeout, so only the first reading
    // after those reports first = true.
    const bool first = firstPending_ != 0;
    firstPending_ = 0;
    ++readings_;
    ++framesTaken_;
    if (OnData) OnData(*this, NewData, first);
}

void t_messsensor::resetRate() {
    rateStart_ = 0;
    readings_ = 0;
    rate_ = 0.0;
}

void t_messsensor::UpdateRate() {
    // The first call only opens the window, so Rate stays 0 for at least kRateWindowMs after a
    // start.
    if (rateStart_ == 0) {
        rateStart_ = nowTick_;
        readings_ = 0;
        rate_ = 0.0;
        return;
    }
    const std::uint32_t elapsed = platform::elapsedMs(rateStart_, nowTick_);
    // Example: 50 readings over 2500 ms give 50 * 1000 / 2500 = 20 per second; the value stands
    // until the next window closes.
    if (elapsed >= kRateWindowMs) {
        rate_ = readings_ * 1000.0 / elapsed;
        rateStart_ = nowTick_;
        readings_ = 0;
    }
}

void t_messsensor::ClearChannels(int mode) {
    for (int i = 1; i <= channelCount_; ++i)
        Channel(i)->Clear(mode);
}

void t_messsensor::Start() {
    Stop(false);
    for (int i = 1; i <= 3; ++i)
        if (t_sensordaten* channel = Channel(i)) channel->Zero(true);
    ClearChannels(t_sensordaten::ClearMode::Empty);
    resetRate();
    clock_.SetRunning(true);
}

void t_messsensor::Stop(bool force) {
    if (clock_.Running() || force) {
        clock_.SetRunning(false);
        if (OnStatus) OnStatus(*this, Stopped);
    }
    // lastDataTick_ 0 disarms the timeout in DeviceTick until a frame arrives or simulation arms
    // it again.
    lastDataTick_ = 0;
    resetRate();
}

void t_messsensor::SimulationTick() {
    // At most one simulated reading per timeout/10 ms: with the default 1000 ms, one each time
    // more than 100 ms have passed. Stamping the data tick also keeps the timeout from firing.
    if (platform::elapsedMs(lastDataTick_, nowTick_) <= timeout / 10) return;
    lastDataTick_ = platform::nowMs();
    const std::array<double, 4> v = Simulate();
    constexpr int valid = ReadingStatus::Valid;
    NewReading({ChannelReading{valid, v[0]}, {valid, v[1]}, {valid, v[2]}, {valid, v[3]}});
}

void t_messsensor::FrameAccepted() {
    lastDataTick_ = platform::nowMs();
}

void t_messsensor::BytesArrived() {
    const std::uint32_t now = platform::nowMs();
    longestQuiet_ = std::max(longestQuiet_, platform::elapsedMs(lastByteTick_, now));
    lastByteTick_ = now;
}

std::uint32_t t_messsensor::TakeLongestQuiet() {
    const std::uint32_t longest =
        std::max(longestQuiet_, platform::elapsedMs(lastByteTick_, platform::nowMs()));
    // lastByteTick_ stays, so the running silence is counted again at the next call. Example: gaps
    // of 30 and 500 ms and 200 ms since the last byte give 500.
    longestQuiet_ = 0;
    return longest;
}

void t_messsensor::DeviceTick(const std::function<void()>& drain, int timeoutStatus) {
    // A nested call while a tick is still running returns at once.
    if (busy_) return;
    busy_ = true;
    if (drain) drain();
    // Taken after the drain, so frames stamped during it are not later than the tick they are
    // measured against.
    nowTick_ = platform::nowMs();
    UpdateRate();
    if (simulation && lastDataTick_ == 0) lastDataTick_ = platform::nowMs();
    if (lastDataTick_ != 0) {
        if (simulation) SimulationTick();
        if (platform::elapsedMs(lastDataTick_, nowTick_) > timeout) {
            ClearChannels(t_sensordaten::ClearMode::Empty);
            lastDataTick_ = 0;
            firstPending_ = 2;
            if (OnStatus) OnStatus(*this, timeoutStatus);
        }
    }
    busy_ = false;
}

void LoadSpanLimits(t_messsensor& sensor, int kind, const std::string& file,
                    const std::string& section) {
    t_reginifile ini(kind, section, file);
    const int n = sensor.ChannelCount();
    // One more element than channels, so a longer list shows up in the count.
    std::vector<double> limits(static_cast<size_t>(n) + 1, -1.0);
    // ReadRealList must return exactly n: a list one entry longer returns n + 1 and is ignored
    // whole, as is a shorter one. With 3 channels, lists of 4 or 2 entries change nothing.
    if (ini.ReadRealList(kSpanLimitsKey, n + 1, limits) != n) return;
    for (int i = 1; i <= n; ++i) {
        const double limit = limits[static_cast<size_t>(i - 1)];
        // Example: the list 5, 120, 40 sets channels 1 and 3 and leaves channel 2 unchanged.
        if (limit >= 0.0 && limit <= 100.0)
            sensor.Channel(i)->SetParameter(t_sensordaten::ParameterKind::SpanLimit, limit);
    }
}

void SaveSpanLimits(const t_messsensor& sensor, int kind, const std::string& file,
                    const std::string& section) {
    t_reginifile ini(kind, section, file);
    std::vector<double> limits;
    for (int i = 1; i <= sensor.ChannelCount(); ++i)
        limits.push_back(sensor.Channel(i)->SpanLimit());
    ini.WriteRealList(kSpanLimitsKey, static_cast<int>(limits.size()), limits, 1);
}
