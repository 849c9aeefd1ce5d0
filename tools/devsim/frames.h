#pragma once
#include <cstdint>
#include <optional>
#include <string>

// What the simulated instruments put on the line and how they read what the program sends
// them. Everything here is a pure function of its arguments, so the bytes can be checked one
// by one without a terminal.

namespace devsim {

// What one axis of the instrument has to say at one moment.
enum class AxisState {
    Value,     // a reading, `value` seconds of arc
    OverRange, // the light spot is off the detector; only the sign of `value` counts
    Absent,    // no reading on this axis (beam interrupted)
};

struct Axis {
    AxisState state = AxisState::Value;
    double value = 0.0;
};

struct Reading {
    Axis x, y;
};

enum class Protocol { ElcomatBytes, ElcomatText, Da400 };

// The properties of an ELCOMAT model the program tells apart by its model code.
struct ElcomatModel {
    int code = 0;
    bool twoAxis = false;
    bool fine = false;  // byte protocol in thousandths instead of hundredths of a second
    bool text = false;  // text protocol instead of framed bytes
    double range = 0.0; // the largest absolute reading the program accepts
    int baud = 0;
    // Only the short-range byte models (1 and 6) and the text models understand the remote
    // commands; the long-range byte models have none.
    bool takesCommands = false;
};

// nullopt for a code that names no model of the instrument.
std::optional<ElcomatModel> ElcomatModelFor(int code);

constexpr int kDa400Baud = 9600;
constexpr double kArcSecondsPerMilliradian = 206.26480624709635;

// The byte frame: STX, X as 24-bit two's complement (least significant byte first, in
// hundredths or thousandths of a second), Y the same for two-axis models, ETX. A value beyond
// 24 bits and an over-range axis are sent as the 24-bit limit of their sign. Empty when the
// reading has an absent axis: this protocol has no way to say "no value".
std::string ElcomatByteFrame(const ElcomatModel& model, const Reading& reading);

// The text line "1 0 0 m X Y" + CR, where m says which values are present (1 X, 2 Y, 3 both,
// 0 none); an absent axis is written as 0, an over-range axis as 99999.99 with its sign, so
// that the program sees it beyond the range. Two decimals, three for the fine model.
std::string ElcomatTextFrame(const ElcomatModel& model, const Reading& reading);

// The value an over-range axis is reported with in the text protocol.
constexpr double kTextOverRangeValue = 99999.99;

enum class Da400Unit { ArcSeconds, Milliradians };

// One six-character field: the value in the display unit with as many decimals (4 down to 1)
// as fit; a value that does not fit, and an over-range axis, become the over-range marker
// "$$$.$" (seconds) or "$.$$$" (milliradians) behind the sign.
std::string Da400Field(Da400Unit unit, const Axis& axis);

// The line: "S" (milliradians) or "A" (seconds of arc), then "X" and its field, "Y" and its
// field, CR. An absent axis leaves its letter and field out; empty when both are absent.
std::string Da400Line(Da400Unit unit, const Reading& reading);

// Line time of a frame of `bytes` bytes at `baud` with 8N1 framing (10 bits a byte): the
// highest frame rate the line can carry.
double MaxFrameRate(int baud, std::size_t bytes);

// What the program asks of the instrument.
enum class Command {
    Reset,        // ELCOMAT "d" (text) or 0x00 (bytes)
    StartOutput,  // ELCOMAT "A": automatic output on
    StopOutput,   // ELCOMAT "s": output off
    ToggleOutput, // ELCOMAT byte command 0x40
    Xoff,         // DA 400 0x13: stop sending
    Xon,          // DA 400 0x11: go on sending
    Continuous,   // DA 400 "C": continuous output
    Unknown,      // anything else; `text` shows the bytes
};

struct Received {
    Command command;
    std::string bytes; // as received
};

// Collects the bytes the program sends and recognises its commands: text commands are one
// character and CR, byte commands STX, the command byte, ETX, the DA 400's commands single
// bytes.
class CommandDecoder {
public:
    explicit CommandDecoder(Protocol protocol) : protocol_(protocol) {}
    // Returns a command when this byte completed one.
    std::optional<Received> Feed(std::uint8_t byte);

private:
    std::optional<Received> FeedText(std::uint8_t byte);
    std::optional<Received> FeedBytes(std::uint8_t byte);

    Protocol protocol_;
    std::string pending_;
};

// "0x02 0x40 0x03" style text of raw bytes, printable characters as themselves in quotes.
std::string DescribeBytes(const std::string& bytes);

} // namespace devsim
