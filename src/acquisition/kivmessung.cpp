#include "acquisition/kivmessung.h"

#include "acquisition/clipbrdmesssensor.h"
#include "acquisition/elcomat.h"
#include "acquisition/msmanuell.h"
#include "acquisition/readingformat.h"
#include "acquisition/taylorhobson.h"
#include "settings/elcglobalobject.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/numbertext.h"
#include "base/shellcommand.h"
#include "data/kivdaten.h"
#include "platform/services.h"
#include "settings/reginifile.h"
#include "templates/kivvorlage.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using SensorQueryKind = t_elcglobalobject::SensorQueryKind;
using StateCode = t_messsensor::StateCode;
constexpr int FirstActiveChannel = t_kivdaten::ChannelNumber::FirstActive;

const char* const kElcomatSection = "Hardware\\Elcomat";
const char* const kDa400Section = "Hardware\\TH-DA400";
const char* const kClipboardSection = "Hardware\\Clipboard";

} // namespace

t_kiv_messung::t_kiv_messung(t_elcglobalobject& settings, int storeKind, std::string storeFile)
    : settings_(settings), storeKind_(storeKind), storeFile_(std::move(storeFile)) {
    auto elcomat = std::make_unique<t_wek_elcomat>(
        ChooseElcomatModel(storeKind_, storeFile_, kElcomatSection),
        settings_.SensorQuery(kElcomatSensor, SensorQueryKind::SensorDepth),
        ElcomatSimulationChosen(storeKind_, storeFile_, kElcomatSection));
    SetSensorName(kElcomatSensor, elcomat->Name());
    elcomat->Clock().SetInterval(60);
    elcomat->timeout = 200;
    elcomat->LoadSettings(storeKind_, storeFile_, kElcomatSection);
    elcomat->simOffset[0] = elcomat->simOffset[1] = 40.0;
    bindSensorEvents(*elcomat);
    sensors_[kElcomatSlot] = std::move(elcomat);

    auto manual = std::make_unique<t_wek_msmanuell>();
    manual->OnData = [this](t_messsensor& s, int kind, bool) { OnSensorData(s, kind); };
    manual->SetState(StateCode::Running, true);
    sensors_[kManualSlot] = std::move(manual);

    auto clipboard = std::make_unique<t_wek_msclipbrd>(settings_.clipboardDepth);
    clipboard->LoadSettings(storeKind_, storeFile_, kClipboardSection);
    clipboard->SetState(StateCode::Running, true);
    sensors_[kClipboardSlot] = std::move(clipboard);

    auto da400 = std::make_unique<t_wek_taylorhobson>(
        t_ms_taylorhobson::DA400, settings_.SensorQuery(kDa400Sensor, SensorQueryKind::SensorDepth),
        false);
    da400->LoadSettings(storeKind_, storeFile_, kDa400Section);
    SetSensorAvailable(kDa400Sensor, true);
    SetSensorName(kDa400Sensor, da400->Name());
    bindSensorEvents(*da400);
    sensors_[kDa400Slot] = std::move(da400);

    watchdog_.SetInterval(kWatchdogIntervalMs);
    watchdog_.SetTickHandler([this] { CheckWatchdogs(); });

    // A block the operator configured (settings loaded before the process is made) stays; the
    // flow control's defaults fill in only for a block it would refuse.
    t_kivmw::Block configured{};
    std::copy_n(settings_.measurementParameters.begin(), configured.size(), configured.begin());
    if (flowControl_.Import(configured) != 0) {
        const t_kivmw::Block block = flowControl_.Export();
        std::copy(block.begin(), block.end(), settings_.measurementParameters.begin());
    }
}

t_kiv_messung::~t_kiv_messung() {
    destroying_ = true;
    watchdog_.SetRunning(false);
    flowControl_.Watch(nullptr, flowControl_.GetBoundMin(), flowControl_.GetBoundMax(),
                       flowControl_.GetDeadlockBound());
    for (auto* channel : dataChannels_)
        if (channel) channel->OnChange = nullptr;
    for (auto& sensor : sensors_)
        if (sensor) {
            sensor->OnData = nullptr;
            sensor->OnStatus = nullptr;
            sensor->Stop(true);
        }
    for (auto& sensor : sensors_)
        sensor.reset();
}

void t_kiv_messung::bindSensorEvents(t_messsensor& sensor) {
    sensor.OnData = [this](t_messsensor& s, int kind, bool) { OnSensorData(s, kind); };
    sensor.OnStatus = [this](t_messsensor& s, int) { OnSensorData(s, t_messsensor::StatusChange); };
}

std::uint32_t t_kiv_messung::now() const {
    return platform::nowMs();
}
bool t_kiv_messung::option(int bit) const {
    return settings_.Flag(bit);
}
bool t_kiv_messung::option2(int bit) const {
    return settings_.Flag2(bit);
}

void t_kiv_messung::refresh(int code, int flag) {
    if (view_) view_->Refresh(code, flag);
    if (signTest_ && (code == RefreshCode::Readings || code == RefreshCode::ChannelChange))
        signTest_->Refresh(RefreshCode::Readings, 0);
}

void t_kiv_messung::signal(bool success) const {
    settings_.acousticSignals[success ? 0 : 1].PlaySignal();
}

t_messsensor* t_kiv_messung::Sensor(int slot) const {
    return slot >= 1 && slot <= kSlots ? sensors_[static_cast<size_t>(slot)].get() : nullptr;
}

t_wek_elcomat* t_kiv_messung::Elcomat() const {
    return dynamic_cast<t_wek_elcomat*>(Sensor(kElcomatSlot));
}

t_sensordaten* t_kiv_messung::DataChannel(int index) const {
    return index >= 1 && index <= 3 ? dataChannels_[static_cast<size_t>(index)] : nullptr;
}

bool t_kiv_messung::ownsChannel(int slot, const t_sensordaten* channel) const {
    const t_messsensor* sensor = Sensor(slot);
    return channel && sensor && sensor->ChannelIndex(channel) > 0;
}

bool t_kiv_messung::Query(int code) const {
    const bool running = state_ >= Running && state_ <= Complete;
    const bool stepKeys =
        running && autoState_ != AutoMode::WaitingTimes && !option2(FlowControlOn);
    switch (code) {
    case QueryCode::HasElcomat:
        return Elcomat() != nullptr;
    case QueryCode::HasClipboard:
        return dynamic_cast<t_wek_msclipbrd*>(Sensor(kClipboardSlot)) != nullptr;
    case QueryCode::Running:
        return running;
    case QueryCode::Complete:
        return state_ == Complete;
    case QueryCode::Forward:
        return settings_.measuringDirection[0] != 0;
    case QueryCode::Active:
        return state_ > Idle;
    case QueryCode::CanStepBack:
        return stepKeys && step_ > 1;
    case QueryCode::CanStepForward:
        return stepKeys && step_ < totalSteps_;
    case QueryCode::WaitingTimeOver: {
        if (!running || paused_) return false;
        const double wait = settings_.waitingTimes[state_ == Running ? 0 : 1].Value();
        return (now() - waitStart_) / 1000.0 >= wait;
    }
    case QueryCode::ReadingAllowed:
        return !captured_ || now() - lastCaptureTick_ >= 1000.0 * settings_.minimumInterval.Value();
    case QueryCode::HasView:
        return view_ != nullptr;
    case QueryCode::ViewVisible:
        return view_ && view_->IsVisible();
    case QueryCode::FlowControlActive:
        return option2(FlowControlOn) && flowControl_.Running();
    default:
        return false;
    }
}

double t_kiv_messung::WaitingTimeElapsed() const {
    if (!Query(QueryCode::Running) || paused_) return 0.0;
    const double wait = settings_.waitingTimes[state_ == Running ? 0 : 1].Value();
    if (wait <= 0.0) return 1.0;
    return std::clamp((now() - waitStart_) / 1000.0 / wait, 0.0, 1.0);
}

bool t_kiv_messung::storedChannel(int i) const {
    return ChannelQuery(i, ChannelKind::Stored);
}
bool t_kiv_messung::inverted(int i) const {
    return ChannelQuery(i, ChannelKind::Inverted);
}

bool t_kiv_messung::ChannelQuery(int index, int kind) const {
    if ((kind == ChannelKind::Manual || kind == ChannelKind::Clipboard) && index == 0) {
        for (int i = 1; i <= 3; ++i)
            if (ChannelQuery(i, kind)) return true;
        return false;
    }
    const t_sensordaten* channel = DataChannel(index);
    switch (kind) {
    case ChannelKind::Assigned:
        return channel != nullptr;
    case ChannelKind::Device:
        return channel && !ownsChannel(kManualSlot, channel);
    case ChannelKind::Manual:
        return ownsChannel(kManualSlot, channel);
    case ChannelKind::Stored: {
        if ((index != 1 && index != 2) || !record_) return false;
        const t_kivscandaten* series = record_->Channel(index - 1);
        return series && series->active;
    }
    case ChannelKind::Inverted: {
        if (index < 1 || index > 3) return false;
        bool on = settings_.channelInversion[static_cast<size_t>(index - 1)] != 0;
        if (state_ > Idle && settings_.SignRuleInverted(index)) on = !on;
        return on;
    }
    case ChannelKind::Clipboard:
        return ownsChannel(kClipboardSlot, channel);
    default:
        return false;
    }
}

int t_kiv_messung::FirstChannel() const {
    for (int i = 1; i <= 3; ++i)
        if (DataChannel(i)) return i;
    return 0;
}

void t_kiv_messung::OnSensorData(t_messsensor& sensor, int kind) {
    if (Query(QueryCode::Running) && option2(FlowControlOn) && !paused_) {
        driveFlowControl(sensor, kind);
        return;
    }
    if (!view_) {
        // The sign test runs before any measurement; it only wants the readings.
        if (signTest_) signTest_->Refresh(RefreshCode::Readings, 0);
        return;
    }
    refresh(RefreshCode::Readings);
    if (!Query(QueryCode::Running)) return;
    if (kind == t_messsensor::RemoteTrigger && Elcomat()) {
        if (!option(RemoteControl)) return;
        // A box waits for the operator (the process is paused while it is open): the trigger
        // acknowledges a notice, and takes no reading underneath any box.
        if (paused_) {
            platform::services().messageBoxes().confirmOpenNotice();
            return;
        }
        if (Query(QueryCode::ReadingAllowed)) {
            if (completionPending_) {
                if (mayFinish() && option(EndByRemote)) Finish(FinishCode::Completed);
            } else if (Capture(ByRemote) == NoValue) {
                Pause(true, kMissingValueMessage);
            }
        }
        refresh(RefreshCode::State);
        return;
    }
    (void)sensor;
    if (autoState_ == AutoMode::WaitingTimes && !paused_) {
        if (Query(QueryCode::Complete) && !option(EndByRemote)) {
            autoState_ = AutoMode::Off;
            refresh(RefreshCode::State);
        }
        if (Query(QueryCode::WaitingTimeOver)) {
            if (Query(QueryCode::Complete)) {
                if (option(EndByRemote)) Finish(FinishCode::Completed);
            } else {
                const int r = Capture(ByWaitingTime);
                if (r == NoValue || r == Unstable) Pause(true, kMissingValueMessage);
            }
        }
    }
}

const t_messsensor* t_kiv_messung::watchedSensor() const {
    for (const auto& s : sensors_)
        if (s && feedsWatchedChannel(*s)) return s.get();
    return nullptr;
}

std::string t_kiv_messung::watchedSensorName() const {
    const t_messsensor* sensor = watchedSensor();
    return sensor ? sensor->Name() : std::string();
}

bool t_kiv_messung::feedsWatchedChannel(const t_messsensor& sensor) const {
    const t_sensordaten* watched = flowControl_.WatchedChannel();
    return watched && sensor.ChannelIndex(watched) != 0;
}

void t_kiv_messung::driveFlowControl(t_messsensor& sensor, int kind) {
    if (kind == t_messsensor::RemoteTrigger) return;
    refresh(RefreshCode::Readings);
    // The gaps of the watched signal tell whether the table has moved.
    t_signalgap::Verdict verdict = t_signalgap::Signal;
    if (feedsWatchedChannel(sensor)) {
        const bool reading = flowControl_.WatchedChannel()->GetState(t_sensordaten::HasReading);
        frameSeen_ = frameSeen_ || reading;
        const auto minimum =
            static_cast<std::uint32_t>(std::lround(flowControl_.GetMinInterruption() * 1000.0));
        verdict = gap_.Observe(now(), reading, kind == t_messsensor::NewData && !reading,
                               sensor.TakeLongestQuiet(), minimum);
        warnOfDamagedFrames(sensor);
    }
    if (Query(QueryCode::Complete)) {
        autoState_ = AutoMode::Off;
        flowControl_.Stop();
        if (countCheck_) watchCount(verdict);
        refresh(RefreshCode::State);
        return;
    }
    if (autoState_ == AutoMode::WaitingTimes && !Query(QueryCode::WaitingTimeOver)) {
        flowControl_.Stop();
        return;
    }
    if (Query(QueryCode::FlowControlActive)) {
        // One dwell per reading: an attempt that outlived a move of the table would settle at
        // the next position and store that position's reading in this step.
        if (verdict == t_signalgap::Interruption) flowControl_.Interrupt();
        flowControl_.Update();
        if (flowControl_.GetState() != t_kivmw::Interrupted)
            Capture(ByFlowControl); // awaits the interrupt after each attempt
        if (flowControl_.GetState() > 10) attemptEnded();
    } else if (autoState_ == AutoMode::WaitingTimes) {
        if (Query(QueryCode::WaitingTimeOver)) flowControl_.Start();
    } else if (autoState_ == AutoMode::AwaitingInterrupt) {
        // The table moves: the beam is interrupted and the watched channel loses its reading.
        // A gap before any reading since the start (the instrument starting, the channels
        // zeroed) says nothing of the table.
        if (verdict == t_signalgap::Gap && gap_.ReadingSeen())
            autoState_ = AutoMode::AwaitingReading;
    } else if (autoState_ == AutoMode::AwaitingReading) {
        // Back at a position: the first new reading after a counted interruption starts the
        // flow control; after a dropout the table is still where it was.
        if (kind == t_messsensor::NewData && feedsWatchedChannel(sensor)) {
            if (verdict == t_signalgap::Dropout) {
                autoState_ = AutoMode::AwaitingInterrupt;
            } else if (verdict != t_signalgap::Gap) {
                flowControl_.Start();
                autoState_ = AutoMode::AwaitingInterrupt;
            }
        }
    }
    CheckWatchdogs();
    refresh(RefreshCode::State);
}

void t_kiv_messung::attemptEnded() {
    const int state = flowControl_.GetState();
    if (state == t_kivmw::Interrupted) {
        // The table has moved on: this step's reading was missed, and going on would store
        // every following reading one step off.
        if (autoState_ != AutoMode::Off) {
            stopAutomatic(kInterruptedMessage, stepText(kInterruptedMessage));
        } else {
            signal(false);
            flowControl_.Stop();
            ShowNumberedError(kInterruptedMessage, stepText(kInterruptedMessage));
        }
        return;
    }
    if (unattended_ && autoState_ != AutoMode::Off) {
        if (gap_.Open())
            stopAutomatic(kSignalMissingMessage, stepText(kSignalMissingMessage));
        else
            stopAutomatic(kNoStableReadingMessage, stepText(kNoStableReadingMessage));
        return;
    }
    signal(false);
    // The sensors keep ticking while the question is open; paused, their events cannot
    // ask it again underneath (one more box per tick until the operator answers).
    Pause(true);
    const bool cancel = AskWarningYesNo(0,
                                        LoadText(kFlowControlTimeoutMessage) + "\r\n\r\n" +
                                            LoadText(kCancelFlowControlText) + " ?",
                                        mrNo) == mrYes;
    Pause(false);
    flowControl_.Stop();
    if (cancel)
        autoState_ = AutoMode::Off;
    else if (autoState_ != AutoMode::Off)
        autoState_ = AutoMode::AwaitingReading;
    else
        flowControl_.Start();
}

bool t_kiv_messung::automaticRun() const {
    return Query(QueryCode::Running) && !paused_ && !Query(QueryCode::Complete) &&
           option2(FlowControlOn) && option2(FullyAutomatic) &&
           (autoState_ >= AutoMode::AwaitingInterrupt || Query(QueryCode::FlowControlActive));
}

bool t_kiv_messung::waitingForTable() const {
    return automaticRun() && autoState_ >= AutoMode::AwaitingInterrupt &&
           !Query(QueryCode::FlowControlActive);
}

void t_kiv_messung::CheckWatchdogs() {
    if (countCheck_ && !capturing_) {
        // A table standing still raises no events: the check's time is looked at here.
        watchCount(t_signalgap::Signal);
        refresh(RefreshCode::State);
        return;
    }
    if (capturing_ || !automaticRun()) {
        waiting_ = false;
        return;
    }
    const std::uint32_t t = now();
    if (!frameSeen_ && platform::elapsedMs(automaticStart_, t) > kFirstFrameMs) {
        stopAutomatic(kNoFrameMessage, FormatText(kNoFrameMessage, watchedSensorName(),
                                                  FormatNumber(0, kFirstFrameMs / 1000.0)));
        return;
    }
    // Silence raises no sensor events: the flow control's own timeout has to be looked at.
    if (Query(QueryCode::FlowControlActive)) {
        waiting_ = false;
        if (flowControl_.Update() > 10) attemptEnded();
        refresh(RefreshCode::State);
        return;
    }
    const bool waiting = waitingForTable();
    if (waiting && !waiting_) waitingSince_ = t;
    waiting_ = waiting;
    if (!waiting) return;
    if (runReadings_ == 0) {
        refresh(RefreshCode::State); // the time waited, also while the signal is silent
        // Before the first reading the operator starts the table program when ready: the
        // start time of the settings, not the time per position, is the limit.
        const double start = settings_.tableStartTime.Value();
        if (start > 0.0 && platform::elapsedMs(automaticStart_, t) / 1000.0 > start)
            stopAutomatic(kTableNotStartedMessage,
                          FormatText(kTableNotStartedMessage, FormatNumber(0, start)));
        return;
    }
    if (!flowControl_.TimeoutsOn()) return;
    const double limit = flowControl_.GetTotalTime();
    if (platform::elapsedMs(waitingSince_, t) / 1000.0 <= limit) return;
    if (gap_.Open()) {
        stopAutomatic(kSignalMissingMessage, stepText(kSignalMissingMessage));
        return;
    }
    // The table stopped before the template's last step: either it really stopped, or it
    // began its program where kiv did not count a move, and every reading is one step off.
    const std::string text = stepText(kStoppedEarlyMessage);
    markCount(kStoppedEarlyMessage, text);
    stopAutomatic(kStoppedEarlyMessage, text);
}

bool t_kiv_messung::WaitingForTableProgram() const {
    return runReadings_ == 0 && waitingForTable();
}

double t_kiv_messung::SecondsSinceArming() const {
    return platform::elapsedMs(automaticStart_, now()) / 1000.0;
}

double t_kiv_messung::CountCheckSeconds() const {
    return countCheck_ ? platform::elapsedMs(countCheckStart_, now()) / 1000.0 : 0.0;
}

void t_kiv_messung::armAutomatic() {
    // A start pressed while the table is on its way (the signal seen, then interrupted) makes
    // its first arrival the first position; otherwise the table stands, and with "start after
    // signal interrupt" the first reading comes after its first move.
    const bool onItsWay =
        option2(StartAfterInterrupt) && gap_.Open() && gap_.ReadingSeen() && frameSeen_;
    if (!onItsWay) gap_.Reset();
    autoState_ = onItsWay || !option2(StartAfterInterrupt) ? AutoMode::AwaitingReading
                                                           : AutoMode::AwaitingInterrupt;
    frameSeen_ = onItsWay;
    stopMessage_ = 0;
    runReadings_ = 0;
    waiting_ = false;
    automaticStart_ = now();
}

void t_kiv_messung::watchCount(t_signalgap::Verdict verdict) {
    const std::uint32_t t = now();
    if (verdict == t_signalgap::Interruption)
        extraArrival_ = t;
    else if (verdict == t_signalgap::Gap)
        extraArrival_.reset();
    // Back after a move and standing long enough for a reading: the table went on to a step
    // the template does not have.
    const double settle = flowControl_.GetWaitTime() + flowControl_.GetDeadlockSojourn();
    if (extraArrival_ && platform::elapsedMs(*extraArrival_, t) / 1000.0 >= settle) {
        countCheck_ = false;
        const std::string text = FormatText(kExtraStepMessage, totalSteps_);
        markCount(kExtraStepMessage, text);
        signal(false);
        // Shown from the event loop, not from inside the sensor's event: the instrument's
        // readings keep coming while the operator reads it.
        platform::services().postToWindowThread(
            [text] { ShowNumberedError(kExtraStepMessage, text); });
        refresh(RefreshCode::State);
        return;
    }
    // A move under way is watched to its end; a table that stays away is no step.
    const double watched = platform::elapsedMs(countCheckStart_, t) / 1000.0;
    const double limit = flowControl_.GetTotalTime();
    if ((watched > limit && !gap_.Open() && !extraArrival_) || watched > 2 * limit) {
        countCheck_ = false;
        refresh(RefreshCode::State);
    }
}

void t_kiv_messung::markCount(int message, const std::string& text) {
    if (!record_) return;
    record_->countMark = {message, text};
    // The journal tells a resume, or a later save of what was taken, that the readings are
    // suspect; should it fail, the record still carries the mark into the file.
    if (journal_) journal_->Mark(message, text);
}

std::string t_kiv_messung::stepText(int message) const {
    const std::string direction = direction_ == 0 ? "+" : "-";
    const std::string total = FormatNumber(1, flowControl_.GetTotalTime());
    switch (message) {
    case kInterruptedMessage:
        return FormatText(message, position_, cycle_, direction);
    case kSignalMissingMessage: {
        const double missing = platform::elapsedMs(gap_.GapStart(), now()) / 1000.0;
        return FormatText(message, watchedSensorName(), FormatNumber(1, missing), position_, cycle_,
                          direction);
    }
    case kStoppedEarlyMessage:
        return FormatText(message, position_, cycle_, direction, total,
                          Query(QueryCode::Forward) ? step_ - 1 : totalSteps_ - step_, totalSteps_);
    default:
        return FormatText(message, position_, cycle_, direction, total);
    }
}

void t_kiv_messung::stopAutomatic(int message, const std::string& text) {
    // As when a reading cannot be secured: the table does not wait, so the automatic run ends
    // here and the step's cells stay as they are.
    autoState_ = AutoMode::Off;
    flowControl_.Stop();
    gap_.Reset();
    waiting_ = false;
    stopMessage_ = message;
    signal(false);
    ShowNumberedError(message, text);
    refresh(RefreshCode::State);
}

void t_kiv_messung::warnOfDamagedFrames(t_messsensor& sensor) {
    if (damagedWarned_) return;
    const int damaged = sensor.DamagedFrames() - damagedBase_;
    const int frames = sensor.FramesTaken() - framesBase_;
    // One frame in ten damaged, over enough frames to be no chance burst.
    if (damaged < 20 || damaged * 10 < frames) return;
    damagedWarned_ = true;
    const std::string text = FormatText(kDamagedFramesMessage, sensor.Name());
    // Shown from the event loop, not from inside the sensor's event: the run goes on meanwhile.
    platform::services().postToWindowThread(
        [text] { ShowNumberedError(kDamagedFramesMessage, text); });
}

bool t_kiv_messung::FirstChannelReady() const {
    const t_sensordaten* channel = DataChannel(FirstChannel());
    for (const auto& s : sensors_) {
        if (!s || !channel || s->ChannelIndex(channel) == 0) continue;
        const auto* serial = dynamic_cast<const t_rs232_messsensor*>(s.get());
        return !serial || s->simulation || serial->Port().IsOpen();
    }
    return channel != nullptr;
}

void t_kiv_messung::OnChannelChange(t_sensordaten& channel, int code) {
    if (destroying_) return;
    if (code == t_sensordaten::ValueAdded || code == t_sensordaten::Cleared ||
        code == t_sensordaten::InvalidReading)
        channel.present = channel.GetState(t_sensordaten::HasReading);
    else if (code == t_sensordaten::OffsetChanged)
        channel.Clear(t_sensordaten::ClearMode::Empty);
    refresh(RefreshCode::ChannelChange);
}

bool t_kiv_messung::Prepare(t_kivdaten* record) {
    // A record with no logged channel has no steps; accepting it would leave the process
    // running with nowhere to store a reading.
    if (state_ > Idle || !record || !record->Channel(FirstActiveChannel) ||
        record->Channel(FirstActiveChannel)->Count(t_kivscandaten::CountKind::Readings) < 1)
        return false;
    state_ = Prepared;
    record_ = record;
    SendShellCommand(this, scDisableCommands);
    if (auto* elcomat = Elcomat(); elcomat) {
        // Only a running instrument can be asked to send; a closed port would just cost the wait.
        if (elcomat->GetState(StateCode::Running) && !elcomat->GetState(StateCode::HasReadings)) {
            elcomat->ToggleTransfer();
            platform::waitDispatching(1000);
        }
        elcomat->SetState(StateCode::RemoteTrigger, option(RemoteControl));
    }
    for (int slot = 2; slot <= kSlots; ++slot)
        if ((slot <= kSensorSlots || slot == kClipboardSlot) && Sensor(slot))
            Sensor(slot)->SetState(StateCode::Enabled, true);
    zeroPending_ = option(ResetAtBegin) || option2(FlowControlOn) ? 1 : -1;
    flowControl_.Watch(DataChannel(FirstChannel()), -10, 10, 4);
    t_kivmw::Block block{};
    std::copy_n(settings_.measurementParameters.begin(), block.size(), block.begin());
    flowControl_.Import(block);
    if (view_) view_->Reset();
    Begin();
    return true;
}

void t_kiv_messung::Begin() {
    if (Query(QueryCode::Running) || !record_) return;
    state_ = Running;
    completionPending_ = false;
    const t_kivscandaten* first = record_->Channel(FirstActiveChannel);
    totalSteps_ = first ? first->Count(t_kivscandaten::CountKind::Readings) : 0;
    SetStep(Query(QueryCode::Forward) ? 1 : totalSteps_);
    for (int i = 1; i <= 3; ++i)
        if (ChannelQuery(i, ChannelKind::Device)) DataChannel(i)->Zero(true);
    autoState_ = AutoMode::Off;
    captured_ = false;
    lastCaptureTick_ = 0;
    waitStart_ = now();
    paused_ = false;
    damagedWarned_ = false;
    gap_.Reset();
    frameSeen_ = false;
    runReadings_ = 0;
    countCheck_ = false;
    if (const t_messsensor* watched = watchedSensor()) {
        damagedBase_ = watched->DamagedFrames();
        framesBase_ = watched->FramesTaken();
    }
    watchdog_.SetRunning(true);
    refresh(RefreshCode::Begun);
}

void t_kiv_messung::SetStep(int step) {
    const t_kivscandaten* series = record_ ? record_->Channel(FirstActiveChannel) : nullptr;
    const auto place = series ? series->MapIndex(step) : std::nullopt;
    if (!place) return;
    step_ = step;
    cycle_ = place->cycle;
    position_ = place->position;
    direction_ = place->direction;
}

int t_kiv_messung::Capture(int kind) {
    if (capturing_) return NotNow;
    // Outside a running measurement there is no cell for the reading.
    if (!Query(QueryCode::Running) || !record_) return NotNow;
    capturing_ = true;
    int result = NotNow;
    std::array<double, 4> values{};
    std::array<bool, 4> remembered{};
    if (!Query(QueryCode::ReadingAllowed)) {
        if (kind != ByFlowControl) signal(false);
    } else {
        result = Taken;
        for (int i = 1; i <= 3 && result == Taken; ++i) {
            if (!storedChannel(i)) continue;
            const t_sensordaten* channel = DataChannel(i);
            if (channel && channel->GetState(t_sensordaten::HasValue)) {
                if (option(StableRequired) && !channel->GetState(t_sensordaten::Stable))
                    result = Unstable;
            } else {
                result = NoValue;
            }
        }
        if (result != Taken) {
            if (kind != ByFlowControl) signal(false);
        } else {
            if (zeroPending_ != 0) {
                if (zeroPending_ < 0)
                    for (int i = 1; i <= 3; ++i)
                        if (storedChannel(i)) {
                            values[static_cast<size_t>(i)] = DataChannel(i)->Mean();
                            remembered[static_cast<size_t>(i)] = true;
                        }
                for (int i = 1; i <= 3; ++i)
                    if (ChannelQuery(i, ChannelKind::Device))
                        DataChannel(i)->Zero(zeroPending_ < 1);
                zeroPending_ = 0;
                for (int i = 1; i <= 3; ++i)
                    if (ChannelQuery(i, ChannelKind::Device)) DataChannel(i)->KeepZero(false);
            } else {
                for (int i = 1; i <= 3; ++i)
                    if (ChannelQuery(i, ChannelKind::Device)) DataChannel(i)->KeepZero(true);
            }
            for (int i = 1; i <= 3; ++i) {
                if (!storedChannel(i)) continue;
                const size_t k = static_cast<size_t>(i);
                if (!remembered[k]) values[k] = DataChannel(i)->Mean();
                if (inverted(i)) values[k] = -values[k];
            }
            // The flow control releases one value per position: ask it once for the channel
            // it watches; the other channels take their own means.
            bool accepted = true;
            valueTiming_.reset();
            if (Query(QueryCode::FlowControlActive)) {
                double released = 0.0;
                const double attemptStart = flowControl_.StartTime();
                if (flowControl_.Evaluate(released, true) == 0) {
                    // From the flow control's clock to the calendar, against its last reading.
                    const double since1970 =
                        std::chrono::duration<double>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
                    const auto calendar = [&](double t) {
                        return since1970 - (flowControl_.Now() - t);
                    };
                    valueTiming_ = MeasurementJournal::Reading::Timing{
                        calendar(attemptStart), calendar(flowControl_.ValueFirstTime()),
                        calendar(flowControl_.ValueLastTime())};
                    for (int i = 1; i <= 3; ++i)
                        if (storedChannel(i) && DataChannel(i) == flowControl_.WatchedChannel())
                            values[static_cast<size_t>(i)] = inverted(i) ? -released : released;
                } else {
                    accepted = false;
                }
                autoState_ = AutoMode::AwaitingInterrupt;
            }
            for (int i = 1; i <= 3 && accepted; ++i)
                if (storedChannel(i))
                    accepted = StoreValue(StoreStep::Validate, i, values[static_cast<size_t>(i)]);
            const Cells before = cellsOfStep();
            if (accepted) {
                for (int i = 1; i <= 3; ++i)
                    if (storedChannel(i))
                        StoreValue(StoreStep::Store, i, values[static_cast<size_t>(i)]);
                if (!secureReading()) {
                    // Not on the disk, not taken: the cells go back to what they held.
                    for (int c = 0; c < 2; ++c)
                        if (MeasuredValue* v = cell(c + 1, cycle_, direction_, position_);
                            v && before[c])
                            *v = *before[c];
                    record_->EvaluateAll();
                    accepted = false;
                    // The table does not wait for the disk: an automatic mode going on would
                    // take the next position's reading into this step. The operator takes
                    // this step again by hand.
                    autoState_ = AutoMode::Off;
                    flowControl_.Stop();
                    ShowNumberedError(kJournalFailedMessage,
                                      FormatText(kJournalFailedMessage, journal_->Path()));
                }
            }
            if (accepted) {
                state_ = RunningWithValues;
                StoreValue(StoreStep::Advance);
                completionPending_ = state_ == Complete;
                if (kind == ByFlowControl) ++runReadings_;
                if (completionPending_ && kind == ByFlowControl && option2(FullyAutomatic)) {
                    // The table should stand still now: watch that it does.
                    countCheck_ = true;
                    countCheckStart_ = now();
                    extraArrival_.reset();
                }
                signal(true);
                captured_ = true;
                lastCaptureTick_ = waitStart_ = now();
            } else {
                result = Refused;
                if (kind != ByFlowControl) signal(false);
            }
        }
    }
    capturing_ = false;
    return result;
}

MeasuredValue* t_kiv_messung::cell(int channel, int cycle, int direction, int position) const {
    if (!record_ || (channel != 1 && channel != 2)) return nullptr;
    return record_->ReadingCell(channel - 1, cycle, direction, position);
}

t_kiv_messung::Cells t_kiv_messung::cellsOfStep() const {
    Cells cells;
    for (int c = 0; c < 2; ++c)
        if (const MeasuredValue* v = cell(c + 1, cycle_, direction_, position_)) cells[c] = *v;
    return cells;
}

int t_kiv_messung::followingStep() const {
    if (Query(QueryCode::Forward)) return step_ >= totalSteps_ ? 0 : step_ + 1;
    return step_ <= 1 ? 0 : step_ - 1;
}

bool t_kiv_messung::secureReading() {
    if (!journal_) return true;
    MeasurementJournal::Reading r;
    r.step = step_;
    r.cycle = cycle_;
    r.direction = direction_;
    r.position = position_;
    const int next = followingStep();
    r.complete = next == 0;
    r.nextStep = r.complete ? step_ : next;
    r.cells = cellsOfStep();
    r.timing = valueTiming_;
    for (int i = 1; i <= 3; ++i)
        if (const t_sensordaten* channel = DataChannel(i))
            r.offsets[static_cast<size_t>(i - 1)] = channel->Offset();
    return journal_->Append(r);
}

bool t_kiv_messung::Resume(const std::vector<MeasurementJournal::Reading>& readings) {
    if (state_ != Running || !record_) return false;
    const t_kivscandaten* series = record_->Channel(FirstActiveChannel);
    for (const MeasurementJournal::Reading& r : readings) {
        const auto place = series->MapIndex(r.step);
        if (!place || place->cycle != r.cycle || place->direction != r.direction ||
            place->position != r.position || !series->MapIndex(r.nextStep))
            return false;
        for (int c = 0; c < 2; ++c)
            if (r.cells[c].has_value() !=
                (cell(c + 1, r.cycle, r.direction, r.position) != nullptr))
                return false;
    }
    if (readings.empty()) return true;
    for (const MeasurementJournal::Reading& r : readings)
        for (int c = 0; c < 2; ++c)
            if (r.cells[c]) *cell(c + 1, r.cycle, r.direction, r.position) = *r.cells[c];
    const MeasurementJournal::Reading& last = readings.back();
    // The zero points the readings were taken against hold for the rest of the measurement.
    for (int i = 1; i <= 3; ++i)
        if (ChannelQuery(i, ChannelKind::Device))
            DataChannel(i)->SetParameter(t_sensordaten::ParameterKind::Offset,
                                         last.offsets[static_cast<size_t>(i - 1)]);
    zeroPending_ = 0;
    state_ = RunningWithValues;
    SetStep(last.nextStep);
    if (last.complete) {
        state_ = Complete;
        completionPending_ = true;
    }
    captured_ = true;
    lastCaptureTick_ = waitStart_ = now();
    record_->EvaluateAll();
    refresh(RefreshCode::State);
    refresh(RefreshCode::Readings);
    return true;
}

bool t_kiv_messung::StoreValue(int kind, int channel, double value) {
    if (!record_) return false;
    switch (kind) {
    case StoreStep::Validate:
    case StoreStep::Store: {
        MeasuredValue* target = cell(channel, cycle_, direction_, position_);
        if (!target) return false;
        if (kind == StoreStep::Validate) return true;
        const t_kivvorlage& t = record_->Template();
        double correction = t.PointValue(position_ - 1, channel == 1 ? 3 : 4);
        if (t.surfaceOrder == 0) correction = -correction;
        target->Store(value - correction);
        record_->EvaluateAll();
        return true;
    }
    case StoreStep::Advance:
        if (const int next = followingStep(); next == 0)
            state_ = Complete;
        else
            SetStep(next);
        return true;
    default:
        return false;
    }
}

void t_kiv_messung::EnterValue(int channel, double x) {
    t_sensordaten* target = DataChannel(channel);
    if (!target) return;
    const double q = x / DisplayFactor(settings_.displayUnits[static_cast<size_t>(channel - 1)]);
    if (ChannelQuery(channel, ChannelKind::Device))
        target->SetParameter(t_sensordaten::ParameterKind::SpanLimit, q);
    else
        target->Put(false, q);
}

void t_kiv_messung::ToggleZero(int channel) {
    t_sensordaten* target = DataChannel(channel);
    if (!target) return;
    bool reset = target->Offset() != 0.0;
    if (auto* elcomat = Elcomat(); elcomat && ownsChannel(kElcomatSlot, target))
        reset = !elcomat->GetState(StateCode::HasValues) || reset;
    target->Zero(reset);
}

void t_kiv_messung::Finish(int code) {
    watchdog_.SetRunning(false);
    countCheck_ = false;
    paused_ = true;
    state_ = Prepared;
    completionPending_ = false;
    flowControl_.Stop();
    refresh(RefreshCode::Finished);
    SendShellCommand(this, scMeasurementEnded, code);
}

void t_kiv_messung::End(int code) {
    watchdog_.SetRunning(false);
    record_ = nullptr;
    state_ = Idle;
    if (option(ResetAtBegin) || option2(FlowControlOn))
        for (int i = 1; i <= 3; ++i)
            if (ChannelQuery(i, ChannelKind::Device)) DataChannel(i)->Zero(true);
    if (auto* elcomat = Elcomat()) elcomat->SetState(StateCode::RemoteTrigger, false);
    if (view_) view_->Reset();
    SendShellCommand(this, scEnableCommands, code);
}

int t_kiv_messung::AskCancel() {
    if (paused_) return -1;
    Pause(true);
    const int answer = AskWarningYesNo(kCancelQuestion) == mrYes ? 1 : 0;
    Pause(false);
    return answer;
}

void t_kiv_messung::Pause(bool on, int message) {
    paused_ = on;
    if (!on) {
        waitStart_ = now();
    } else {
        waitStart_ = 0;
        if (message != 0) {
            ShowError(message);
            Pause(false);
        }
    }
}

void t_kiv_messung::HandleKey(int key, bool& handled) {
    if (!view_) return;
    const bool running = Query(QueryCode::Running);
    handled = running;
    if (key == KeySpace) key = Query(QueryCode::Complete) ? KeyF8 : KeyF5;
    switch (key) {
    case KeyEnter:
        if (view_) view_->FocusNextInput();
        break;
    case KeyEsc:
        if (running) {
            if (autoState_ == AutoMode::Off && !Query(QueryCode::FlowControlActive)) {
                if (AskCancel() == 1) Finish(FinishCode::Cancelled);
            } else {
                autoState_ = AutoMode::Off;
                flowControl_.Stop();
            }
        } else if (view_ && view_->IsVisible()) {
            view_->Close();
        }
        break;
    case KeyPgUp:
        if (running && Query(QueryCode::CanStepBack)) {
            if (completionPending_)
                completionPending_ = false;
            else
                SetStep(step_ - 1);
        }
        break;
    case KeyPgDn:
        if (running && Query(QueryCode::CanStepForward)) SetStep(step_ + 1);
        break;
    case KeyF5:
        if (running && !completionPending_) {
            if (option2(FlowControlOn)) {
                // Fully automatic: the flow control starts when the table has moved on (the
                // beam interrupted, then back); else at once.
                if (option2(FullyAutomatic)) {
                    armAutomatic();
                } else {
                    autoState_ = AutoMode::Off;
                    if (!flowControl_.Running()) flowControl_.Start();
                }
            } else if (Capture(ByKey) == NoValue) {
                Pause(true, kMissingValueMessage);
            }
        }
        break;
    case KeyF6:
        if (!completionPending_) {
            autoState_ = AutoMode::WaitingTimes;
            waitStart_ = now();
        }
        break;
    case KeyF8:
        if (mayFinish()) Finish(FinishCode::Completed);
        break;
    case KeyF9:
        if (!completionPending_ && view_ && view_->IsVisible() && view_->EditSettings()) {
            SendShellCommand(this, scWriteSettings);
            refresh(RefreshCode::Settings);
        }
        break;
    default:
        break;
    }
    if (Query(QueryCode::Running) && Query(QueryCode::ViewVisible)) refresh(RefreshCode::State);
}

bool t_kiv_messung::InitSensors() {
    SetRemotePortHandle(nullptr);
    std::array<std::int32_t, kSensorSlots + 1> found{};
    for (int i = 1; i <= kSensorSlots; ++i) {
        t_messsensor* sensor = Sensor(i);
        if (!sensor) continue;
        sensor->SetDepth(settings_.SensorQuery(i, SensorQueryKind::SensorDepth));
        const int p = settings_.SensorQuery(i, SensorQueryKind::SensorPort);
        const bool da400 = dynamic_cast<t_ms_taylorhobson*>(sensor) != nullptr;
        auto* serial = dynamic_cast<t_rs232_messsensor*>(sensor);
        bool ready = false;
        if (sensor->PortNumber(t_messsensor::PortSource::InUse) == p && !da400) {
            ready = true;
        } else {
            sensor->Open(p, 0);
            ready = sensor->simulation || sensor->PortNumber(t_messsensor::PortSource::InUse) == p;
        }
        if (!ready && serial)
            ShowNumberedError(kInitErrorMessage, FormatText(kInitErrorMessage, sensor->Name(),
                                                            serial->Port().ErrorDescription()));
        found[static_cast<size_t>(i)] =
            ready ? sensor->PortNumber(t_messsensor::PortSource::InUse) : 0;
        if (serial && sensor->PortNumber(t_messsensor::PortSource::InUse) > 0 &&
            !RemotePortHandle() && serial->Port().IsOpen())
            SetRemotePortHandle(&serial->Port().Port());
    }
    if (auto* clipboard = dynamic_cast<t_wek_msclipbrd*>(Sensor(kClipboardSlot))) {
        clipboard->SetDepth(settings_.clipboardDepth);
        clipboard->clearAfterImport = settings_.clearClipboard;
    }
    settings_.AdoptPorts(found);
    const int check = settings_.CheckSensors();
    using Check = t_elcglobalobject::SensorCheck;
    if (check != Check::Usable && check != Check::NoActiveSensor) return false;
    AssignChannels();
    return true;
}

void t_kiv_messung::AssignChannels() {
    std::array<t_sensordaten*, 4> assigned{};
    const int entrySensor = std::abs(settings_.SensorQuery(1, SensorQueryKind::EntrySensor));
    for (int j = 1; j <= 2; ++j) {
        const int code = settings_.ChannelCode(j);
        t_messsensor* sensor = nullptr;
        int index = j;
        if (code == 1 || code == 2) {
            sensor =
                entrySensor >= 1 && entrySensor <= kSensorSlots ? Sensor(entrySensor) : nullptr;
            index = code;
        } else if (code == kManualInputCode) {
            sensor = Sensor(kManualSlot);
        } else if (code == kClipboardCode) {
            sensor = Sensor(kClipboardSlot);
        }
        assigned[static_cast<size_t>(j)] = sensor ? sensor->Channel(index) : nullptr;
    }
    for (auto* channel : dataChannels_)
        if (channel) channel->OnChange = nullptr;
    dataChannels_ = assigned;
    for (auto* channel : dataChannels_)
        if (channel)
            channel->OnChange = [this](t_sensordaten& c, int code) { OnChannelChange(c, code); };
    if (t_messsensor* clipboard = Sensor(kClipboardSlot))
        clipboard->SetState(StateCode::Enabled, ChannelQuery(0, ChannelKind::Clipboard));
    // The flow control must not keep watching a channel that is no longer a data channel.
    if (std::find(dataChannels_.begin(), dataChannels_.end(), flowControl_.WatchedChannel()) ==
        dataChannels_.end())
        flowControl_.Watch(nullptr, flowControl_.GetBoundMin(), flowControl_.GetBoundMax(),
                           flowControl_.GetDeadlockBound());
    refresh(RefreshCode::Layout, t_kivmessung_view::kKeepSize);
}

void t_kiv_messung::StoreElcomatModel(int modelCode, bool persist) {
    t_wek_elcomat* elcomat = Elcomat();
    // The instrument is rebuilt below, which must not happen under a running measurement.
    if (modelCode <= t_elcomatdaten::ModelCode::None || !elcomat ||
        modelCode == elcomat->Model().model() || state_ > Idle)
        return;
    const t_elcomatdaten model(modelCode);
    if (persist) {
        t_reginifile store(storeKind_, kElcomatSection, storeFile_);
        store.WriteBool(kElcomatHighResolutionKey, model.fineResolution());
        store.WriteBool(kElcomatTextProtocolKey, model.textProtocol());
        const std::array<std::int32_t, 2> range{model.shortRange() ? 1 : 0,
                                                model.twoAxis() ? 2 : 1};
        store.WriteIntegerList(kElcomatRangeKey, 2, false, range);
    }
    // The instrument's model is fixed when it is built: build it anew from what was just
    // stored, and bind the data channels to the new instrument's channels.
    auto fresh = std::make_unique<t_wek_elcomat>(
        persist ? ChooseElcomatModel(storeKind_, storeFile_, kElcomatSection) : modelCode,
        settings_.SensorQuery(kElcomatSensor, SensorQueryKind::SensorDepth), elcomat->simulation);
    fresh->Clock().SetInterval(60);
    fresh->timeout = 200;
    fresh->LoadSettings(storeKind_, storeFile_, kElcomatSection);
    fresh->simOffset = elcomat->simOffset;
    bindSensorEvents(*fresh);
    for (auto*& channel : dataChannels_)
        if (ownsChannel(kElcomatSlot, channel)) {
            channel->OnChange = nullptr;
            channel = nullptr;
        }
    elcomat->OnData = nullptr;
    elcomat->OnStatus = nullptr;
    sensors_[kElcomatSlot] = std::move(fresh);
    AssignChannels();
}
