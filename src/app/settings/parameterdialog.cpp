/*
 * Edits the program settings on eight pages, working only on copies: the constructor copies the
 * settings object and the print layout, and every field reads from and writes to those copies.
 * LoadPage with LoadOpening fills all pages at once through loadAll. StorePage checks and writes
 * only the page now active, and a refused field keeps the dialog on that page. Apply is the one
 * step that copies the edited settings and layout back to the objects passed in. OnControlChange
 * is where the widget signals arrive; it keeps the dependent fields enabled, visible or in step
 * with each other.
 */
#include "app/settings/parameterdialog.h"

#include "acquisition/elcomat.h"
#include "acquisition/kivmessung.h"
#include "acquisition/kivmw.h"
#include "app/documents/filedialogs.h"
#include "app/settings/serialports.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/shellcommand.h"
#include "controls/numericedit.h"
#include "data/nuvfilecontrol.h"
#include "platform/qt/textcodec.h"
#include "records/printparam.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using platform::qt::toQString;

namespace {

// Where the chart background is kept among the layout values (0 white, 1 light gray), and
// the page the dialog showed last.
constexpr size_t kChartBackgroundItem = 9;
// Index into applicationLayout: done writes the page shown last, and LoadPage reads it back when
// the dialog next opens.
constexpr size_t kLastPageItem = 1;
// Rights of the standard-mode user in the second flag word.
constexpr int kMayEditTemplates = 16;
// Like kMayEditTemplates, a flag number for Flag2 and SetFlag2. It lives in the same word as the
// t_kiv_messung flow-control flags, so it must not reuse one of their numbers.
constexpr int kMayEditCharts = 18;
constexpr int kMayEditRecord = 19;

// Makes a check box with an object name, so that Qt's findChild can reach it by that name.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Makes a decimal field with `decimals` places and a minimum width of 90 px. SetRange is given the
// decimals, the maximum, and the minimum in both of its last two places. The store methods call
// CheckInput on the field before they take its value.
T_FloatEdit* floatField(QWidget* parent, const char* name, int decimals, double minimum,
                        double maximum) {
    auto* field = new T_FloatEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->SetRange(decimals, maximum, minimum, minimum);
    field->setMinimumWidth(90);
    return field;
}

} // namespace

// working_ and workingLayout_ are copies, and settings_ and printLayout_ refer to them, so no edit
// touches target_ or targetLayout_ until Apply runs. settings_ is bound to *working_, so working_
// must be declared before settings_ in the class. Member declaration order, not the order written
// here, decides which one is initialised first. Without a print layout argument, the layout edited
// is PrintLayout().
T_kiv_parameterdialog::T_kiv_parameterdialog(t_elcglobalobject& settings, QWidget* parent,
                                             t_printparam* printLayout)
    : T_nuv_globaldialog1(parent), target_(settings), working_(CopyOfSettings(settings)),
      settings_(*working_), targetLayout_(printLayout ? *printLayout : PrintLayout()),
      workingLayout_(std::make_unique<t_printparam>(targetLayout_)), printLayout_(*workingLayout_) {
    setObjectName(QStringLiteral("T_kiv_parameterdialog"));
    setWindowTitle(QStringLiteral("Settings"));
    // AddPage numbers the pages in the order they are added. StorePage compares ActivePage() with
    // ProcessPage … ServicePage, so the calls below must keep the order of those enumerators.
    auto page = [&](const char* caption, const char* hint) {
        return AddPage(QString::fromLatin1(caption), QString::fromLatin1(hint));
    };
    buildProcessPage(page("Measurement process", "How a measurement starts and takes its values."));
    buildFlowControlPage(
        page("Measurement flow control", "Values are taken once the reading is stable."));
    buildSignalPage(page("Acoustic signals", "The sounds of taken and refused values."));
    buildSensorPage(page("Measuring sensors", "The sensor, its port and the data channels."));
    buildReportPage(page("Measurement report", "How numbers appear in the measuring record."));
    buildFolderPage(page("Folder structure", "Where files are looked for and kept."));
    buildLayoutPage(page("Layout", "The background of the charts."));
    buildServicePage(page("Service mode", "What the operator may change in standard mode."));
}

// The waiting-time fields take their ranges from the setting values themselves, at one decimal.
// The remote-control box switches the end-by-remote box on and off.
void T_kiv_parameterdialog::buildProcessPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    resetAtStart_ =
        checkBox(page, "ResetAtStart", QStringLiteral("Reset the sensors at the start"));
    remoteControl_ = checkBox(page, "RemoteControl", QStringLiteral("Remote control"));
    endByRemote_ =
        checkBox(page, "EndByRemote", QStringLiteral("End the measurement by remote control"));
    invertX_ = checkBox(page, "InvertX", QStringLiteral("Invert the measured values of X"));
    invertY_ = checkBox(page, "InvertY", QStringLiteral("Invert the measured values of Y"));
    backward_ =
        checkBox(page, "Backward", QStringLiteral("Measure the steps backward, from the last one"));
    for (QWidget* w : {resetAtStart_, remoteControl_, endByRemote_, invertX_, invertY_, backward_})
        layout->addWidget(w);
    auto* waits = new QGroupBox(QStringLiteral("Waiting times (s)"), page);
    auto* form = new QFormLayout(waits);
    // The ranges are read once, at construction, from the working copy.
    const auto& first = settings_.waitingTimes[0];
    const auto& next = settings_.waitingTimes[1];
    firstWait_ = floatField(waits, "WaitFirst", 1, first.Minimum(), first.Maximum());
    nextWait_ = floatField(waits, "WaitNext", 1, next.Minimum(), next.Maximum());
    form->addRow(QStringLiteral("Before the first value:"), firstWait_);
    form->addRow(QStringLiteral("Between values:"), nextWait_);
    // Two triggers closer than this (a bouncing remote key) take one value.
    const auto& gap = settings_.minimumInterval;
    minimumGap_ = floatField(waits, "MinimumGap", 1, gap.Minimum(), gap.Maximum());
    form->addRow(QStringLiteral("Least time between two values:"), minimumGap_);
    layout->addWidget(waits);
    layout->addStretch(1);
    // toggled fires only on a real change of state, so loadAll also sets endByRemote_'s enabled
    // state itself after filling the boxes.
    connect(remoteControl_, &QCheckBox::toggled, this, [this] { OnControlChange(remoteControl_); });
}

// The three group boxes built here go into flowGroups_. updateFlowControlEnabling shows or hides
// them with the flow-control box, and storeFlowControl shows them again when it refuses a value.
// The flow_ fields are indexed by the FlowField enumerators, in the order of t_kivmw::Block.
void T_kiv_parameterdialog::buildFlowControlPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    flowOn_ = checkBox(page, "FlowControlOn", toQString(LoadText(489, 2)).trimmed());
    fullyAutomatic_ = checkBox(page, "FullyAutomatic", toQString(LoadText(489, 3)).trimmed());
    startAfterInterrupt_ = checkBox(page, "StartAfterInterrupt",
                                    QStringLiteral("Start after the first signal interruption"));
    for (QWidget* w : {flowOn_, fullyAutomatic_, startAfterInterrupt_})
        layout->addWidget(w);
    // How long a fully automatic run waits for the table program's first move once armed.
    const auto& start = settings_.tableStartTime;
    // Whole seconds (0 decimals), within the range held by the setting.
    tableStart_ = floatField(page, "TableStartTime", 0, start.Minimum(), start.Maximum());
    auto* startForm = new QFormLayout;
    startForm->addRow(QStringLiteral("Wait for the table program (s, 0 = no limit):"), tableStart_);
    layout->addLayout(startForm);
    connect(flowOn_, &QCheckBox::toggled, this, [this] { OnControlChange(flowOn_); });
    connect(fullyAutomatic_, &QCheckBox::toggled, this,
            [this] { OnControlChange(fullyAutomatic_); });

    // Each bound field accepts -1000 … 1000 by itself. That the minimum lies below the maximum is
    // checked only later, by t_kivmw::Check in storeFlowControl, which reports BoundsNotOrdered.
    auto* bounds = new QGroupBox(QStringLiteral("Bounds (\")"), page);
    bounds->setObjectName(QStringLiteral("BoundsGroup"));
    auto* boundsForm = new QFormLayout(bounds);
    flow_[BoundMin] = floatField(bounds, "BoundMin", 2, -1000, 1000);
    flow_[BoundMax] = floatField(bounds, "BoundMax", 2, -1000, 1000);
    flow_[DeadlockBound] = floatField(bounds, "DeadlockBound", 2, 0.01, 1000);
    boundsForm->addRow(QStringLiteral("Error bound minimum:"), flow_[BoundMin]);
    boundsForm->addRow(QStringLiteral("Error bound maximum:"), flow_[BoundMax]);
    boundsForm->addRow(QStringLiteral("Deadlock bound:"), flow_[DeadlockBound]);

    auto* total = new QGroupBox(QStringLiteral("Measuring time (s)"), page);
    total->setObjectName(QStringLiteral("TotalGroup"));
    auto* totalForm = new QFormLayout(total);
    flow_[TotalTime] = floatField(total, "TotalTime", 2, 0.5, 1000);
    // The block has no field of its own for this box: it is the sign of TotalTime. With 12.5 s and
    // the box ticked, storeFlowControl stores -12.5. loadAll then shows fabs(-12.5) = 12.5 and
    // ticks the box because the value is negative.
    ignoreTimeouts_ = checkBox(total, "IgnoreTimeouts", QStringLiteral("Ignore timeouts"));
    totalForm->addRow(QStringLiteral("Total time per position:"), flow_[TotalTime]);
    totalForm->addRow(QString(), ignoreTimeouts_);

    auto* times = new QGroupBox(QStringLiteral("Times (s)"), page);
    times->setObjectName(QStringLiteral("TimesGroup"));
    auto* timesForm = new QFormLayout(times);
    // Times to a hundredth of a second: a settled table is told within half a second.
    flow_[BoundSojourn] = floatField(times, "BoundSojourn", 2, 0.1, 1000);
    flow_[WaitTime] = floatField(times, "WaitTime", 2, 0, 1000);
    flow_[DeadlockSojourn] = floatField(times, "DeadlockSojourn", 2, 0.1, 1000);
    flow_[Interval] = floatField(times, "Interval", 2, 0.01, 1000);
    timesForm->addRow(QStringLiteral("Maximum time in the error bound:"), flow_[BoundSojourn]);
    timesForm->addRow(QStringLiteral("Waiting time after entering it:"), flow_[WaitTime]);
    timesForm->addRow(QStringLiteral("Waiting time inside the deadlock bound:"),
                      flow_[DeadlockSojourn]);
    timesForm->addRow(QStringLiteral("Measuring interval:"), flow_[Interval]);
    // Shorter gaps in the signal are dropouts of the line, not moves of the table.
    flow_[MinInterruption] = floatField(times, "MinInterruption", 2, 0, 1000);
    timesForm->addRow(QStringLiteral("Minimum interruption time:"), flow_[MinInterruption]);

    // The groups that hide together when flow control is off.
    flowGroups_ = {bounds, total, times};
    for (QGroupBox* g : flowGroups_)
        layout->addWidget(g);
    layout->addStretch(1);
}

// One set of tone fields serves both events. signalEvent_'s index selects the entry of signals_
// being shown, and signalMode_'s index is that entry's mode, 0 … 3. Switching the event first
// writes the fields back into the entry shown so far (see OnControlChange).
void T_kiv_parameterdialog::buildSignalPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* top = new QFormLayout;
    signalEvent_ = new QComboBox(page);
    signalEvent_->setObjectName(QStringLiteral("SignalEvent"));
    signalEvent_->addItems({QStringLiteral("Successful measured value transfer"),
                            QStringLiteral("Unsuccessful measured value transfer")});
    signalMode_ = new QComboBox(page);
    signalMode_->setObjectName(QStringLiteral("SignalMode"));
    signalMode_->addItems({QStringLiteral("No sound"), QStringLiteral("Single sound"),
                           QStringLiteral("Two-channel sound"), QStringLiteral("Sound file")});
    top->addRow(QStringLiteral("Event:"), signalEvent_);
    top->addRow(QStringLiteral("Signal:"), signalMode_);
    layout->addLayout(top);

    auto* tones = new QGroupBox(QStringLiteral("Tones"), page);
    auto* form = new QFormLayout(tones);
    // T_LongEdit::SetRange is given the minimum in its first two places, 1 in the third and the
    // maximum in the fourth. The largest bound, 16000, fits the int16 fields that takeSignalFields
    // casts into, whose limit is 32767.
    auto longField = [tones](const char* name, int minimum, int maximum) {
        auto* field = new T_LongEdit(tones);
        field->setObjectName(QString::fromLatin1(name));
        field->SetRange(minimum, minimum, 1, maximum);
        field->setMinimumWidth(90);
        return field;
    };
    frequency1_ = longField("Frequency1", 40, 16000);
    length1_ = longField("Length1", 0, 10000);
    frequency2_ = longField("Frequency2", 40, 16000);
    length2_ = longField("Length2", 0, 10000);
    pause_ = longField("Pause", 0, 10000);
    intervals_ = longField("Intervals", 1, 10);
    form->addRow(QStringLiteral("Frequency 1 (Hz):"), frequency1_);
    form->addRow(QStringLiteral("Length 1 (ms):"), length1_);
    form->addRow(QStringLiteral("Frequency 2 (Hz):"), frequency2_);
    form->addRow(QStringLiteral("Length 2 (ms):"), length2_);
    form->addRow(QStringLiteral("Pause (ms):"), pause_);
    form->addRow(QStringLiteral("Number of intervals:"), intervals_);
    layout->addWidget(tones);

    auto* fileRow = new QHBoxLayout;
    soundFile_ = new QLineEdit(page);
    soundFile_->setObjectName(QStringLiteral("SoundFile"));
    soundFileButton_ = new QPushButton(QStringLiteral("..."), page);
    soundFileButton_->setObjectName(QStringLiteral("SoundFileButton"));
    soundFileButton_->setFixedWidth(30);
    fileRow->addWidget(soundFile_, 1);
    fileRow->addWidget(soundFileButton_);
    layout->addLayout(fileRow);
    signalTest_ = new QPushButton(QStringLiteral("Signal - test"), page);
    signalTest_->setObjectName(QStringLiteral("SignalTest"));
    layout->addWidget(signalTest_, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // These three controls route through OnControlChange, so every change goes through one place.
    connect(signalEvent_, &QComboBox::currentIndexChanged, this,
            [this] { OnControlChange(signalEvent_); });
    connect(signalMode_, &QComboBox::currentIndexChanged, this,
            [this] { OnControlChange(signalMode_); });
    connect(signalTest_, &QPushButton::clicked, this, [this] { OnControlChange(signalTest_); });
    // The dialog starts from the name typed so far. The text changes only when FileDialog returns
    // true, so cancelling it keeps what was there.
    connect(soundFileButton_, &QPushButton::clicked, this, [this] {
        std::string name = platform::qt::fromQString(soundFile_->text());
        if (FileDialog(0, {}, name, "Sound files (*.WAV)|*.WAV|All files (*.*)|*.*", ".WAV",
                       nullptr))
            soundFile_->setText(toQString(name));
    });
}

// sensorType_ gets three entries: index 0 and 1 are the sensors that can be stored, and choosing
// index 2 is turned back by OnControlChange. sensorPort_'s item data is the COM number, with 0 for
// no port (filled by loadAll). The two averaging counts allow 1 … 100. The channel boxes are
// filled in loadAll, because their texts depend on the sensor.
void T_kiv_parameterdialog::buildSensorPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* sensor = new QGroupBox(QStringLiteral("Measuring sensor"), page);
    auto* form = new QFormLayout(sensor);
    sensorType_ = new QComboBox(sensor);
    sensorType_->setObjectName(QStringLiteral("SensorType"));
    for (int i = 1; i <= 3; ++i)
        sensorType_->addItem(toQString(LoadText(145, i)));
    sensorPort_ = new QComboBox(sensor);
    sensorPort_->setObjectName(QStringLiteral("SensorPort"));
    searchPort_ = new QPushButton(QStringLiteral("Search port"), sensor);
    searchPort_->setObjectName(QStringLiteral("SearchPort"));
    connect(searchPort_, &QPushButton::clicked, this, [this] { searchPort(); });
    sensorTypeLabel_ = new QLabel(sensor);
    sensorTypeLabel_->setObjectName(QStringLiteral("SensorTypeLabel"));
    currentPortLabel_ = new QLabel(sensor);
    currentPortLabel_->setObjectName(QStringLiteral("CurrentPortLabel"));
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(sensorType_, 1);
    typeRow->addWidget(sensorTypeLabel_);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(sensorPort_, 1);
    portRow->addWidget(searchPort_);
    depth_ = new T_LongEdit(sensor);
    depth_->setObjectName(QStringLiteral("AveragingCount"));
    depth_->SetRange(10, 1, 1, 100);
    form->addRow(QStringLiteral("Sensor:"), typeRow);
    form->addRow(QStringLiteral("Current port:"), currentPortLabel_);
    form->addRow(QStringLiteral("Port:"), portRow);
    form->addRow(QStringLiteral("No. of measured values for averaging:"), depth_);
    layout->addWidget(sensor);

    // The ELCOMAT model: the instrument, and its protocol or its number of axes.
    auto* model = new QGroupBox(QStringLiteral("ELCOMAT"), page);
    auto* modelRow = new QHBoxLayout(model);
    // Each group gets button ids 0, 1, … in caption order. Those ids are the row and column
    // indices of kElcomatModels, and any click hands the whole group to OnControlChange.
    auto radios = [&](QWidget* parent, const char* name,
                      std::initializer_list<const char*> captions, QBoxLayout* into) {
        auto* group = new QButtonGroup(parent);
        int id = 0;
        for (const char* caption : captions) {
            auto* button = new QRadioButton(QString::fromLatin1(caption), parent);
            button->setObjectName(QString::fromLatin1(name) + QString::number(id));
            group->addButton(button, id++);
            into->addWidget(button);
        }
        connect(group, &QButtonGroup::idClicked, this, [this, group] { OnControlChange(group); });
        return group;
    };
    auto* kinds = new QVBoxLayout;
    elcomatKind_ =
        radios(model, "ElcomatKind", {"ELCOMAT Vario / 3000", "ELCOMAT HR", "ELCOMAT 2000"}, kinds);
    modelRow->addLayout(kinds);
    protocolGroup_ = new QGroupBox(QStringLiteral("Protocol"), model);
    elcomatProtocol_ =
        radios(protocolGroup_, "ElcomatProtocol", {"Text protocol", "Binary protocol"},
               new QVBoxLayout(protocolGroup_));
    axesGroup_ = new QGroupBox(QStringLiteral("Axes"), model);
    elcomatAxes_ = radios(axesGroup_, "ElcomatAxes", {"One meas. axis", "Two meas. axes"},
                          new QVBoxLayout(axesGroup_));
    modelRow->addWidget(protocolGroup_);
    modelRow->addWidget(axesGroup_);
    layout->addWidget(model);

    auto* channels = new QGroupBox(QStringLiteral("Data channels"), page);
    auto* channelForm = new QFormLayout(channels);
    const char* names[] = {"ChannelX", "ChannelY"};
    // channels_[0] is X and channels_[1] is Y; storeSensors stores them as channel codes 1 and 2.
    for (size_t c = 0; c < channels_.size(); ++c) {
        channels_[c] = new QComboBox(channels);
        channels_[c]->setObjectName(QString::fromLatin1(names[c]));
        channelForm->addRow(c == 0 ? QStringLiteral("X:") : QStringLiteral("Y:"), channels_[c]);
    }
    layout->addWidget(channels);

    auto* clipboard = new QGroupBox(QStringLiteral("Data import from clipboard"), page);
    auto* clipForm = new QFormLayout(clipboard);
    clipboardDepth_ = new T_LongEdit(clipboard);
    clipboardDepth_->setObjectName(QStringLiteral("ClipboardAveragingCount"));
    clipboardDepth_->SetRange(10, 1, 1, 100);
    clearClipboard_ = checkBox(clipboard, "ClearClipboard",
                               QStringLiteral("Clear clipboard after successful data import"));
    clipForm->addRow(QStringLiteral("No. of measured values for averaging:"), clipboardDepth_);
    clipForm->addRow(QString(), clearClipboard_);
    layout->addWidget(clipboard);
    layout->addStretch(1);
    connect(sensorType_, &QComboBox::currentIndexChanged, this,
            [this] { OnControlChange(sensorType_); });
    connect(sensorPort_, &QComboBox::currentIndexChanged, this,
            [this] { OnControlChange(sensorPort_); });
}

namespace {

// The ELCOMAT models the page offers: instrument, then protocol (text, binary) or axes (one,
// two).
constexpr int kElcomatModels[3][2] = {
    {t_elcomatdaten::ModelCode::Text, t_elcomatdaten::ModelCode::Byte},
    {t_elcomatdaten::ModelCode::TextFine, t_elcomatdaten::ModelCode::ByteFine},
    {t_elcomatdaten::ModelCode::ShortRangeOneAxis, t_elcomatdaten::ModelCode::ShortRangeTwoAxis},
};
// The third instrument row of kElcomatModels, whose second index is chosen by the axes group
// instead of the protocol group.
constexpr int kShortRangeKind = 2;

} // namespace

// Looks up elcomatModel in kElcomatModels; a code not in the table shows row 0, column 0. Example:
// ShortRangeTwoAxis is found at [2][1], so instrument 2 is checked, axes button 1, protocol button
// 0, and only the axes group is enabled. ByteFine at [1][1] checks protocol button 1 and leaves
// the axes group on two axes, disabled.
void T_kiv_parameterdialog::showElcomatModel() {
    int kind = 0, variant = 0;
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 2; ++v)
            if (kElcomatModels[k][v] == elcomatModel) kind = k, variant = v;
    elcomatKind_->button(kind)->setChecked(true);
    // The other group keeps a sensible choice for when the instrument is changed.
    elcomatProtocol_->button(kind == kShortRangeKind ? 0 : variant)->setChecked(true);
    elcomatAxes_->button(kind == kShortRangeKind ? variant : 1)->setChecked(true);
    protocolGroup_->setEnabled(kind != kShortRangeKind);
    axesGroup_->setEnabled(kind == kShortRangeKind);
}

// checkedId() is -1 when no button is checked, and std::max turns that into 0, so the table is
// never indexed with -1. Example: instrument 0 with protocol 1 gives kElcomatModels[0][1], the
// Byte code.
void T_kiv_parameterdialog::takeElcomatModel() {
    const int kind = std::max(0, elcomatKind_->checkedId());
    const int variant = std::max(0, kind == kShortRangeKind ? elcomatAxes_->checkedId()
                                                            : elcomatProtocol_->checkedId());
    elcomatModel = kElcomatModels[kind][variant];
    protocolGroup_->setEnabled(kind != kShortRangeKind);
    axesGroup_->setEnabled(kind == kShortRangeKind);
}

// Index 1 means the second sensor; any other index, including the passing index 2, means the
// first. The type caption appears only when that sensor has a noted port or a port above 0 is
// chosen; otherwise dashes are shown. Example: no noted port and "COM 3" chosen shows the caption
// and "---" as the current port.
void T_kiv_parameterdialog::updateSensorLabels() {
    const int type = sensorType_->currentIndex();
    const int sensor = type == 1 ? kDa400Sensor : kElcomatSensor;
    const int current = settings_.NotedPort(sensor);
    const bool chosen = sensorPort_->currentData().toInt() > 0;
    sensorTypeLabel_->setText(current > 0 || chosen
                                  ? QLatin1Char(' ') + sensorType_->currentText() + QLatin1Char(' ')
                                  : QStringLiteral(" ---  "));
    currentPortLabel_->setText(current > 0 ? QStringLiteral("COM %1 ").arg(current)
                                           : QStringLiteral("---  "));
    // Only the ELCOMAT can be searched for, and only where the program offers the search.
    searchPort_->setEnabled(type == 0 && portSearch != nullptr);
}

// portSearch returns a port number; 0 or less leaves the list unchanged. Setting the current index
// fires currentIndexChanged, which updates the labels through OnControlChange.
void T_kiv_parameterdialog::searchPort() {
    if (!portSearch) return;
    const int found = portSearch();
    if (found <= 0) return;
    int row = sensorPort_->findData(found);
    if (row < 0) {
        // A port found is there, even when the list was made before its adapter came.
        sensorPort_->addItem(QStringLiteral("COM %1").arg(found), found);
        row = sensorPort_->count() - 1;
    }
    sensorPort_->setCurrentIndex(row);
}

// Both averaging counts must pass first. The sensor, port and channel codes are then written into
// the working settings and checked by CheckSensors. A result below -1 puts the earlier entry and
// codes back, shows message 150 - check (for example -3 gives 153), and keeps the page open. The
// entry is marked active only when a port other than 0 is chosen.
bool T_kiv_parameterdialog::storeSensors() {
    for (T_LongEdit* f : {depth_, clipboardDepth_})
        if (!f->CheckInput()) {
            f->setFocus();
            return false;
        }
    const int sensors[] = {kElcomatSensor, kDa400Sensor};
    const int sensor = sensors[std::clamp(sensorType_->currentIndex(), 0, 1)];
    const int port = sensorPort_->currentData().toInt();
    // Maps a channel box index to a channel code. Indices 0 … 2 stay the same (none, channel 1,
    // channel 2), index 3 gives 21 and index 4 gives 22. An empty box's -1 gives 0.
    auto codeOf = [](int index) { return index <= 2 ? std::max(0, index) : 18 + index; };
    // Tried on the settings, and put back when the measurement could not work with it.
    const t_sensorentry before = settings_.SensorEntry(1);
    const int beforeX = settings_.ChannelCode(1), beforeY = settings_.ChannelCode(2);
    settings_.SetSensorEntry(1, sensor, port != 0, port);
    settings_.SetChannelCode(1, codeOf(channels_[0]->currentIndex()));
    settings_.SetChannelCode(2, codeOf(channels_[1]->currentIndex()));
    const int check = settings_.CheckSensors();
    if (check < -1) {
        // In before.sensor the sign carries the active state and the absolute value carries the
        // sensor, so both are split out again here.
        settings_.SetSensorEntry(1, std::abs(before.sensor), before.sensor > 0, before.port);
        settings_.SetChannelCode(1, beforeX);
        settings_.SetChannelCode(2, beforeY);
        ShowError(150 - check);
        channels_[0]->setFocus();
        return false;
    }
    settings_.SetDepth(1, depth_->GetValue());
    settings_.clipboardDepth = clipboardDepth_->GetValue();
    settings_.clearClipboard = clearClipboard_->isChecked();
    return true;
}

// Writes the tone fields into signals_, the dialog's own copy, under the event shown now. The
// settings get the values only through storeSignals. Every field must pass its check first, or
// nothing is written.
bool T_kiv_parameterdialog::takeSignalFields() {
    for (T_LongEdit* f : {frequency1_, length1_, frequency2_, length2_, pause_, intervals_})
        if (!f->CheckInput()) {
            f->setFocus();
            return false;
        }
    t_mysound& s = signals_[static_cast<size_t>(shownSignal_)];
    s.mode = static_cast<std::int16_t>(signalMode_->currentIndex());
    s.frequency1 = static_cast<std::int16_t>(frequency1_->GetValue());
    s.length1 = static_cast<std::int16_t>(length1_->GetValue());
    s.frequency2 = static_cast<std::int16_t>(frequency2_->GetValue());
    s.length2 = static_cast<std::int16_t>(length2_->GetValue());
    s.pause = static_cast<std::int16_t>(pause_->GetValue());
    s.intervals = static_cast<std::int16_t>(intervals_->GetValue());
    s.fileName = platform::qt::fromQString(soundFile_->text().trimmed());
    return true;
}

// The blocker keeps the mode change from calling updateSignalVisibility through OnControlChange
// before the other fields hold this event's values. The call at the end then sets visibility once,
// from the final mode.
void T_kiv_parameterdialog::showSignal() {
    const t_mysound& s = signals_[static_cast<size_t>(shownSignal_)];
    const QSignalBlocker block(signalMode_);
    // Out-of-range stored modes show as 0 (no sound) or 3 (sound file).
    signalMode_->setCurrentIndex(std::clamp<int>(s.mode, 0, 3));
    frequency1_->SetStoredValue(s.frequency1);
    length1_->SetStoredValue(s.length1);
    frequency2_->SetStoredValue(s.frequency2);
    length2_->SetStoredValue(s.length2);
    pause_->SetStoredValue(s.pause);
    intervals_->SetStoredValue(s.intervals);
    soundFile_->setText(toQString(s.fileName));
    updateSignalVisibility();
}

// Mode 0 hides everything, including the test button. Mode 1 shows frequency 1, length 1, pause
// and intervals. Mode 2 adds frequency 2 and length 2. Mode 3 shows only the sound file row. The
// form labels are hidden together with their fields.
void T_kiv_parameterdialog::updateSignalVisibility() {
    const int mode = signalMode_->currentIndex();
    auto show = [](QWidget* field, bool visible) {
        field->setVisible(visible);
        if (auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout()))
            if (QWidget* label = form->labelForField(field)) label->setVisible(visible);
    };
    for (QWidget* f : {static_cast<QWidget*>(frequency1_), static_cast<QWidget*>(length1_),
                       static_cast<QWidget*>(pause_), static_cast<QWidget*>(intervals_)})
        show(f, mode == 1 || mode == 2);
    show(frequency2_, mode == 2);
    show(length2_, mode == 2);
    // For modes 0 and 3 the whole tones group box, the fields' parent, is hidden as well.
    frequency1_->parentWidget()->setVisible(mode == 1 || mode == 2);
    soundFile_->setVisible(mode == 3);
    soundFileButton_->setVisible(mode == 3);
    signalTest_->setVisible(mode >= 1);
}

// Stores both events at once, so the event not shown keeps whatever its fields last held.
void T_kiv_parameterdialog::storeSignals() {
    settings_.acousticSignals = signals_;
}

void T_kiv_parameterdialog::buildFolderPage(QWidget* page) {
    auto* layout = new QFormLayout(page);
    // The button's slot captures its own edit and the kind of dialog. Folder rows use
    // FolderDialog; the template row uses FileDialog with FileFilter(2). The text changes only
    // when the dialog returns true.
    auto row = [this, page, layout](const char* name, const QString& caption, bool folder) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        auto* button = new QPushButton(QStringLiteral("..."), page);
        button->setFixedWidth(30);
        auto* line = new QHBoxLayout;
        line->addWidget(edit, 1);
        line->addWidget(button);
        layout->addRow(caption, line);
        connect(button, &QPushButton::clicked, this, [edit, folder] {
            std::string chosen = platform::qt::fromQString(edit->text());
            const bool changed = folder
                                     ? FolderDialog(chosen, true)
                                     : ::FileDialog(0, {}, chosen, FileFilter(2), ".PVL", nullptr);
            if (changed) edit->setText(toQString(chosen));
        });
        return edit;
    };
    folders_[0] = row("DataFolder", QStringLiteral("Measured-value files:"), true);
    folders_[1] = row("RecordFolder", QStringLiteral("Measuring records:"), true);
    folders_[2] = row("RecordTemplateFolder", QStringLiteral("Record templates:"), true);
    standardTemplate_ = row("StandardTemplate", QStringLiteral("Standard record template:"), false);
}

// The order of targets must match folders_: data, record and record-template folder. The folder
// texts are stored as typed; only the template name is trimmed.
void T_kiv_parameterdialog::storeFolders() {
    t_dualstring* targets[] = {&settings_.dataFolder, &settings_.recordFolder,
                               &settings_.recordTemplateFolder};
    for (size_t i = 0; i < folders_.size(); ++i)
        targets[i]->AssignText(0, platform::qt::fromQString(folders_[i]->text()));
    settings_.defaultRecordTemplate =
        platform::qt::fromQString(standardTemplate_->text().trimmed());
}

// The margin fields are indexed by t_printparam's margin numbers. The caption list below,
// loadAll's margin array and SetPrintValue all use the order left, top, right, bottom.
void T_kiv_parameterdialog::buildReportPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    decimalComma_ = checkBox(page, "DecimalComma",
                             QStringLiteral("Conversion of decimal points into decimal commas"));
    layout->addWidget(decimalComma_);
    auto* print = new QGroupBox(QStringLiteral("Print parameter:"), page);
    auto* printLayout = new QHBoxLayout(print);
    auto* margins = new QGroupBox(QStringLiteral("Page margins:"), print);
    auto* form = new QFormLayout(margins);
    // An A4 page: margins up to its width left and right, up to its height top and bottom.
    const std::pair<const char*, const char*> fields[] = {{"MarginLeft", "Left:"},
                                                          {"MarginTop", "Top:"},
                                                          {"MarginRight", "Right:"},
                                                          {"MarginBottom", "Bottom:"}};
    for (size_t i = 0; i < margins_.size(); ++i) {
        // Example: left and right accept 0 … 210 mm, top and bottom 0 … 297 mm, each with one
        // decimal.
        const bool horizontal = i == t_printparam::LeftMargin || i == t_printparam::RightMargin;
        margins_[i] = floatField(margins, fields[i].first, 1, 0, horizontal ? 210 : 297);
        auto* row = new QHBoxLayout;
        row->addWidget(margins_[i]);
        row->addWidget(new QLabel(QStringLiteral("mm"), margins));
        form->addRow(QString::fromLatin1(fields[i].second), row);
    }
    auto* format = new QGroupBox(QStringLiteral("Page format:"), print);
    auto* formatLayout = new QVBoxLayout(format);
    // Radio buttons with the same parent exclude each other in Qt, so the format group needs no
    // QButtonGroup.
    portrait_ = new QRadioButton(QStringLiteral("Portrait"), format);
    portrait_->setObjectName(QStringLiteral("Portrait"));
    landscape_ = new QRadioButton(QStringLiteral("Landscape"), format);
    landscape_->setObjectName(QStringLiteral("Landscape"));
    formatLayout->addWidget(portrait_);
    formatLayout->addWidget(landscape_);
    formatLayout->addStretch(1);
    printLayout->addWidget(margins);
    printLayout->addWidget(format);
    layout->addWidget(print);
    layout->addStretch(1);
}

// The two buttons exclude each other through their common parent group; storeLayout saves gray as
// 1 and white as 0.
void T_kiv_parameterdialog::buildLayoutPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Chart background"), page);
    auto* inner = new QVBoxLayout(group);
    whiteBackground_ = new QRadioButton(QStringLiteral("white"), group);
    whiteBackground_->setObjectName(QStringLiteral("BackgroundWhite"));
    grayBackground_ = new QRadioButton(QStringLiteral("light gray"), group);
    grayBackground_->setObjectName(QStringLiteral("BackgroundGray"));
    inner->addWidget(whiteBackground_);
    inner->addWidget(grayBackground_);
    layout->addWidget(group);
    layout->addStretch(1);
}

// Each box stands for one of the kMay… flags in the second flag word.
void T_kiv_parameterdialog::buildServicePage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("In standard mode the operator may"), page);
    auto* inner = new QVBoxLayout(group);
    mayEditTemplates_ = checkBox(group, "MayEditTemplates",
                                 QStringLiteral("modify measurement templates and polygons"));
    mayEditCharts_ =
        checkBox(group, "MayEditCharts", QStringLiteral("modify the chart presentation"));
    mayEditRecord_ =
        checkBox(group, "MayEditRecord", QStringLiteral("modify the measuring record"));
    for (QWidget* w : {mayEditTemplates_, mayEditCharts_, mayEditRecord_})
        inner->addWidget(w);
    layout->addWidget(group);
    layout->addStretch(1);
}

// Fills every page from the working copy. Run only when the dialog opens, so the fields of pages
// not stored yet keep the operator's edits while switching pages.
void T_kiv_parameterdialog::loadAll() {
    resetAtStart_->setChecked(settings_.Flag(t_kiv_messung::ResetAtBegin));
    remoteControl_->setChecked(settings_.Flag(t_kiv_messung::RemoteControl));
    endByRemote_->setChecked(settings_.Flag(t_kiv_messung::EndByRemote));
    invertX_->setChecked(settings_.channelInversion[0] != 0);
    invertY_->setChecked(settings_.channelInversion[1] != 0);
    // measuringDirection 0 means backward; storeProcess writes 0 for the ticked box and 1
    // otherwise.
    backward_->setChecked(settings_.measuringDirection[0] == 0);
    minimumGap_->SetStoredValue(settings_.minimumInterval.Value());
    firstWait_->SetStoredValue(settings_.waitingTimes[0].Value());
    nextWait_->SetStoredValue(settings_.waitingTimes[1].Value());

    flowOn_->setChecked(settings_.Flag2(t_kiv_messung::FlowControlOn));
    fullyAutomatic_->setChecked(settings_.Flag2(t_kiv_messung::FullyAutomatic));
    startAfterInterrupt_->setChecked(settings_.Flag2(t_kiv_messung::StartAfterInterrupt));
    tableStart_->SetStoredValue(settings_.tableStartTime.Value());
    t_kivmw::Block block{};
    // The first block.size() measurement parameters form the flow-control block. A block that
    // fails t_kivmw::Check is replaced by a default t_kivmw's exported values, so the fields never
    // open on a refused set.
    std::copy_n(settings_.measurementParameters.begin(), block.size(), block.begin());
    if (t_kivmw::Check(block) != t_kivmw::Valid) {
        // Nothing usable stored yet: the values the flow control itself starts with.
        const t_kivmw defaults;
        block = defaults.Export();
    }
    for (int f = 0; f < FlowFieldCount; ++f)
        flow_[static_cast<size_t>(f)]->SetStoredValue(f == TotalTime ? std::fabs(block[f])
                                                                     : block[f]);
    ignoreTimeouts_->setChecked(block[TotalTime] < 0);

    {
        const t_sensorentry entry = settings_.SensorEntry(1);
        // Without the blocker, setting index 1 here would run OnControlChange while the ports are
        // still unfilled. sensorPort_ is not blocked, so clearing and refilling it calls
        // updateSensorLabels in between; the later call settles the labels on the final state.
        const QSignalBlocker block(sensorType_);
        sensorType_->setCurrentIndex(std::abs(entry.sensor) == kDa400Sensor ? 1 : 0);
        sensorPort_->clear();
        sensorPort_->addItem(toQString(LoadText(146, 1)), 0);
        for (const SerialPortChoice& p : AvailableSerialPorts(entry.sensor > 0 ? entry.port : 0))
            sensorPort_->addItem(toQString(p.caption), p.comNumber);
        // Port 0 is the "none" item; an inactive entry or a port missing from the list (findData
        // gives -1) shows it.
        const int configured = entry.sensor > 0 ? entry.port : 0;
        sensorPort_->setCurrentIndex(std::max(0, sensorPort_->findData(configured)));
        depth_->SetStoredValue(entry.depth);
        for (size_t c = 0; c < channels_.size(); ++c) {
            QComboBox* list = channels_[c];
            list->clear();
            // Items 0 … 4: none, the two channels of sensor 1, then two fixed texts. The stored
            // code chooses the item: kManualInputCode shows item 3, kClipboardCode item 4, and any
            // other code is clamped to 0 … 2.
            list->addItem(toQString(LoadText(146, 1)));
            for (int ch = 1; ch <= 2; ++ch)
                list->addItem(toQString(FormatTextItem(148, 1, 1, settings_.SensorTypeName(1),
                                                       settings_.ChannelName(1, ch))));
            list->addItem(toQString(LoadText(146, 2)));
            list->addItem(toQString(LoadText(146, 3)));
            const int code = settings_.ChannelCode(static_cast<int>(c) + 1);
            list->setCurrentIndex(code == kManualInputCode ? 3
                                  : code == kClipboardCode ? 4
                                                           : std::clamp(code, 0, 2));
        }
        showElcomatModel();
        updateSensorLabels();
        clipboardDepth_->SetStoredValue(settings_.clipboardDepth);
        clearClipboard_->setChecked(settings_.clearClipboard);
    }
    // The events are edited on the copy signals_, starting with event 0.
    signals_ = settings_.acousticSignals;
    shownSignal_ = 0;
    {
        // Without the blocker, OnControlChange would take the fields, still empty or from an
        // earlier opening, into the event before showSignal fills them.
        const QSignalBlocker block(signalEvent_);
        signalEvent_->setCurrentIndex(0);
    }
    showSignal();
    folders_[0]->setText(toQString(settings_.dataFolder.Text()));
    folders_[1]->setText(toQString(settings_.recordFolder.Text()));
    folders_[2]->setText(toQString(settings_.recordTemplateFolder.Text()));
    standardTemplate_->setText(toQString(settings_.defaultRecordTemplate));
    decimalComma_->setChecked(settings_.recordDecimalChar == ',');
    const double margins[] = {printLayout_.left, printLayout_.top, printLayout_.right,
                              printLayout_.bottom};
    for (size_t i = 0; i < margins_.size(); ++i)
        margins_[i]->SetStoredValue(margins[i]);
    (printLayout_.orientation == t_printparam::Landscape ? landscape_ : portrait_)
        ->setChecked(true);
    (settings_.applicationLayout[kChartBackgroundItem] == 0 ? whiteBackground_ : grayBackground_)
        ->setChecked(true);
    mayEditTemplates_->setChecked(settings_.Flag2(kMayEditTemplates));
    mayEditCharts_->setChecked(settings_.Flag2(kMayEditCharts));
    mayEditRecord_->setChecked(settings_.Flag2(kMayEditRecord));
    // setChecked above fires toggled only when the state changes, so the dependent enabling is set
    // once more here.
    updateFlowControlEnabling();
    endByRemote_->setEnabled(remoteControl_->isChecked());
}

// The fields are filled before the base class loads. Example: a stored last page of 9 is out of
// range and ignored; 0 also leaves the base class's choice.
void T_kiv_parameterdialog::LoadPage(int mode) {
    if (mode == LoadOpening) loadAll();
    T_nuv_globaldialog1::LoadPage(mode);
    // The dialog opens on the page asked for, else on the one the operator had last.
    const int first = openingPage >= 0 ? openingPage : settings_.applicationLayout[kLastPageItem];
    if (mode == LoadOpening && first > 0 && first < PageCount) SetActivePage(first);
}

T_kiv_parameterdialog::~T_kiv_parameterdialog() = default;

// While sensorsFailed is set, closing any way but OK asks first; anything but Yes keeps the dialog
// open. The last page goes into both the working copy and target_, so it is kept even when the
// dialog is cancelled and Apply never runs. An ActivePage() of -1 is stored as 0.
void T_kiv_parameterdialog::done(int result) {
    if (sensorsFailed && result != ResultOk &&
        AskYesNo(0, FormatText(158, ApplicationName())) != mrYes)
        return;
    // Which page was open last is remembered, not stored: it reaches the file when the
    // program saves its settings at the end, as the window positions do.
    settings_.applicationLayout[kLastPageItem] = std::max(0, ActivePage());
    target_.applicationLayout[kLastPageItem] = settings_.applicationLayout[kLastPageItem];
    T_nuv_globaldialog1::done(result);
}

// Copies the edited settings and print layout back to the objects the dialog was made for.
void T_kiv_parameterdialog::Apply() {
    target_.Assign(settings_);
    targetLayout_ = printLayout_;
}

// Only the active page is checked and stored. The base class's StorePage runs only when that
// succeeded, through the short-circuit &&. The signal page first takes the fields into the shown
// event, then stores both events.
bool T_kiv_parameterdialog::StorePage(int mode) {
    bool stored = true;
    switch (ActivePage()) {
    case ProcessPage:
        stored = storeProcess();
        break;
    case FlowControlPage:
        stored = storeFlowControl();
        break;
    case SignalPage:
        stored = takeSignalFields();
        if (stored) storeSignals();
        break;
    case SensorPage:
        stored = storeSensors();
        break;
    case ReportPage:
        stored = storeReport();
        break;
    case FolderPage:
        storeFolders();
        break;
    case LayoutPage:
        storeLayout();
        break;
    case ServicePage:
        storeService();
        break;
    default:
        break;
    }
    return stored && T_nuv_globaldialog1::StorePage(mode);
}

// All three times must pass before anything is written, so a refusal leaves the working copy
// unchanged.
bool T_kiv_parameterdialog::storeProcess() {
    for (T_FloatEdit* f : {firstWait_, nextWait_, minimumGap_})
        if (!f->CheckInput()) {
            f->setFocus();
            return false;
        }
    settings_.measuringDirection[0] = backward_->isChecked() ? 0 : 1;
    settings_.minimumInterval.Set(0, minimumGap_->GetValue());
    settings_.SetFlag(t_kiv_messung::ResetAtBegin, resetAtStart_->isChecked());
    settings_.SetFlag(t_kiv_messung::RemoteControl, remoteControl_->isChecked());
    settings_.SetFlag(t_kiv_messung::EndByRemote, endByRemote_->isChecked());
    settings_.channelInversion[0] = invertX_->isChecked() ? 1 : 0;
    settings_.channelInversion[1] = invertY_->isChecked() ? 1 : 0;
    settings_.waitingTimes[0].Set(0, firstWait_->GetValue());
    settings_.waitingTimes[1].Set(0, nextWait_->GetValue());
    return true;
}

// Every flow field and the table-start time must pass their own checks. t_kivmw::Check then tests
// the whole block. Nothing is written until both succeed, so a refused block leaves the flags and
// parameters as they were.
bool T_kiv_parameterdialog::storeFlowControl() {
    for (T_FloatEdit* f : flow_)
        if (!f->CheckInput()) {
            f->setFocus();
            return false;
        }
    if (!tableStart_->CheckInput()) {
        tableStart_->setFocus();
        return false;
    }
    t_kivmw::Block block{};
    for (int f = 0; f < FlowFieldCount; ++f)
        block[f] = flow_[static_cast<size_t>(f)]->GetValue();
    // Ignoring timeouts is stored as a negative TotalTime; loadAll reads the sign back.
    if (ignoreTimeouts_->isChecked()) block[TotalTime] = -block[TotalTime];

    const int code = t_kivmw::Check(block);
    if (code != t_kivmw::Valid) {
        // The field whose value breaks the rule gets the focus.
        FlowField focus = Interval;
        // Codes without a case of their own put the focus on the measuring interval.
        switch (code) {
        case t_kivmw::BoundsNotOrdered:
            focus = BoundMax;
            break;
        case t_kivmw::DeadlockBoundRange:
            focus = DeadlockBound;
            break;
        case t_kivmw::DeadlockSojournTooLong:
            focus = DeadlockSojourn;
            break;
        case t_kivmw::NegativeWaitTime:
            focus = WaitTime;
            break;
        case t_kivmw::TotalTimeTooShort:
            focus = TotalTime;
            break;
        default:
            break;
        }
        if (const int message = t_kivmw::CheckMessage(code); message > 0) ShowError(message);
        // The faulty field is shown even while the flow control is off: the operator has to
        // see what is refused.
        for (QGroupBox* g : flowGroups_)
            g->setVisible(true);
        flow_[focus]->setFocus();
        return false;
    }
    settings_.SetFlag2(t_kiv_messung::FlowControlOn, flowOn_->isChecked());
    settings_.SetFlag2(t_kiv_messung::FullyAutomatic, fullyAutomatic_->isChecked());
    settings_.SetFlag2(t_kiv_messung::StartAfterInterrupt, startAfterInterrupt_->isChecked());
    // Writes the same first block.size() parameters that loadAll reads.
    std::copy(block.begin(), block.end(), settings_.measurementParameters.begin());
    settings_.tableStartTime.Set(0, tableStart_->GetValue());
    return true;
}

// The margins go into the working print layout, which reaches the caller only through Apply. The
// decimal character is stored as ',' or '.'.
bool T_kiv_parameterdialog::storeReport() {
    for (T_FloatEdit* f : margins_)
        if (!f->CheckInput()) {
            f->setFocus();
            return false;
        }
    settings_.recordDecimalChar = decimalComma_->isChecked() ? ',' : '.';
    for (size_t i = 0; i < margins_.size(); ++i)
        printLayout_.SetPrintValue(static_cast<int>(i), margins_[i]->GetValue());
    printLayout_.orientation =
        landscape_->isChecked() ? t_printparam::Landscape : t_printparam::Portrait;
    return true;
}

// loadAll shows white for 0 and gray for any other value.
void T_kiv_parameterdialog::storeLayout() {
    settings_.applicationLayout[kChartBackgroundItem] = grayBackground_->isChecked() ? 1 : 0;
}

void T_kiv_parameterdialog::storeService() {
    settings_.SetFlag2(kMayEditTemplates, mayEditTemplates_->isChecked());
    settings_.SetFlag2(kMayEditCharts, mayEditCharts_->isChecked());
    settings_.SetFlag2(kMayEditRecord, mayEditRecord_->isChecked());
}

// Fully automatic depends on flow control. Starting after an interruption and the table-start wait
// depend on both boxes. A disabled box keeps its tick, so it comes back as it was when flow
// control is switched on again.
void T_kiv_parameterdialog::updateFlowControlEnabling() {
    const bool on = flowOn_->isChecked();
    fullyAutomatic_->setEnabled(on);
    startAfterInterrupt_->setEnabled(on && fullyAutomatic_->isChecked());
    tableStart_->setEnabled(on && fullyAutomatic_->isChecked());
    for (QGroupBox* g : flowGroups_)
        g->setVisible(on);
}

// Each control has its own case below. The base class's OnControlChange is called last in every
// case.
void T_kiv_parameterdialog::OnControlChange(QObject* control) {
    if (control == flowOn_ || control == fullyAutomatic_) updateFlowControlEnabling();
    if (control == remoteControl_) endByRemote_->setEnabled(remoteControl_->isChecked());
    if (control == signalMode_) updateSignalVisibility();
    // Index 2 is never kept: after the information and shell command, the box goes back to index 0
    // under a blocker, so this method is not entered again. The label update below then shows
    // index 0.
    if (control == sensorType_ && sensorType_->currentIndex() == 2) {
        // Other sensors are made to order: say whom to ask, and stay with the ELCOMAT.
        ShowInformation(0, FormatText(133, ApplicationName()));
        SendShellCommand(this, scInfoDialog, 2);
        const QSignalBlocker block(sensorType_);
        sensorType_->setCurrentIndex(0);
    }
    if (control == sensorType_ || control == sensorPort_) updateSensorLabels();
    if (control == elcomatKind_ || control == elcomatProtocol_ || control == elcomatAxes_)
        takeElcomatModel();
    // The fields still hold the event shown so far (shownSignal_), so they are written back to it
    // before the new event is shown.
    if (control == signalEvent_) {
        // The fields belong to the event shown so far; a refused field keeps that event.
        if (!takeSignalFields()) {
            const QSignalBlocker block(signalEvent_);
            signalEvent_->setCurrentIndex(shownSignal_);
        } else {
            shownSignal_ = signalEvent_->currentIndex();
            showSignal();
        }
    }
    // The fields are taken first, so the test plays the values typed. A field that fails its check
    // plays nothing.
    if (control == signalTest_ && takeSignalFields())
        signals_[static_cast<size_t>(shownSignal_)].PlaySignal();
    T_nuv_globaldialog1::OnControlChange(control);
}
