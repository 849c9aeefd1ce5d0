#pragma once
#include "acquisition/messsensor.h"
#include "acquisition/rs232.h"

#include <memory>
#include <string>

// A sensor on a serial port: the port number and the channels' stability limits are kept with
// its settings, and the port is opened with given line parameters.
class t_rs232_messsensor : public t_messsensor {
public:
    t_rs232_messsensor(std::string name, bool simulation, int channelCount);

    int PortNumber(int source) const override;
    // "RS232-Parameter" (the port, 0 … 20) and "Spannweiten" (one limit per channel).
    void LoadSettings(int kind, const std::string& file, const std::string& section) override;
    void SaveSettings(int kind, const std::string& file, const std::string& section) const override;
    struct TimingKind {
        enum : int { Timeout = 0 };
    };
    // The timeout takes 10 … 2000 ms; other kinds are the derived sensors'.
    virtual void SetTiming(int kind, int value);
    // Closes, then opens `port` with the line parameters (baud 0 keeps the defaults); the
    // clock keeps running or stopped as it was.
    bool OpenWithSettings(int port, int baudRate, int byteSize, int parity, int stopBits);

    t_rs232& Port() { return *port_; }
    const t_rs232& Port() const { return *port_; }
    int configuredPort = 0;

protected:
    std::string receiveBuffer_;
    std::unique_ptr<t_rs232> port_;
};
