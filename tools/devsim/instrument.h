#pragma once
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "devsim/frames.h"

// The instrument's behaviour on the line, apart from the terminal: which commands it obeys,
// when it talks, and what it measures. Times are seconds on any monotonic scale.

namespace devsim {

struct InstrumentSettings {
    Protocol protocol = Protocol::ElcomatText;
    ElcomatModel model; // ELCOMAT only
    Da400Unit unit = Da400Unit::ArcSeconds;
    // How long an ELCOMAT stays silent after a reset.
    double resetSeconds = 1.0;
    // Switched on with its output off: the ELCOMAT waits for "A" (or 0x40), the DA 400 for "C".
    bool startIdle = false;
};

class Instrument {
public:
    explicit Instrument(const InstrumentSettings& settings);

    // "elcomat" or "da400", the prefix of the instrument's lines on standard output.
    const char* Name() const;
    const InstrumentSettings& Settings() const { return settings_; }
    int Baud() const;

    // What the instrument made of a complete command (or of bytes it does not understand).
    struct Response {
        Command command;
        std::string bytes;    // as received
        std::string reaction; // for the operator
    };
    // A byte from the program; a response when the byte completed something.
    std::optional<Response> Receive(std::uint8_t byte, double now);

    // Whether the instrument sends its readings at `now`.
    bool Talking(double now) const;
    bool Resetting(double now) const { return now < resetUntil_; }
    // The instrument's own output switch (ELCOMAT: data transfer, DA 400: continuous output).
    void SetOutput(bool on) { output_ = on; }
    bool Output() const { return output_; }
    bool FlowStopped() const { return xoff_; }

    // The reading as this instrument puts it on the line; empty when it cannot say it.
    std::string Frame(const Reading& reading) const;

private:
    std::string Obey(const Received& received, double now);

    InstrumentSettings settings_;
    CommandDecoder decoder_;
    bool output_;
    bool xoff_ = false;
    double resetUntil_ = -1.0;
};

// How a blocked beam shows on the line: the text protocol can send lines without values;
// otherwise, and on request, the instrument falls silent.
enum class NoSignal { Silence, Frames };

// What the instrument sees: a set value per axis, Gaussian noise, over-range, an interrupted
// beam. A table in motion adds its deviation and blocks the beam from outside.
class ReadingModel {
public:
    ReadingModel(double x, double y, double noise, std::uint64_t seed);

    void SetX(double x) { x_ = x; }
    void SetY(double y) { y_ = y; }
    void SetNoise(double sigma) { noise_ = sigma; }
    void SetOverRange(bool x, bool y) { overX_ = x, overY_ = y; }
    void SetNoSignal(NoSignal form) { noSignal_ = form; }
    // The beam stays blocked until `until`; `form` overrides the usual no-signal form.
    void InterruptBeam(double until, std::optional<NoSignal> form = std::nullopt);

    double X() const { return x_; }
    double Y() const { return y_; }
    double Noise() const { return noise_; }
    bool OverX() const { return overX_; }
    bool OverY() const { return overY_; }
    NoSignal NoSignalForm() const { return noSignal_; }
    bool BeamBlocked(double now) const { return now < beamUntil_; }

    // The reading at `now` with (dx, dy) added; nullopt when the instrument has nothing to
    // send (beam blocked, silent form). `tableMoving` blocks the beam as well.
    std::optional<Reading> Sample(double now, double dx = 0.0, double dy = 0.0,
                                  bool tableMoving = false);

    // Random bytes for line noise.
    std::string Garbage(std::size_t count);

private:
    double x_, y_, noise_;
    bool overX_ = false, overY_ = false;
    NoSignal noSignal_ = NoSignal::Silence;
    double beamUntil_ = -1.0;
    std::optional<NoSignal> beamForm_;
    std::mt19937_64 random_;
    std::normal_distribution<double> normal_{0.0, 1.0};
};

} // namespace devsim
