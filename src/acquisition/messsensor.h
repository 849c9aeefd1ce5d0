#pragma once
#include "acquisition/sensordaten.h"
#include "acquisition/taktobjekt.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

// A source of angle readings with 1 to 8 measuring channels and its own clock. The tick
// handler of a device sensor drains the device, feeds the channels and notices timeouts; the
// sensor tells its owner through OnData and OnStatus.
class t_messsensor {
public:
    // OnData kinds; the measurement hands OnStatus on to the same handler as StatusChange.
    enum DataKind { NewData = 0, StatusChange = 1, RemoteTrigger = 2 };
    enum StatusCode { ReadingsLost = 0, ClipboardTimeout = 1, Stopped = 2 };
    // Codes of GetState and SetState; each sensor answers the ones that concern it.
    struct StateCode {
        enum : int {
            Running = 0,        // the clock runs (and the port is open or simulated); set: start
                                // or stop (clipboard, manual input, TH-DA 400)
            Connected = 1,      // the clipboard answers it, always true
            HasReadings = 2,    // every used channel has a reading
            HasValues = 3,      // a value is present
            Enabled = 4,        // set: also every channel's present flag
            Locked = 5,         // set only: lock or unlock every channel
            ElcomatRunning = 6, // set only: start or stop the ELCOMAT
            RemoteTrigger = 7,  // the ELCOMAT's remote trigger
            PortOpen = 8,       // the TH-DA 400's port
        };
    };
    // Where PortNumber looks: the port in use is the only source with an answer.
    struct PortSource {
        enum : int { InUse = 0 };
    };
    static constexpr int kMaxChannels = 8;
    static constexpr std::uint32_t kRateWindowMs = 2000;

    t_messsensor(std::string name, int channelCount);
    virtual ~t_messsensor();
    t_messsensor(const t_messsensor&) = delete;
    t_messsensor& operator=(const t_messsensor&) = delete;

    virtual bool GetState(int code) const;
    virtual void SetState(int code, bool value);
    virtual int PortNumber(int source) const;
    virtual void LoadSettings(int kind, const std::string& file, const std::string& section);
    virtual void SaveSettings(int kind, const std::string& file, const std::string& section) const;
    // 0 when the device works (and the clock runs), −1 otherwise.
    virtual int Open(int port, int parameter);
    // Four fabricated values: uniform integers below the amplitudes, plus the offsets.
    virtual std::array<double, 4> Simulate();

    // Channel 1 … channel count; none otherwise.
    t_sensordaten* Channel(int index);
    const t_sensordaten* Channel(int index) const;
    int ChannelIndex(const t_sensordaten* channel) const;
    int ChannelCount() const { return channelCount_; }
    void SetDepth(int value);

    // The status of a channel's reading; above NoReading counts as no reading, below
    // Untouched as untouched.
    struct ReadingStatus {
        enum : int { Untouched = -1, Valid = 0, Invalid = 1, NoReading = 2 };
    };
    struct ChannelReading {
        int status; // ReadingStatus; Invalid: out of range
        double value;
    };
    void NewReading(const std::array<ChannelReading, 4>& readings);
    void UpdateRate();
    // Clear(mode) on every channel (t_sensordaten::ClearMode).
    void ClearChannels(int mode);
    void Start();
    void Stop(bool force = false);
    void SimulationTick();

    const std::string& Name() const { return name_; }
    double Rate() const { return rate_; }
    t_taktobjekt& Clock() { return clock_; }
    std::uint32_t LastDataTick() const { return lastDataTick_; }
    // Frames (or runs of bytes) that arrived damaged and were dropped, and frames taken, since
    // the sensor was made: a rising share of damaged ones points at the cable or the line.
    int DamagedFrames() const { return damagedFrames_; }
    int FramesTaken() const { return framesTaken_; }
    // The longest stretch without a single byte from the device since the last call, the
    // stretch still running included (ms). A blocked beam makes the line fall silent; a line
    // fault keeps bytes coming.
    std::uint32_t TakeLongestQuiet();

    bool simulation = false;
    bool enabled = false;
    bool hasPort = false;
    std::uint32_t timeout = 1000;
    std::array<double, 4> simOffset{};
    std::array<double, kMaxChannels> simAmplitude{};

    std::function<void(t_messsensor& sensor, int kind, bool first)> OnData;
    std::function<void(t_messsensor& sensor, int code)> OnStatus;

protected:
    // The common tick of the device sensors: drain the device (the derived class's `drain`,
    // which calls FrameAccepted for each complete frame), rate bookkeeping, simulation and
    // the timeout with the sensor's own status code.
    void DeviceTick(const std::function<void()>& drain, int timeoutStatus);
    // A complete, valid frame arrived now.
    void FrameAccepted();
    // Bytes arrived now (whether or not they make a frame).
    void BytesArrived();
    // Bytes were dropped that made no valid frame.
    void FrameDamaged() { ++damagedFrames_; }
    void resetRate();

    std::uint32_t nowTick_ = 0;
    std::uint32_t lastDataTick_ = 0;
    int firstPending_ = 2;
    std::uint32_t lastByteTick_ = 0;
    std::uint32_t longestQuiet_ = 0;
    int damagedFrames_ = 0;
    int framesTaken_ = 0;

private:
    std::string name_;
    int channelCount_;
    std::array<std::unique_ptr<t_sensordaten>, kMaxChannels> channels_;
    t_taktobjekt clock_;
    int readings_ = 0;
    double rate_ = 0.0;
    std::uint32_t rateStart_ = 0;
    bool busy_ = false;
    std::mt19937 random_{std::random_device{}()};
};

// Reads "Spannweiten": only a list of exactly `sensor`'s channel count is taken, and of it
// each limit within 0 … 100.
void LoadSpanLimits(t_messsensor& sensor, int kind, const std::string& file,
                    const std::string& section);
void SaveSpanLimits(const t_messsensor& sensor, int kind, const std::string& file,
                    const std::string& section);
