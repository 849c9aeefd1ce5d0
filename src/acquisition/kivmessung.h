#pragma once
#include "acquisition/kivmw.h"
#include "acquisition/measurementjournal.h"
#include "acquisition/signalgap.h"
#include "acquisition/taktobjekt.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class t_kivdaten;
class t_messsensor;
class t_sensordaten;
class t_wek_elcomat;

// What the measurement asks of its status window. The window belongs to the program's
// window layer; the measurement only talks to it through this interface.
class t_kivmessung_view {
public:
    // What Refresh brings up to date.
    struct RefreshCode {
        enum : int {
            Layout = 0,        // the channel assignment changed
            State = 1,         // step, automatic mode, zero references
            Readings = 2,      // new readings of the sensors
            ChannelChange = 3, // a data channel changed
            Settings = 4,
            Begun = 11,    // a measurement has begun
            Finished = 12, // the measurement has finished
        };
    };
    // The flag of RefreshCode::Layout: the window keeps its size.
    static constexpr int kKeepSize = 1;

    virtual ~t_kivmessung_view() = default;
    virtual void Refresh(int code, int flag) = 0;
    virtual void Reset() = 0;
    virtual bool IsVisible() const = 0;
    virtual void Close() {}
    // Enter: focus the next manual-input field that accepts input.
    virtual void FocusNextInput() {}
    // F9: the measurement-settings dialog; true on OK.
    virtual bool EditSettings() { return false; }
};

// The rotary-table measurement: owns the sensors, binds the data channels X, Y (and Z) to
// sensor channels, walks through the steps of the record's template and stores one
// polygon-corrected reading per step into the record.
class t_kiv_messung {
public:
    static constexpr int kSlots = 20;
    static constexpr int kElcomatSlot = 1, kDa400Slot = 9, kManualSlot = 19, kClipboardSlot = 20;

    enum State : int { Idle = 0, Running = 1, RunningWithValues = 2, Complete = 3, Prepared = 5 };
    enum CaptureKind : int { ByKey = 2, ByRemote = 3, ByWaitingTime = 4, ByFlowControl = 5 };
    enum CaptureResult : int { Taken = 0, NoValue = -1, NotNow = -2, Unstable = -3, Refused = -4 };
    enum Key : int {
        KeyEnter = 13,
        KeyEsc = 27,
        KeySpace = 32,
        KeyPgUp = 33,
        KeyPgDn = 34,
        KeyF5 = 116,
        KeyF6 = 117,
        KeyF8 = 119,
        KeyF9 = 120,
    };
    // The option bits of the settings that steer the measurement, by their names.
    using enum GlobalFlag::Bit;
    using enum GlobalFlag2::Bit;
    // What Query answers.
    struct QueryCode {
        enum : int {
            HasElcomat = 0,       // slot 1 holds an ELCOMAT
            HasClipboard = 4,     // slot 20 holds a clipboard sensor
            Running = 5,          // a measurement runs (with or without values, or complete)
            Complete = 6,         // every step is taken
            Forward = 7,          // the steps run forward
            Active = 8,           // prepared, running or finished
            CanStepBack = 9,      // PgUp would move: running, not the first step, steps by key
            CanStepForward = 10,  // PgDn would move
            WaitingTimeOver = 12, // the waiting time of the F6 automatic has passed
            ReadingAllowed = 13,  // the minimum interval since the last reading has passed
            HasView = 16,
            ViewVisible = 17,
            FlowControlActive = 23, // the flow-control option is on and the flow control runs
        };
    };
    // What ChannelQuery tells of data channel 1 … 3 (index 0: any of them, where noted).
    struct ChannelKind {
        enum : int {
            Assigned = 0,
            Device = 1,    // assigned, and not a manual-input channel
            Manual = 2,    // a manual-input channel; index 0: any
            Stored = 3,    // X or Y and stored into the record
            Inverted = 4,  // its readings are negated
            Clipboard = 5, // a clipboard channel; index 0: any
        };
    };
    // The steps of StoreValue.
    struct StoreStep {
        enum : int { Validate = 0, Store = 1, Advance = 2 };
    };
    // The automatic modes (AutoState).
    struct AutoMode {
        enum : int {
            Off = 0,
            WaitingTimes = 1,      // F6: a reading after each waiting time
            AwaitingInterrupt = 2, // flow control: waits for the table to move (the beam breaks)
            AwaitingReading = 3,   // flow control: its next start comes with the next reading
        };
    };
    // How a measurement ends: the code of Finish and End, handed on with the shell commands.
    struct FinishCode {
        enum : int { Completed = 0, Cancelled = 1 };
    };
    static constexpr int kMissingValueMessage = 225;
    static constexpr int kCancelQuestion = 227;
    static constexpr int kInitErrorMessage = 149;
    // The sensors could not be initialised or assigned to the data channels.
    static constexpr int kInitFailedMessage = 150;
    static constexpr int kJournalFailedMessage = 7993;
    // Why a fully automatic run stopped by itself.
    static constexpr int kInterruptedMessage = 7994;
    static constexpr int kTableStillMessage = 7995;
    static constexpr int kNoStableReadingMessage = 7996;
    static constexpr int kNoFrameMessage = 7997;
    static constexpr int kDamagedFramesMessage = 8000;
    static constexpr int kSignalMissingMessage = 7999;
    // The table's count of moves and the template's disagree: a step more after the last
    // reading, or a table that stopped before the last step. The measurement is marked.
    static constexpr int kExtraStepMessage = 8021;
    static constexpr int kStoppedEarlyMessage = 8022;
    // The table program did not start within the start time of the settings.
    static constexpr int kTableNotStartedMessage = 8023;
    // A fully automatic run that has had no valid frame this long after its start stops.
    static constexpr std::uint32_t kFirstFrameMs = 5000;
    static constexpr int kWatchdogIntervalMs = 250;
    // The flow control found no stable reading in time; the question whether to cancel it.
    static constexpr int kFlowControlTimeoutMessage = 234, kCancelFlowControlText = 235;

    // `storeKind` and `storeFile` name the settings store the sensors read their sections
    // from (StoreKind::Default and "": the program's main settings).
    t_kiv_messung(t_elcglobalobject& settings, int storeKind = StoreKind::Default,
                  std::string storeFile = {});
    ~t_kiv_messung();
    t_kiv_messung(const t_kiv_messung&) = delete;
    t_kiv_messung& operator=(const t_kiv_messung&) = delete;

    bool Query(int code) const;
    bool ChannelQuery(int index, int kind) const;
    // The lowest assigned data channel 1..3, or 0.
    int FirstChannel() const;

    void OnSensorData(t_messsensor& sensor, int kind);
    void OnChannelChange(t_sensordaten& channel, int code);

    // false when a measurement is active or the record has nothing to measure.
    bool Prepare(t_kivdaten* record);
    void Begin();
    // A step outside 1..totalSteps is ignored.
    void SetStep(int step);
    int Capture(int kind);
    // Validate checks that the reading of channel 1..3 has a cell, Store stores it (corrected
    // by the polygon), Advance goes on to the next step. false when refused.
    bool StoreValue(int kind, int channel = 0, double value = 0.0);
    void EnterValue(int channel, double x);
    void ToggleZero(int channel);
    void Finish(int code);
    void End(int code);
    int AskCancel();
    void Pause(bool on, int message = 0);
    void HandleKey(int key, bool& handled);
    // Nobody is there to answer: a flow-control timeout of a fully automatic run stops the run
    // instead of asking whether to go on.
    void SetUnattended(bool on) { unattended_ = on; }
    // The watchdogs of a fully automatic run, on the platform clock (the process's own clock
    // calls this every kWatchdogIntervalMs while a measurement runs).
    void CheckWatchdogs();
    // The message number that stopped the last fully automatic run by itself; 0 for none.
    int StopMessage() const { return stopMessage_; }
    // The fully automatic run is armed and waits for the table program's first move: no
    // reading has been taken since F5. Seconds waited since F5.
    bool WaitingForTableProgram() const;
    double SecondsSinceArming() const;
    // After the last reading of a fully automatic run kiv watches the table for the total
    // measuring time per position: one more move and dwell means the table and the template
    // disagree. F8 waits for the check. Seconds watched so far.
    bool CountCheckRunning() const { return countCheck_; }
    double CountCheckSeconds() const;
    // The sensor of the first data channel can deliver: it is not a serial sensor, or it
    // simulates, or its port is open.
    bool FirstChannelReady() const;
    // The watched signal's gaps (the end of the last counted interruption).
    const t_signalgap& SignalGap() const { return gap_; }

    bool InitSensors();
    void AssignChannels();
    // Rebuilds the ELCOMAT as `modelCode` and, when `persist`, writes the model to the
    // settings. A port search tries a model without writing it: the settings dialog it runs
    // in may still be cancelled.
    void StoreElcomatModel(int modelCode, bool persist = true);

    // The status window (not owned); nullptr detaches it.
    void AttachView(t_kivmessung_view* view) { view_ = view; }
    // The sign-test window while it is open (not owned); nullptr detaches it. It is told of
    // every new reading and channel change, with or without a status window.
    void AttachSignTest(t_kivmessung_view* window) { signTest_ = window; }
    // The journal every taken reading is secured in (not owned); nullptr: none. A reading
    // that cannot be secured is not taken.
    void AttachJournal(MeasurementJournal* journal) { journal_ = journal; }
    // Right after Prepare: takes over the readings of an interrupted measurement and goes on
    // where it stopped. false (and nothing changed) when they do not fit the record's steps.
    bool Resume(const std::vector<MeasurementJournal::Reading>& readings);

    t_messsensor* Sensor(int slot) const;
    t_wek_elcomat* Elcomat() const;
    t_sensordaten* DataChannel(int index) const;
    t_kivdaten* Record() const { return record_; }
    t_kivmw& FlowControl() { return flowControl_; }
    int GetState() const { return state_; }
    int Step() const { return step_; }
    int TotalSteps() const { return totalSteps_; }
    int Cycle() const { return cycle_; }
    int Position() const { return position_; }
    int Direction() const { return direction_; }
    int AutoState() const { return autoState_; }
    int ZeroPending() const { return zeroPending_; }
    bool Paused() const { return paused_; }
    // The part of the waiting time of the F6 automatic that has passed, 0 … 1; 0 while paused
    // or while no measurement runs.
    double WaitingTimeElapsed() const;
    bool CompletionPending() const { return completionPending_; }

private:
    using RefreshCode = t_kivmessung_view::RefreshCode;

    bool option(int bit) const;
    bool option2(int bit) const;
    // The flow control drives the measurement (its option set, running, not paused).
    void driveFlowControl(t_messsensor& sensor, int kind);
    bool feedsWatchedChannel(const t_messsensor& sensor) const;
    // The sensor whose channel the flow control watches; nullptr for none.
    const t_messsensor* watchedSensor() const;
    std::string watchedSensorName() const;
    bool storedChannel(int i) const;
    bool inverted(int i) const;
    bool ownsChannel(int slot, const t_sensordaten* channel) const;
    void refresh(int code, int flag = 0);
    void signal(bool success) const;
    void bindSensorEvents(t_messsensor& sensor);
    std::uint32_t now() const;
    using Cells = std::array<std::optional<MeasuredValue>, 2>;
    MeasuredValue* cell(int channel, int cycle, int direction, int position) const;
    Cells cellsOfStep() const;
    // The step after the current one in the measuring direction; 0 after the last.
    int followingStep() const;
    // Writes the reading just stored at the current step to the journal.
    bool secureReading();
    // Ends a fully automatic run that cannot go on without guessing where the table is; the
    // step's cells stay as they are and the operator continues with the keys.
    void stopAutomatic(int message, const std::string& text);
    // What the step is called in a message: position, cycle, direction.
    std::string stepText(int message) const;
    // The flow control ended its attempt with a timeout or an interruption.
    void attemptEnded();
    // The fully automatic run waits for the table (or for the first signal).
    bool waitingForTable() const;
    bool automaticRun() const;
    void warnOfDamagedFrames(t_messsensor& sensor);
    // F5 of the fully automatic run.
    void armAutomatic();
    // The count check after the last reading, with the verdict of the watched signal's last
    // event (Signal when the watchdog's clock looks).
    void watchCount(t_signalgap::Verdict verdict);
    // The readings may not lie in their steps: the record and the journal carry the mark.
    void markCount(int message, const std::string& text);
    // Complete may be finished: not while the count is being checked.
    bool mayFinish() const { return Query(QueryCode::Complete) && !countCheck_; }

    t_elcglobalobject& settings_;
    int storeKind_;
    std::string storeFile_;
    t_kivmessung_view* view_ = nullptr;
    t_kivmessung_view* signTest_ = nullptr;
    MeasurementJournal* journal_ = nullptr;
    // Without an initialiser: "{}" would need the complete sensor type here (for its
    // destructor), and every file that includes this header would have to include it too.
    std::array<std::unique_ptr<t_messsensor>, kSlots + 1> sensors_;
    std::array<t_sensordaten*, 4> dataChannels_{};
    int cycle_ = 0;
    int step_ = 0;
    int totalSteps_ = 0;
    int state_ = Idle;
    int zeroPending_ = 0;
    bool paused_ = false;
    bool completionPending_ = false;
    bool destroying_ = false;
    bool capturing_ = false;
    int autoState_ = AutoMode::Off;
    bool captured_ = false; // a reading was taken; lastCaptureTick_ is meaningful
    std::uint32_t lastCaptureTick_ = 0;
    std::uint32_t waitStart_ = 0;

    t_kivdaten* record_ = nullptr;
    int position_ = 0;
    int direction_ = 0;
    t_kivmw flowControl_;
    t_signalgap gap_;
    bool unattended_ = false;
    int stopMessage_ = 0;
    bool frameSeen_ = false; // a valid frame on the watched channel since the start
    std::uint32_t automaticStart_ = 0;
    bool waiting_ = false; // waitingForTable() when last looked at
    std::uint32_t waitingSince_ = 0;
    bool damagedWarned_ = false;
    int runReadings_ = 0; // readings the fully automatic run took since it was armed
    bool countCheck_ = false;
    std::uint32_t countCheckStart_ = 0;
    std::optional<std::uint32_t> extraArrival_; // the signal back after a move during the check
    int damagedBase_ = 0, framesBase_ = 0;
    // When the value being secured was settled: its attempt's start and the span of the
    // readings averaged, seconds since 1970; none for a value not released by the flow control.
    std::optional<MeasurementJournal::Reading::Timing> valueTiming_;
    t_taktobjekt watchdog_;
};
