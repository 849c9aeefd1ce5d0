#pragma once
#include "settings/doubleparam.h"
#include "settings/dualstring.h"
#include "settings/global2dgrafikparameter.h"
#include "settings/globalmwtabparameter.h"
#include "settings/mysound.h"
#include "settings/scanglobalobject.h"
#include <memory>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Sensors are named by the number of their slot in the measurement process; 1..12 can be
// configured. The ELCOMAT is sensor 1, the TH-DA 400 sensor 9.
inline constexpr int kSensorSlots = 12;
inline constexpr int kElcomatSensor = 1;
inline constexpr int kDa400Sensor = 9;
// Serial ports offered for sensors: COM 1 .. COM 36.
inline constexpr int kSerialPorts = 36;
// Data channel codes besides 1 and 2 (channel 1 or 2 of the sensor of entry 1).
inline constexpr int kManualInputCode = 21;
inline constexpr int kClipboardCode = 22;

// Bits of "Global-Flags" (Flag, SetFlag) that steer the measurement and the windows.
struct GlobalFlag {
    enum Bit : int {
        RemoteControl = 9,
        ResetAtBegin = 10, // the measuring sensors are set to zero at the begin
        StableRequired = 14,
        ShowPositionUnit = 15,
        EndByRemote = 16, // the remote control may end a measurement
        SaveAsStandard = 18,
    };
};
// Bits of "Global-Flags2" (Flag2, SetFlag2).
struct GlobalFlag2 {
    enum Bit : int {
        StatusTables = 9, // the status window shows tables and chart
        ChartRealValues = 10,
        ChartAverages = 11,
        FlowControlOn = 12,
        FullyAutomatic = 13,      // the flow control starts when the table has moved on
        StartAfterInterrupt = 14, // … after the beam was interrupted
        MayEditTemplates = 16,    // rights of the standard-mode user
        MayEditCharts = 18,
        MayEditRecord = 19,
    };
};

// Program-wide sensor tables by sensor number 1..12. Sensor 1 is available from the start;
// the measurement process makes the sensors it builds available and names them.
bool SensorAvailable(int sensor);
void SetSensorAvailable(int sensor, bool available);
std::string SensorName(int sensor);
void SetSensorName(int sensor, std::string_view name);
// Back to the start: only sensor 1 available, no names.
void ResetSensorTables();

// One sensor entry: the signed sensor number (positive active, negative inactive, the number
// kept so that the dialog can show the type), its serial port (1..36, 0 none) and the
// averaging depth of its channels.
struct t_sensorentry {
    std::int32_t sensor = -1;
    std::int32_t port = 0;
    std::int32_t depth = 10;

    bool operator==(const t_sensorentry&) const = default;
};

// The program's global settings object: the sensor, data-channel, display, chart and signal
// settings on top of the lower layers.
//
// Start-up: create it for the program folder, LoadWithEvents(StoreKind::Default, "", 0) (its load
// event keeps GlobalFlag::StableRequired on after every load), and
// SaveWithEvents(StoreKind::Default, "", 0) on closing and when the settings are to be written.
class t_elcglobalobject : public t_scanglobalobject {
public:
    explicit t_elcglobalobject(std::string_view installationFolder, std::string_view name = {});

    // After the lower layers, with one accessor on section "Main"; then measured-value table
    // group 3 and the chart groups. Load validates the sensor configuration at the end.
    void Load(int kind, std::string_view file, int option) override;
    bool Save(int kind, std::string_view file, int option) const override;
    struct CapacityKind {
        enum : int { DataChannels = 8, ClipboardDepth = 9, SensorEntries = 10 };
    };
    // 3 data channels, the clipboard averaging depth, 1 sensor entry; every other kind 0.
    int Capacity(int kind) const override;

    struct SensorQueryKind {
        enum : int {
            EntrySensor = 0,  // the sensor number of entry `index` (1..3)
            SensorPort = 1,   // the port of the last entry whose signed sensor equals the
                              // sensor number `index` (so only an active entry matches)
            ChannelCount = 2, // of entry `index`'s sensor (2 for sensors 1 and 9)
            SensorDepth = 3,  // the depth of the last entry whose signed sensor is `index`
            SignedSensor = 4, // of entry `index`
            EntryPort = 5,    // of entry `index`
        };
    };
    // 0 for every index or kind outside SensorQueryKind.
    int SensorQuery(int index, int kind) const;
    // Entry 1..3 (others ignored) gets |sensor|, negated when not active; a port >= 0 becomes
    // its port.
    void SetSensorEntry(int entry, int sensor, bool active, int port);
    // For each active entry: when ports[its sensor] < 1 (or the span does not reach that far)
    // the entry becomes inactive, else that port becomes the entry's port. The span is indexed
    // by sensor number; element 0 is not used. An entry made inactive here is so for this run
    // only: it is stored as active (an adapter unplugged at one start must not cost the
    // configuration), until the operator sets the entry to something else.
    void AdoptPorts(std::span<const std::int32_t> ports);
    // The verdicts of CheckSensors; the settings dialog shows text 150 + |verdict|.
    struct SensorCheck {
        enum : int {
            Usable = 0,
            NoActiveSensor = -1, // none with a port: manual input and clipboard still work
            NoDataChannel = -4,
            ChannelUsedTwice = -5, // channel 1 or 2 of the sensor
        };
    };
    int CheckSensors() const;
    // The sensor name of entry 1..3's sensor; empty otherwise.
    std::string SensorTypeName(int entry) const;
    // "X" and "Y" for channels 1 and 2 of sensors 1 and 9; empty otherwise.
    std::string ChannelName(int entry, int channel) const;
    // Whether the sign rule of data channel 1..3 is 3 (readings inverted).
    bool SignRuleInverted(int channel) const;
    // The configuration of a first start: entry 1 the active ELCOMAT on port 1, X on its
    // channel 1, Y on channel 2, Z not used.
    void ResetSensorConfiguration();

    t_sensorentry SensorEntry(int entry) const; // entry 1..3; an inactive ELCOMAT otherwise
    void SetDepth(int entry, int depth);        // entry 1..3

    // Data channels 1 X, 2 Y, 3 Z: 0 not used, 1 or 2, 21 manual input, 22 clipboard import;
    // any other code is stored as 0. 0 outside 1..3.
    int ChannelCode(int channel) const;
    void SetChannelCode(int channel, int code);
    struct SignRuleCode {
        enum : int { AsDelivered = 2, Inverted = 3 };
    };
    // Sign rules of data channels 1..3; any other value is stored as AsDelivered. 0 outside
    // 1..3.
    int SignRule(int channel) const;
    void SetSignRule(int channel, int rule);

    // The serial port each sensor 1..16 had open when the settings dialog was opened; noted
    // by the main window, not stored. 0 outside.
    int NotedPort(int sensor) const;
    void SetNotedPort(int sensor, int port);

    // Waiting time before the first reading (0) and between readings (1), seconds.
    std::array<t_doubleparam, 2> waitingTimes{t_doubleparam(1, 1200, 10),
                                              t_doubleparam(1, 1200, 5)};
    t_doubleparam minimumInterval{0.1, 5, 0.8}; // between two readings, seconds
    // How long a fully automatic run waits for the table program's first move before its
    // first reading, seconds; 0 waits as long as the operator wants.
    t_doubleparam tableStartTime{0, 86400, 300};
    t_dualstring dataFolder2D{kMaxFolderLength};   // "Daten-Verzeichnis-2D"
    t_dualstring recordFolder2D{kMaxFolderLength}; // "Protokoll-Verzeichnis-2D"
    // Measuring position (0..4 when read), X, Y, Z (0..5 when read).
    static constexpr int kMaxPositionDecimals = 4;
    static constexpr int kMaxChannelDecimals = 5;
    std::array<std::int32_t, 4> displayDecimals{1, 1, 1, 1};
    // X, Y, Z (each 0..5 when read; 0 arc seconds).
    std::array<std::int32_t, 3> displayUnits{0, 0, 0};
    std::array<std::int32_t, 2> statusWindowWidths{0, 0};
    std::array<std::int32_t, 2> statusWindowHeights{0, 0};
    std::array<std::int32_t, 2> tableColumnWidths{60, 60};
    // Reading text, reading background, position text, position background.
    std::array<std::int32_t, 4> displayColors{65280, 0, 65535, 16711680};
    // 4 rows × 3 columns; selection 0..2, sub-selection 0..1.
    std::array<std::array<std::int32_t, 3>, 4> regressionSelection{
        {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {0, 0, 0}}};
    std::array<std::array<std::int32_t, 3>, 4> regressionSub{
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}}};
    // The first: the steps run forward; the second is kept only.
    std::array<std::uint8_t, 2> measuringDirection{1, 1};
    // Items 1 and 2 invert the readings of X and Y; the others are kept only.
    std::array<std::uint8_t, 6> channelInversion{};
    // The first eight are the flow-control parameters; the measurement writes them.
    std::array<double, 10> measurementParameters{};
    std::int32_t clipboardDepth = 10; // 1..100
    bool clearClipboard = false;
    // Text font size, report defaults word, …, table font size, … (items 9 and 10 are
    // written but not read back).
    std::array<std::int32_t, 10> reportParameters{8, 61, 0, 8, 250, 120, 100, 80, 0, 0};
    t_globalmwtabparameter measuredValueTable3;
    std::array<t_global2dgrafikparameter, 2> chartGroups{t_global2dgrafikparameter(12),
                                                         t_global2dgrafikparameter(12)};
    // Successful (0) and unsuccessful (1) measured-value transfer.
    std::array<t_mysound, 2> acousticSignals{};
    // Item 2 the settings dialog's last page, item 4 that of the file settings dialog,
    // item 10 the chart background (0 white); the others are kept only.
    std::array<std::int32_t, 10> applicationLayout{1, 0, 0, 0, 0, 0, 0, 0, 1, 0};

protected:
    void AssignLayer(const t_globalobject& other) override;

private:
    void validateSensors();

    std::array<t_sensorentry, 3> entries_{};
    std::array<bool, 3> portMissing_{}; // made inactive by AdoptPorts: stored as active
    std::array<std::int32_t, 3> channelCodes_{kManualInputCode, kManualInputCode, kManualInputCode};
    std::array<std::int32_t, 3> signRules_{SignRuleCode::AsDelivered, SignRuleCode::AsDelivered,
                                           SignRuleCode::AsDelivered};
    std::array<std::int32_t, 16> notedPorts_{};
};

// The program's settings object for its folder, with the change hook every front end needs:
// a change marks the sensor settings (GlobalFlag::StableRequired) so they reach the sensors
// before the next reading.
std::unique_ptr<t_elcglobalobject> NewGlobalSettings(const std::string& folder);
// A working copy of `settings`, without its events, for a dialog that may be cancelled: the
// dialog edits the copy and hands it back with Assign only when the operator takes it.
std::unique_ptr<t_elcglobalobject> CopyOfSettings(const t_elcglobalobject& settings);
