#include "acquisition/elcomat.h"

#include "base/numbertext.h"
#include "platform/services.h"
#include "settings/reginifile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

// The keys of an ELCOMAT's own settings in its sensor section.
constexpr char kWaitsKey[] = "Wartezeiten";
constexpr char kRemoteViaDsrKey[] = "Remote-via-DSR";
constexpr char kRemoteViaRingKey[] = "Remote-via-Ring";
constexpr char kRemoteViaTimerKey[] = "Remote-via-Timer";
constexpr char kClockIntervalKey[] = "Messwert-Takt";
constexpr char kTimeoutKey[] = "Messwert-Timeout";

// The remote switch is served by one ELCOMAT at a time; the timer thread reads these only
// while holding the critical section, the window thread changes them only holding it.
t_elcomat* g_remoteTarget = nullptr;
bool g_remoteReentry = false;
platform::SerialPort* g_remotePort = nullptr;
// One trigger waiting for the window thread is enough: while the switch stays pressed the
// timer would otherwise queue a call every 2 ms faster than a busy window thread takes them.
std::atomic<bool> g_triggerPosted{false};

// 24-bit two's complement, least significant byte first.
std::int32_t value24(const std::string& buffer, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(buffer[i]));
    };
    std::uint32_t raw = byte(at) | (byte(at + 1) << 8) | (byte(at + 2) << 16);
    if (raw & 0x800000u) raw |= 0xFF000000u;
    return static_cast<std::int32_t>(raw);
}

std::vector<std::string_view> splitAtBlanks(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

} // namespace

// ---------------------------------------------------------------------------------------------

bool t_elcomatdaten::IsValidCode(int code) {
    switch (code) {
    case ModelCode::ShortRangeOneAxis:
    case ModelCode::ByteFine:
    case ModelCode::ShortRangeTwoAxis:
    case ModelCode::Byte:
    case ModelCode::Text:
    case ModelCode::TextFine:
    case 100: // without a row of its own: a long-range two-axis byte model
        return true;
    default:
        return false;
    }
}

void t_elcomatdaten::SetModel(int code) {
    model_ = static_cast<std::uint8_t>(IsValidCode(code) ? code : ModelCode::None);
    range_ = model_ == ModelCode::None ? 0 : shortRange() ? 1050 : 10000;
    frameLength_ = twoAxis() ? 6 : 3;
}

int ChooseElcomatModel(int kind, const std::string& file, const std::string& section) {
    t_reginifile ini(kind, section, file);
    // Room for one item more than allowed, so a longer list shows in the count.
    std::array<std::int32_t, 3> entries{0, 0, 0};
    const int n = ini.ReadIntegerList(kElcomatRangeKey, 3, entries);
    using Code = t_elcomatdaten::ModelCode;
    if (n == 1 && entries[0] == 1) return Code::ShortRangeTwoAxis;
    if (n == 2 && entries[0] == 1)
        return entries[1] == 1 ? Code::ShortRangeOneAxis : Code::ShortRangeTwoAxis;
    const bool text = ini.ReadBool(kElcomatTextProtocolKey, true);
    const bool high = ini.ReadBool(kElcomatHighResolutionKey, false);
    if (text) return high ? Code::TextFine : Code::Text;
    return high ? Code::ByteFine : Code::Byte;
}

bool ElcomatSimulationChosen(int kind, const std::string& file, const std::string& section) {
    t_reginifile ini(kind, section, file);
    return ini.ReadBool("ELC-Simulation", false);
}

void SetRemotePortHandle(platform::SerialPort* port) {
    std::lock_guard lock(platform::criticalSection());
    g_remotePort = port;
}

platform::SerialPort* RemotePortHandle() {
    std::lock_guard lock(platform::criticalSection());
    return g_remotePort;
}

// ---------------------------------------------------------------------------------------------

t_elcomat::t_elcomat(int modelCode, bool simulationOn)
    : t_rs232_messsensor("ELCOMAT", simulationOn, 2), model_(modelCode),
      self_(std::make_shared<t_elcomat*>(this)) {
    timeout = 600;
    Clock().SetInterval(200);
    Clock().SetTickHandler([this] { Tick(); });
    port_->OnSetup = [](t_rs232& port, platform::LineSettings& settings) {
        port.sendPause = 100;
        port.line = t_rs232::Line{2400, 8, 0, 0};
        settings.baudRate = 2400;
        settings.dataBits = 8;
        settings.parity = platform::Parity::None;
        settings.stopBits = platform::StopBits::One;
    };
    // A frame reaches its channel as soon as its last byte is in, not up to a tick later: the
    // operator watches the reading settle. Timeouts stay with the tick.
    port_->Port().setArrivalHandler([this] {
        if (Clock().Running()) Drain();
    });
}

t_elcomat::~t_elcomat() {
    StopRemote();
    {
        std::lock_guard lock(platform::criticalSection());
        if (g_remoteTarget == this) g_remoteTarget = nullptr;
        if (g_remotePort == &port_->Port()) g_remotePort = nullptr;
    }
    port_->Port().setArrivalHandler(nullptr);
    self_.reset();
    StopElcomat();
}

bool t_elcomat::GetState(int code) const {
    switch (code) {
    case StateCode::Running:
        return (simulation || port_->IsOpen()) && const_cast<t_elcomat*>(this)->Clock().Running();
    case StateCode::HasReadings:
    case StateCode::HasValues: {
        const int kind =
            code == StateCode::HasReadings ? t_sensordaten::HasReading : t_sensordaten::HasValue;
        return Channel(1)->GetState(kind) && (!model_.twoAxis() || Channel(2)->GetState(kind));
    }
    case StateCode::RemoteTrigger:
        return remoteWorker_ != nullptr || remoteTimer_ != nullptr;
    default:
        return t_rs232_messsensor::GetState(code);
    }
}

void t_elcomat::SetState(int code, bool value) {
    if (code == StateCode::ElcomatRunning) {
        if (!value)
            StopElcomat();
        else if (!GetState(StateCode::Running))
            StartElcomat();
    } else if (code == StateCode::RemoteTrigger) {
        SwitchRemote(value);
    } else {
        t_rs232_messsensor::SetState(code, value);
    }
}

int t_elcomat::Open(int port, int) {
    if (!simulation && !OpenWithSettings(port, model_.baudRate(), 8, 0, 0)) return -1;
    return StartElcomat() == 0 ? 0 : -1;
}

void t_elcomat::LoadSettings(int kind, const std::string& file, const std::string& section) {
    t_rs232_messsensor::LoadSettings(kind, file, section);
    t_reginifile ini(kind, section, file);
    // Unreadable items stay out of every range and so leave their wait as it is.
    std::array<std::int32_t, 4> stored{-1, -1, -1, -1};
    if (ini.ReadIntegerList(kWaitsKey, 4, stored) == 3) {
        static constexpr std::array<std::pair<int, int>, 3> ranges{
            {{500, 10000}, {0, 5000}, {0, 1000}}};
        for (std::size_t i = 0; i < 3; ++i)
            if (stored[i] >= ranges[i].first && stored[i] <= ranges[i].second)
                waits[i] = static_cast<std::uint16_t>(stored[i]);
    }
    remoteViaDsr = ini.ReadBool(kRemoteViaDsrKey, remoteViaDsr);
    remoteViaRing = ini.ReadBool(kRemoteViaRingKey, remoteViaRing);
    remoteViaTimer = ini.ReadBool(kRemoteViaTimerKey, remoteViaTimer);
}

void t_elcomat::SaveSettings(int kind, const std::string& file, const std::string& section) const {
    t_rs232_messsensor::SaveSettings(kind, file, section);
    t_reginifile ini(kind, section, file);
    const std::array<std::int32_t, 3> stored{waits[0], waits[1], waits[2]};
    ini.WriteIntegerList(kWaitsKey, 3, false, stored);
    ini.WriteBool(kRemoteViaDsrKey, remoteViaDsr);
    ini.WriteBool(kRemoteViaRingKey, remoteViaRing);
    ini.WriteBool(kRemoteViaTimerKey, remoteViaTimer);
}

// --- commands --------------------------------------------------------------------------------

bool t_elcomat::Command(std::uint8_t c) {
    if (simulation) return true;
    port_->defaultContext = t_rs232::ElcomatCommand;
    std::string bytes;
    if (model_.textProtocol())
        bytes = {static_cast<char>(c), static_cast<char>(kCr)};
    else
        bytes = {static_cast<char>(kStx), static_cast<char>(c), static_cast<char>(kEtx)};
    return port_->Send(bytes) == static_cast<int>(bytes.size());
}

bool t_elcomat::Reset() {
    if (simulation) return true;
    bool ok = false;
    if (model_.textProtocol())
        ok = Command('d');
    else if (model_.shortRange())
        ok = Command(0x00);
    platform::waitDispatching(waits[ResetWait]);
    // The reset ends the instrument's automatic output: switch it on again.
    if (ok && model_.textProtocol()) ok = Command('A');
    return ok;
}

bool t_elcomat::ToggleTransfer() {
    if (simulation) return true;
    bool ok = false;
    if (model_.textProtocol())
        ok = Command(dataFlowing_ ? 's' : 'A');
    else if (model_.shortRange())
        ok = Command(0x40);
    platform::waitDispatching(waits[ToggleWait]);
    return ok;
}

// --- frame assembly --------------------------------------------------------------------------

void t_elcomat::Feed(std::uint8_t b) {
    if (model_.textProtocol())
        FeedText(b);
    else
        FeedBytes(b);
}

void t_elcomat::FeedBytes(std::uint8_t b) {
    std::string& buffer = receiveBuffer_;
    buffer.push_back(static_cast<char>(b));
    const std::size_t frameSize = static_cast<std::size_t>(model_.frameLength()) + 2;
    if (buffer.size() < frameSize) return;
    for (;;) {
        const std::size_t stx = buffer.find(static_cast<char>(kStx));
        if (stx == std::string::npos) {
            buffer.clear();
            FrameDamaged();
            return;
        }
        if (buffer.size() - stx < frameSize) return;
        if (stx > 0) FrameDamaged();
        buffer.erase(0, stx);
        if (ParseByteFrame(0)) {
            buffer.erase(0, frameSize);
        } else {
            buffer.erase(0, 1);
            FrameDamaged();
        }
    }
}

bool t_elcomat::ParseByteFrame(std::size_t start) {
    const std::string& buffer = receiveBuffer_;
    const std::size_t length = static_cast<std::size_t>(model_.frameLength());
    if (buffer.size() < start + length + 2) return false;
    if (static_cast<std::uint8_t>(buffer[start]) != kStx ||
        static_cast<std::uint8_t>(buffer[start + length + 1]) != kEtx)
        return false;
    const double divisor = model_.fineResolution() ? 1000.0 : 100.0;
    const double x = value24(buffer, start + 1) / divisor;
    const double y = model_.twoAxis() ? value24(buffer, start + 4) / divisor : 0.0;
    ApplyFrame(true, x, model_.twoAxis(), y);
    return true;
}

void t_elcomat::FeedText(std::uint8_t b) {
    std::string& buffer = receiveBuffer_;
    buffer.push_back(static_cast<char>(b));
    for (;;) {
        const std::size_t cr = buffer.find(static_cast<char>(kCr));
        if (cr == std::string::npos) {
            if (buffer.size() > static_cast<std::size_t>(kTextLineLimit)) buffer.clear();
            return;
        }
        const std::string line = buffer.substr(0, cr);
        buffer.erase(0, cr + 1);
        if (ParseTextLine(line)) continue;
        FrameDamaged();
        // Line noise before a line must not cost the line: the line starts after the last
        // byte that no line contains. Shortening it byte by byte instead could turn the rest
        // of a damaged line (say "11 003 …") into a line that parses, with a wrong reading.
        const std::size_t foreign = line.find_last_not_of("0123456789 +-.");
        if (foreign != std::string::npos && foreign + 1 < line.size())
            ParseTextLine(line.substr(foreign + 1));
    }
}

bool t_elcomat::ParseTextLine(const std::string& line) {
    const std::vector<std::string_view> tokens = splitAtBlanks(line);
    if (tokens.size() < 4) return false;
    bool valid = false;
    const int first = ParseInteger(tokens[0], 0, 0, 0, &valid);
    if (!valid || first < 1 || first > 4) return false;
    const std::string_view flags = tokens[1];
    if (flags.size() != 3 || (flags[0] != '0' && flags[0] != '1') || flags[1] < '0' ||
        flags[1] > '2' || flags[2] < '0' || flags[2] > '3')
        return false;
    bool xValid = false, yValid = false;
    const double x = ParseNumber(tokens[2], 0.0, &xValid);
    const double y = ParseNumber(tokens[3], 0.0, &yValid);
    if (!xValid || !yValid) return false;
    const int present = flags[2] - '0';
    ApplyFrame((present & 1) != 0, x, (present & 2) != 0, y);
    return true;
}

void t_elcomat::ApplyFrame(bool xPresent, double x, bool yPresent, double y) {
    FrameAccepted();
    dataFlowing_ = true;
    const double range = model_.range();
    const auto reading = [range](bool present, double v) {
        const int status = !present               ? ReadingStatus::NoReading
                           : std::fabs(v) > range ? ReadingStatus::Invalid
                                                  : ReadingStatus::Valid;
        return ChannelReading{status, v};
    };
    NewReading({reading(xPresent, x), reading(yPresent, y),
                ChannelReading{ReadingStatus::Untouched, 0.0},
                ChannelReading{ReadingStatus::Untouched, 0.0}});
}

// --- tick ------------------------------------------------------------------------------------

void t_elcomat::Drain() {
    if (simulation || draining_) return;
    draining_ = true;
    char bytes[256];
    for (;;) {
        const int waiting = port_->QueueCount(t_rs232::QueueKind::Input);
        if (waiting <= 0) break;
        const int n = port_->Read(bytes, std::min(waiting, static_cast<int>(sizeof bytes)));
        // A failing read would otherwise spin here while the queue still reports bytes.
        if (n <= 0 || port_->lastError != 0) break;
        BytesArrived();
        for (int i = 0; i < n; ++i)
            Feed(static_cast<std::uint8_t>(bytes[i]));
    }
    draining_ = false;
}

void t_elcomat::Tick() {
    DeviceTick([this] { Drain(); }, ReadingsLost);
    if (lastDataTick_ == 0) dataFlowing_ = false;
}

int t_elcomat::StartElcomat() {
    StopElcomat();
    Channel(1)->Zero(true);
    Channel(2)->Zero(true);
    if (!simulation && !port_->IsOpen()) return -1;
    // A partial frame from before the stop would be glued to the first new bytes.
    receiveBuffer_.clear();
    ClearChannels(t_sensordaten::ClearMode::Empty);
    resetRate();
    if (lastDataTick_ != 0 && OnStatus) OnStatus(*this, ReadingsLost);
    lastDataTick_ = 0;
    lastByteTick_ = platform::nowMs();
    Clock().SetRunning(true);
    return 0;
}

void t_elcomat::StopElcomat() {
    Clock().SetRunning(false);
    resetRate();
    dataFlowing_ = false;
}

// --- remote trigger --------------------------------------------------------------------------

bool t_elcomat::RemoteLineActive() const {
    std::lock_guard lock(platform::criticalSection());
    if (!g_remotePort) return false;
    const std::optional<platform::ModemLines> lines = g_remotePort->modemLines();
    if (!lines) return false;
    return (remoteViaDsr && lines->dsr) || (remoteViaRing && lines->ri);
}

void t_elcomat::RemotePoll() {
    if (RemoteLineActive() && OnData) OnData(*this, RemoteTrigger, false);
}

void t_elcomat::RemoteTimerCallback() {
    // Runs on the timer thread: only the modem lines are read here; the trigger itself goes to
    // the window thread, where the measurement's handlers may touch windows.
    std::lock_guard lock(platform::criticalSection());
    if (g_remoteReentry || !g_remoteTarget) return;
    g_remoteReentry = true;
    t_elcomat* target = g_remoteTarget;
    if (target->RemoteLineActive() && !g_triggerPosted.exchange(true)) {
        std::weak_ptr<t_elcomat*> weak = target->self_;
        platform::services().postToWindowThread([weak] {
            g_triggerPosted = false;
            if (std::shared_ptr<t_elcomat*> alive = weak.lock()) (*alive)->DeliverRemoteTrigger();
        });
    }
    g_remoteReentry = false;
}

void t_elcomat::DeliverRemoteTrigger() {
    // The trigger may have been switched off since the timer saw the line.
    if (!remoteTimer_ || g_remoteTarget != this) return;
    if (OnData) OnData(*this, RemoteTrigger, false);
}

void t_elcomat::StopRemote() {
    // Safe from inside the worker's own hand-over (an OnData handler switching it off).
    t_mythread::StopWorker(remoteWorker_);
    if (remoteTimer_) {
        remoteTimer_->stop();
        remoteTimer_.reset();
    }
}

void t_elcomat::SwitchRemote(bool on) {
    {
        std::lock_guard lock(platform::criticalSection());
        if (on)
            g_remoteTarget = this;
        else if (g_remoteTarget == this)
            g_remoteTarget = nullptr;
    }
    StopRemote();
    if (!on) return;
    if (remoteViaTimer) {
        remoteTimer_ = platform::services().createPeriodicTimer();
        if (!remoteTimer_->start(2, &t_elcomat::RemoteTimerCallback)) remoteTimer_.reset();
    } else {
        // The worker's pause between polls still catches a short press of the switch.
        if (!t_mythread::StartWorker(remoteWorker_, this, 3,
                                     [this](t_messsensor*, t_mythread&) { RemotePoll(); }))
            remoteWorker_.reset();
    }
}

// ---------------------------------------------------------------------------------------------

t_wek_elcomat::t_wek_elcomat(int modelCode, int depth, bool simulationOn)
    : t_elcomat(modelCode, simulationOn) {
    hasPort = false;
    SetDepth(depth);
    simAmplitude[0] = 20.0;
    simAmplitude[1] = 20.0;
}

void t_wek_elcomat::LoadSettings(int kind, const std::string& file, const std::string& section) {
    t_elcomat::LoadSettings(kind, file, section);
    t_reginifile ini(kind, section, file);
    Clock().SetInterval(ini.ReadInteger(kClockIntervalKey, Clock().Interval(), 1000, 20));
    SetTiming(TimingKind::Timeout,
              ini.ReadInteger(kTimeoutKey, static_cast<std::int32_t>(timeout), 4000, 100));
}

void t_wek_elcomat::SaveSettings(int kind, const std::string& file,
                                 const std::string& section) const {
    t_elcomat::SaveSettings(kind, file, section);
    t_reginifile ini(kind, section, file);
    ini.WriteInteger(kClockIntervalKey, const_cast<t_wek_elcomat*>(this)->Clock().Interval());
    ini.WriteInteger(kTimeoutKey, static_cast<std::int32_t>(timeout));
}

double t_wek_elcomat::Sawtooth(double secondsOfDay) const {
    const double period = simAmplitude[1];
    if (!(period > 0.0)) return 0.0; // no period: no sawtooth rather than a division by zero
    const double phase = secondsOfDay / period;
    return 2.0 * (phase - std::floor(phase)) - 1.0;
}

std::array<double, 4> t_wek_elcomat::Simulate() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const double fraction =
        std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds))
            .count();
    const double t = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double s = Sawtooth(t);
    return {4.0 * unit(random_) + simOffset[0],
            100.0 * std::pow(s, 7) + 4.0 * unit(random_) + simOffset[1], 0.0, 0.0};
}
