#pragma once
#include "acquisition/messsensor.h"
#include "acquisition/rs232.h"

#include <cstdint>
#include <string>
#include <string_view>

// The TH-DA 400 electronic level: two channels X and Y read from text lines on a serial
// port at 9600 baud 8N1. A line is a head character ("S": values in milliradians, anything
// else: seconds of arc) followed by channel letters, each with a six-character field, and a
// carriage return, e.g. "AX5.0000Y-2.000\r".
class t_ms_taylorhobson : public t_messsensor {
public:
    enum Model { DA400 = 1 };
    enum ParseResult { Taken = 0, NothingTaken = -1 };
    static constexpr std::uint32_t kTimeoutMs = 2000;
    static constexpr int kClockMs = 200;
    static constexpr std::size_t kMaxLine = 100;
    static constexpr double kArcSecondsPerMilliradian = 206.26480624709635;
    static constexpr double kDa400Range = 400.0;
    static constexpr char kXoff = 0x13, kXon = 0x11;

    explicit t_ms_taylorhobson(int model = DA400);
    ~t_ms_taylorhobson() override;

    // Running: the clock runs and the port is open or simulation is on; HasReadings: both
    // channels have a reading; HasValues: channel 1 or 2 has a value; PortOpen; others as the
    // base.
    bool GetState(int code) const override;
    // Running: true starts (when not running), false stops; others as the base.
    void SetState(int code, bool value) override;
    int PortNumber(int source) const override;
    // Reads "Hardware-Simulation" only.
    void LoadSettings(int kind, const std::string& file, const std::string& section) override;
    // "Spannweiten", and only while the port is open.
    void SaveSettings(int kind, const std::string& file, const std::string& section) const override;
    // Closes, opens `port` at 9600 8N1, enables and starts the sensor: 0, or −1 when the port
    // does not open or does not take the settings (it is then closed again).
    int Open(int port, int parameter = 0) override;

    // These replace the base's forms: the instrument is told to pause and resume its output.
    // Start: −1 when neither the port is open nor simulation on (the channels stay invalid).
    int Start();
    void Stop();
    // XOFF; when starting also XON and "C" twice (continuous output). Only while open.
    void SendCommands(bool start);
    // One received byte; a carriage return completes the line.
    void Feed(char byte);
    // Puts the line's readings into the channels; Taken when at least one channel was set.
    int ParseLine(std::string_view line);

    bool IsPortOpen() const { return port_ != nullptr; }
    const std::string& LineBuffer() const { return lineBuffer_; }

    int model;
    int portNumber = 0;
    int lastPortError = 0;

protected:
    void Tick();
    // Reads what the port holds, byte by byte, into Feed. Not re-entered.
    void Drain();

    PortHandle port_;
    std::string lineBuffer_;

private:
    void closePort();
    bool draining_ = false;
};

// The measurement's TH-DA 400: its port comes from the sensor configuration, not from its
// own settings.
class t_wek_taylorhobson : public t_ms_taylorhobson {
public:
    t_wek_taylorhobson(int model, int depth, bool simulation);
};
