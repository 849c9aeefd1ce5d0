#include "acquisition/taylorhobson.h"

#include "base/numbertext.h"
#include "platform/services.h"
#include "settings/reginifile.h"

namespace {

constexpr int kBaudRate = 9600;
// Parity check and continue-transmitting-after-XOFF in the port's flag word.
constexpr unsigned kLineFlags = 0x82;
constexpr int kSettleMs = 200;
constexpr int kCommandPauseMs = 100;

// 1 for X, 2 for Y, 0 for a letter that names no channel.
int channelOf(char letter) {
    switch (letter) {
    case 'A':
    case 'a':
    case 'D':
    case 'd':
    case 'X':
    case 'x':
        return 1;
    case 'B':
    case 'b':
    case 'Y':
    case 'y':
        return 2;
    default:
        return 0;
    }
}

bool isOverRange(std::string_view field) {
    const std::string_view tail = field.substr(field.size() - 5);
    return tail == "$$$.$" || tail == "$.$$$";
}

} // namespace

t_ms_taylorhobson::t_ms_taylorhobson(int modelCode) : t_messsensor("DA 400", 2), model(modelCode) {
    Channel(1)->name = "DA 400 - Ch.X";
    Channel(2)->name = "DA 400 - Ch.Y";
    timeout = kTimeoutMs;
    Clock().SetInterval(kClockMs);
    Clock().SetTickHandler([this] { Tick(); });
}

t_ms_taylorhobson::~t_ms_taylorhobson() {
    // The owner may be half gone already; the waits below dispatch events.
    OnData = nullptr;
    OnStatus = nullptr;
    Stop();
    closePort();
}

bool t_ms_taylorhobson::GetState(int code) const {
    switch (code) {
    case StateCode::Running:
        return const_cast<t_ms_taylorhobson*>(this)->Clock().Running() &&
               (port_ != nullptr || simulation);
    case StateCode::HasReadings:
        return Channel(1)->GetState(t_sensordaten::HasReading) &&
               Channel(2)->GetState(t_sensordaten::HasReading);
    case StateCode::HasValues:
        return Channel(1)->GetState(t_sensordaten::HasValue) ||
               Channel(2)->GetState(t_sensordaten::HasValue);
    case StateCode::PortOpen:
        return port_ != nullptr;
    default:
        return t_messsensor::GetState(code);
    }
}

void t_ms_taylorhobson::SetState(int code, bool value) {
    if (code != StateCode::Running) {
        t_messsensor::SetState(code, value);
    } else if (!value) {
        Stop();
    } else if (!GetState(StateCode::Running)) {
        Start();
    }
}

int t_ms_taylorhobson::PortNumber(int source) const {
    return source == PortSource::InUse ? portNumber : 0;
}

void t_ms_taylorhobson::LoadSettings(int kind, const std::string& file,
                                     const std::string& section) {
    t_reginifile ini(kind, section, file);
    simulation = ini.ReadBool("Hardware-Simulation", false);
}

void t_ms_taylorhobson::SaveSettings(int kind, const std::string& file,
                                     const std::string& section) const {
    if (port_) SaveSpanLimits(*this, kind, file, section);
}

void t_ms_taylorhobson::closePort() {
    int error = 0;
    PortClose(port_, error);
    portNumber = 0;
}

int t_ms_taylorhobson::Open(int port, int) {
    Stop();
    closePort();
    if (port <= 0) return -1;
    port_ = ::PortOpen(port, lastPortError);
    if (port_)
        port_->setArrivalHandler([this] {
            // Take a line as soon as it is there; the clock only has to notice silence.
            if (Clock().Running()) Drain();
        });
    platform::waitDispatching(kSettleMs);
    bool configured = false;
    if (port_) {
        configured = PortConfigure(port_.get(), lastPortError, kBaudRate, 0, kLineFlags, 0, 0, 8);
        platform::waitDispatching(kSettleMs);
    }
    if (!configured || !port_) {
        // A port that cannot run at the instrument's settings is of no use, and keeping it
        // open would lock it against every other program.
        closePort();
        return -1;
    }
    portNumber = port;
    SetState(StateCode::Enabled, true);
    Start();
    return 0;
}

int t_ms_taylorhobson::Start() {
    Stop();
    Channel(1)->Clear(t_sensordaten::ClearMode::MarkInvalid);
    Channel(2)->Clear(t_sensordaten::ClearMode::MarkInvalid);
    if (!simulation && !port_) return -1;
    ClearChannels(t_sensordaten::ClearMode::Empty);
    resetRate();
    // A part line from before the pause would glue onto the first new one.
    lineBuffer_.clear();
    if (lastDataTick_ != 0 && OnStatus) OnStatus(*this, ReadingsLost);
    lastDataTick_ = 0;
    SendCommands(true);
    Clock().SetRunning(true);
    return 0;
}

void t_ms_taylorhobson::Stop() {
    Clock().SetRunning(false);
    SendCommands(false);
    resetRate();
}

void t_ms_taylorhobson::SendCommands(bool start) {
    auto send = [this](std::string_view command) {
        // The wait may close the port under us (Open or destruction from an event).
        if (!port_) return;
        PortWrite(port_.get(), lastPortError, command);
        platform::waitDispatching(kCommandPauseMs);
    };
    send(std::string_view(&kXoff, 1));
    if (!start) return;
    send(std::string_view(&kXon, 1));
    send("C");
    send("C");
}

void t_ms_taylorhobson::Tick() {
    DeviceTick([this] { Drain(); }, ReadingsLost);
}

void t_ms_taylorhobson::Drain() {
    // Feed raises OnData, whose handler may wait dispatching events, among them the next
    // arrival: that must not read bytes into the line being taken apart.
    if (draining_) return;
    draining_ = true;
    int error = 0;
    while (port_ && PortInQueue(port_.get(), error) > 0 && error == 0) {
        char byte = 0;
        const int count = PortRead(port_.get(), lastPortError, &byte, 1);
        // A port that claims bytes but delivers none would keep us here for ever.
        if (count != 1 || lastPortError != 0) break;
        BytesArrived();
        Feed(byte);
    }
    draining_ = false;
}

void t_ms_taylorhobson::Feed(char byte) {
    lineBuffer_.push_back(byte);
    if (byte == '\r') {
        const std::string line = std::move(lineBuffer_);
        lineBuffer_.clear();
        if (ParseLine(line) == Taken) {
            FrameAccepted();
            // The values are in the channels already; this counts the reading and tells the owner.
            constexpr int untouched = ReadingStatus::Untouched;
            NewReading({ChannelReading{untouched, 0.0},
                        {untouched, 0.0},
                        {untouched, 0.0},
                        {untouched, 0.0}});
        }
    } else if (lineBuffer_.size() > kMaxLine) {
        lineBuffer_.clear();
        FrameDamaged();
    }
}

int t_ms_taylorhobson::ParseLine(std::string_view line) {
    // A line feed left over from a CR LF line end counts as leading white space.
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t' || line.front() == '\n'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (line.empty() || line.back() != '\r') return NothingTaken;
    line.remove_suffix(1);
    // At least a head character, a channel letter and one six-character field.
    if (line.size() <= 7) return NothingTaken;

    const double factor =
        (line.front() == 'S' || line.front() == 's') ? kArcSecondsPerMilliradian : 1.0;
    int result = NothingTaken;
    while (line.size() > 6) {
        const std::string_view field = line.substr(line.size() - 6);
        const char letter = line[line.size() - 7];
        line.remove_suffix(7);

        bool numeric = false;
        double number = ParseNumber(field, 0.0, &numeric);
        bool invalid = false;
        if (numeric && number != 0.0) {
            invalid = model == DA400 && (number < -kDa400Range || number > kDa400Range);
        } else if (!numeric && isOverRange(field)) {
            invalid = true;
            number = 0.0;
        } else {
            continue; // zero means the instrument has nothing for this axis
        }
        const int channel = channelOf(letter);
        if (channel == 0) continue;
        Channel(channel)->Put(invalid, number * factor);
        result = Taken;
    }
    return result;
}

t_wek_taylorhobson::t_wek_taylorhobson(int modelCode, int depth, bool simulationOn)
    : t_ms_taylorhobson(modelCode) {
    hasPort = false;
    simulation = simulationOn;
    SetDepth(depth);
}
