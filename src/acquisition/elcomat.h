#pragma once
#include "acquisition/mythread.h"
#include "acquisition/rs232messsensor.h"

#include "platform/periodictimer.h"
#include "platform/serialport.h"
#include "platform/workerthread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

// What the program tells apart by the ELCOMAT model code.
class t_elcomatdaten {
public:
    // The model codes of the instruments; the short-range ones read at most 1050".
    struct ModelCode {
        enum : int {
            None = 0,
            ShortRangeOneAxis = 1, // byte protocol, X only
            ByteFine = 4,          // byte protocol in thousandths of a second of arc
            ShortRangeTwoAxis = 6, // byte protocol
            Byte = 7,              // byte protocol in hundredths
            Text = 10,
            TextFine = 14,
        };
    };

    explicit t_elcomatdaten(int code = ModelCode::None) { SetModel(code); }

    // An unknown code becomes 0 (no model: range 0, so every reading is over range).
    void SetModel(int code);
    std::uint8_t model() const { return model_; }
    std::int32_t range() const { return range_; }
    std::int32_t frameLength() const { return frameLength_; }

    static bool IsValidCode(int code);
    bool valid() const { return IsValidCode(model_) && model_ != 0; }
    bool twoAxis() const { return model_ > ModelCode::ShortRangeOneAxis; }
    // Byte-protocol values in thousandths instead of hundredths of a second of arc.
    bool fineResolution() const {
        return model_ == ModelCode::ByteFine || model_ == ModelCode::TextFine;
    }
    bool textProtocol() const { return model_ == ModelCode::Text || model_ == ModelCode::TextFine; }
    bool shortRange() const {
        return model_ == ModelCode::ShortRangeOneAxis || model_ == ModelCode::ShortRangeTwoAxis;
    }
    int baudRate() const { return textProtocol() ? 19200 : 2400; }

private:
    std::uint8_t model_ = ModelCode::None;
    std::int32_t range_ = 0;
    std::int32_t frameLength_ = 3;
};

// The keys of section "Hardware\Elcomat" that name the model: the measurement stores them when
// the model is changed, ChooseElcomatModel reads them.
inline constexpr char kElcomatRangeKey[] = "ELC-2000";
inline constexpr char kElcomatTextProtocolKey[] = "ELC-Textprotokoll";
inline constexpr char kElcomatHighResolutionKey[] = "ELC-HighResolution";

// The model code chosen by section "Hardware\Elcomat": "ELC-2000" picks the short-range
// instruments, else "ELC-Textprotokoll" and "ELC-HighResolution" decide.
int ChooseElcomatModel(int kind, const std::string& file, const std::string& section);
// "ELC-Simulation" of the same section.
bool ElcomatSimulationChosen(int kind, const std::string& file, const std::string& section);

// The port whose DSR / RI lines carry the remote switch: the first configured serial sensor's
// open port, recorded by the sensor initialisation (nullptr: none). Whoever records a port must
// clear it before that port goes away; the ELCOMAT clears its own port when it is destroyed.
void SetRemotePortHandle(platform::SerialPort* port);
platform::SerialPort* RemotePortHandle();

// The ELCOMAT autocollimator: channel 1 X, channel 2 Y, byte protocol at 2400 baud or text
// protocol at 19200 baud.
class t_elcomat : public t_rs232_messsensor {
public:
    enum Wait { ResetWait = 0, SpareWait = 1, ToggleWait = 2 };
    static constexpr int kTextLineLimit = 40;
    static constexpr std::uint8_t kStx = 0x02, kEtx = 0x03, kCr = 0x0D;

    t_elcomat(int modelCode, bool simulation);
    ~t_elcomat() override;

    // Running: simulation or port open, clock running; HasReadings: X (and Y for two-axis
    // models) has a reading; HasValues: the same with a value; RemoteTrigger: on. Others as
    // every sensor.
    bool GetState(int code) const override;
    // ElcomatRunning starts (when not running) or stops; RemoteTrigger switches the remote
    // trigger. Others as every sensor.
    void SetState(int code, bool value) override;
    // 0, or −1 when the port cannot be opened; starts the sensor on success.
    int Open(int port, int parameter) override;
    void LoadSettings(int kind, const std::string& file, const std::string& section) override;
    void SaveSettings(int kind, const std::string& file, const std::string& section) const override;

    // Commands; true at once in simulation. false for the long-range byte models, which have none.
    bool Reset();
    bool ToggleTransfer();
    // One command byte as the protocol frames it; true when all bytes went out.
    bool Command(std::uint8_t c);

    // Frame assembly: one received byte.
    void Feed(std::uint8_t b);

    int StartElcomat();
    void StopElcomat();

    bool RemoteLineActive() const;
    void RemotePoll();

    const t_elcomatdaten& Model() const { return model_; }
    bool DataFlowing() const { return dataFlowing_; }
    bool RemoteTimerActive() const { return remoteTimer_ != nullptr; }
    bool RemoteWorkerActive() const { return remoteWorker_ != nullptr; }

    std::array<std::uint16_t, 3> waits{2000, 100, 200};
    std::atomic<bool> remoteViaDsr{true};
    std::atomic<bool> remoteViaRing{true};
    bool remoteViaTimer = false;

protected:
    void Tick();
    void Drain();
    void ApplyFrame(bool xPresent, double x, bool yPresent, double y);
    bool ParseByteFrame(std::size_t start);
    bool ParseTextLine(const std::string& line);
    void SwitchRemote(bool on);
    void StopRemote();

private:
    void FeedBytes(std::uint8_t b);
    void FeedText(std::uint8_t b);
    static void RemoteTimerCallback();
    void DeliverRemoteTrigger();

    t_elcomatdaten model_;
    bool dataFlowing_ = false;
    bool draining_ = false;
    std::unique_ptr<t_mythread> remoteWorker_;
    std::unique_ptr<platform::PeriodicTimer> remoteTimer_;
    // Lets calls posted from the timer thread find out that this sensor is gone.
    std::shared_ptr<t_elcomat*> self_;
};

// The measurement's ELCOMAT: its clock and timeout come from the settings, and it simulates a
// slow sawtooth on Y.
class t_wek_elcomat : public t_elcomat {
public:
    t_wek_elcomat(int modelCode, int depth, bool simulation);

    // As t_elcomat, then "Messwert-Takt" (clock interval) and "Messwert-Timeout".
    void LoadSettings(int kind, const std::string& file, const std::string& section) override;
    void SaveSettings(int kind, const std::string& file, const std::string& section) const override;
    // X: noise of 4" on offset 1; Y: 100 s⁷ + noise of 4" on offset 2, s a sawtooth −1 … 1 with
    // the period simAmplitude[1] seconds of the time of day.
    std::array<double, 4> Simulate() override;
    // The Y sawtooth's phase value s at `secondsOfDay`, for tests and for Simulate.
    double Sawtooth(double secondsOfDay) const;

private:
    std::mt19937 random_{std::random_device{}()};
};
