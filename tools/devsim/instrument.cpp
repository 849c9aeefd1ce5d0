#include "devsim/instrument.h"

#include <cstdio>

namespace devsim {

namespace {

std::string Seconds(double s) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f s", s);
    return buffer;
}

} // namespace

Instrument::Instrument(const InstrumentSettings& settings)
    : settings_(settings), decoder_(settings.protocol), output_(!settings.startIdle) {}

const char* Instrument::Name() const {
    return settings_.protocol == Protocol::Da400 ? "da400" : "elcomat";
}

int Instrument::Baud() const {
    return settings_.protocol == Protocol::Da400 ? kDa400Baud : settings_.model.baud;
}

std::optional<Instrument::Response> Instrument::Receive(std::uint8_t byte, double now) {
    const auto received = decoder_.Feed(byte);
    if (!received) return std::nullopt;
    return Response{received->command, received->bytes, Obey(*received, now)};
}

std::string Instrument::Obey(const Received& received, double now) {
    if (received.command == Command::Unknown) return "not a command, ignored";
    if (settings_.protocol == Protocol::Da400) {
        switch (received.command) {
        case Command::Xoff:
            xoff_ = true;
            return "XOFF, output held";
        case Command::Xon:
            xoff_ = false;
            return "XON, output released";
        case Command::Continuous:
            output_ = true;
            return "continuous output";
        default:
            return "not a command, ignored";
        }
    }
    if (!settings_.model.takesCommands)
        return "model " + std::to_string(settings_.model.code) + " takes no commands, ignored";
    if (Resetting(now)) return "busy with a reset, ignored";
    switch (received.command) {
    case Command::Reset:
        resetUntil_ = now + settings_.resetSeconds;
        // The byte models take up their output again by themselves; the text models wait for
        // the program to ask for it.
        output_ = !settings_.model.text;
        return "reset, silent for " + Seconds(settings_.resetSeconds) +
               (output_ ? ", then output on" : ", then output off until \"A\"");
    case Command::StartOutput:
        output_ = true;
        return "output on";
    case Command::StopOutput:
        output_ = false;
        return "output off";
    case Command::ToggleOutput:
        output_ = !output_;
        return output_ ? "output on" : "output off";
    default:
        return "not a command, ignored";
    }
}

bool Instrument::Talking(double now) const {
    return output_ && !xoff_ && !Resetting(now);
}

std::string Instrument::Frame(const Reading& reading) const {
    switch (settings_.protocol) {
    case Protocol::ElcomatBytes:
        return ElcomatByteFrame(settings_.model, reading);
    case Protocol::ElcomatText:
        return ElcomatTextFrame(settings_.model, reading);
    case Protocol::Da400:
        break;
    }
    return Da400Line(settings_.unit, reading);
}

ReadingModel::ReadingModel(double x, double y, double noise, std::uint64_t seed)
    : x_(x), y_(y), noise_(noise), random_(seed) {}

void ReadingModel::InterruptBeam(double until, std::optional<NoSignal> form) {
    beamUntil_ = until;
    beamForm_ = form;
}

std::optional<Reading> ReadingModel::Sample(double now, double dx, double dy, bool tableMoving) {
    const bool beamCommand = BeamBlocked(now);
    if (beamCommand || tableMoving) {
        const NoSignal form = beamCommand && beamForm_ ? *beamForm_ : noSignal_;
        if (form == NoSignal::Silence) return std::nullopt;
        return Reading{{AxisState::Absent, 0.0}, {AxisState::Absent, 0.0}};
    }
    const auto axis = [&](double value, bool over) {
        if (over) return Axis{AxisState::OverRange, value < 0 ? -1.0 : 1.0};
        const double noise = noise_ > 0 ? noise_ * normal_(random_) : 0.0;
        return Axis{AxisState::Value, value + noise};
    };
    return Reading{axis(x_ + dx, overX_), axis(y_ + dy, overY_)};
}

std::string ReadingModel::Garbage(std::size_t count) {
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random_() & 0xFF);
    return bytes;
}

} // namespace devsim
