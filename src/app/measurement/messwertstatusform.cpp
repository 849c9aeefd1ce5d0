/*
 * Shows the live state of a measurement in one window. t_statuslamp draws coloured discs that can
 * blink. The base window has up to three channel panels, each with a reading, a lamp, an entry
 * field and a reference box. The derived window adds the step lines, the buttons, the flow-control
 * lamps and a tab panel with two value tables and a chart. The constructor registers the window
 * with the process through AttachView, and the process calls Refresh. State, reading and channel
 * events are collected in pending_ bits and a single-shot timer shows them through ShowPending;
 * the other codes act at once. Keys and buttons go through PressKey to process_.HandleKey. Window
 * sizes are stored as the extra width and height beyond minimumSizeHint.
 */
#include "app/measurement/messwertstatusform.h"

#include "acquisition/elcomat.h"
#include "acquisition/messsensor.h"
#include "acquisition/readingformat.h"
#include "acquisition/sensordaten.h"
#include "app/settings/displaydialog.h"
#include "app/windowplacement.h"
#include "base/messagetext.h"
#include "base/numbertext.h"
#include "charts/grafik.h"
#include "charts/messgraph.h"
#include "controls/grafikpanel.h"
#include "controls/numericedit.h"
#include "data/kivdaten.h"
#include "data/kivscandaten.h"
#include "platform/qt/textcodec.h"
#include "platform/services.h"
#include "report/captionmarkup.h"
#include "report/recordchart.h"
#include "report/valuetable.h"
#include "settings/elcglobalobject.h"
#include "templates/kivpolygon.h"
#include "templates/kivvorlage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using platform::qt::toQString;
using Query = t_kiv_messung::QueryCode;
using Kind = t_kiv_messung::ChannelKind;

// The window's own texts beside the numbered ones of the other windows.
constexpr int kOwnTexts = 8160; // 1 caption, 2 F5, 3 F8, 4 ESC close, 5 reference, 6 group, 7 label
// Item numbers of these texts are passed with each use. kProgressText item 1 takes the done count
// and item 2 formatted with the total; item 3 is shown while completion is pending.
constexpr int kProgressText = 210, kFlowWaitingText = 236, kProcessTexts = 237;
// " Waiting for the table program... %s s" and " Checking the table's count... %s s".
constexpr int kTableWaitText = 8024;
// kFlowTexts items 1 to 6 caption the flow-control group, its bar and its four lamps. kFieldTexts
// item 1 captions a manual channel's field and item 2 any other channel's field.
constexpr int kProcessTexts2 = 238, kFlowTexts = 239, kPanelTexts = 208, kFieldTexts = 209;
// Formatted with the polygon's name and the 1-based surface at the current position.
constexpr int kPolygonLine = 212;

// Indexed 0 to 2, so every use with a 1-based channel number subtracts one first.
const char* const kChannelLetters[3] = {"X", "Y", "Z"};

// Item 0 is passed when no item is given; the text comes through LoadText and is converted with
// toQString.
QString text(int number, int item = 0) {
    return toQString(LoadText(number, item));
}

// Without a name the label keeps Qt's empty object name; the process lines use the name to tell
// their value labels apart.
QLabel* newLabel(const QString& caption, QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(caption, parent);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Joins the three parts. For example, channel 0 with "" and "Panel" gives "XPanel", and channel 2
// with "MW" and "" gives "MWZ". channel must be 0 to 2 because it indexes kChannelLetters.
QString channelWidgetName(const char* prefix, int channel, const char* suffix) {
    return QString::fromLatin1(prefix) + QString::fromLatin1(kChannelLetters[channel]) +
           QString::fromLatin1(suffix);
}

// A caption of the value grid in plain text: the symbol font's arrows become Unicode arrows.
QString plainCaption(const std::string& caption) {
    // ParseCaption splits the caption into runs. A symbol-font run is mapped byte by byte, and any
    // other run is converted whole.
    QString out;
    for (const CaptionRun& run : ParseCaption(caption)) {
        if (run.symbolFont) {
            for (const char c : run.text) {
                const auto code = static_cast<unsigned char>(c);
                // Byte 0xAD becomes U+2191 (up arrow) and 0xAF becomes U+2193 (down arrow). Any
                // other symbol-font byte is taken as Latin-1 unchanged.
                out += code == 0xAD   ? QChar(0x2191)
                       : code == 0xAF ? QChar(0x2193)
                                      : QChar::fromLatin1(c);
            }
        } else {
            out += toQString(run.text);
        }
    }
    return out;
}

// The labels are written several times a second, mostly with the text they already hold; comparing
// first skips those writes.
void setTextIfChanged(QLabel* label, const QString& value) {
    if (label->text() != value) label->setText(value);
}

// Sets the text and background colours of a widget's palette.
void setColours(QWidget* widget, const QColor& text, const QColor& background) {
    QPalette p = widget->palette();
    // Nothing changes when both colours already match, so the refresh path can call this on every
    // update without replacing the palette.
    if (p.color(QPalette::WindowText) == text && p.color(QPalette::Window) == background) return;
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Window, background);
    widget->setPalette(p);
    // A label does not fill its background by default, so without this the Window colour would not
    // show.
    widget->setAutoFillBackground(true);
}

// Everything the live panel shows of a record changes only with its readings: a fingerprint
// of the cells tells whether the tables and the chart need filling again.
std::uint64_t readingsFingerprint(const t_kivdaten& record) {
    // Each value is XORed into h and h is then multiplied by the constant, so equal values in
    // another order give another fingerprint.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    // Only channels 0 and 1 count, the two the live tables show; a missing or inactive channel
    // adds nothing.
    for (int c = 0; c < 2; ++c) {
        const t_kivscandaten* channel = record.Channel(c);
        if (!channel || !channel->active) continue;
        const int positions = channel->Count(t_kivscandaten::CountKind::Positions);
        // Cycles count from 1, and each cycle has a column per direction 0 and 1; a direction
        // without a column is skipped.
        for (int cycle = 1; cycle <= channel->Count(t_kivscandaten::CountKind::Cycles); ++cycle)
            for (int direction : {0, 1}) {
                const MeasuredValue* column = channel->CycleColumn(cycle, direction);
                if (!column) continue;
                for (int p = 0; p < positions; ++p) {
                    const double v = column[p].Value();
                    // memcpy copies the double's exact bits, the defined way to read them, so even
                    // the smallest change of a value changes the fingerprint.
                    std::uint64_t bits = 0;
                    std::memcpy(&bits, &v, sizeof bits);
                    mix(bits);
                    // Validity is mixed in separately, so a reading that becomes invalid while
                    // keeping its number still changes the result.
                    mix(column[p].IsValid() ? 1 : 0);
                }
            }
    }
    return h;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// t_statuslamp

t_statuslamp::t_statuslamp(std::vector<QColor> colours, const QString& caption, QWidget* parent)
    : QWidget(parent), colours_(std::move(colours)), caption_(caption) {
    // The caption is never cut: the lamp keeps at least the width it asks for.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// An index outside the colours becomes -1, which lights nothing. For example, with three colours
// SetLit(5) and SetLit(-3) both unlight the lamp. Setting the same state again returns early, so a
// blink in progress goes on; a new state glows steadily until Blink is called again.
void t_statuslamp::SetLit(int index) {
    const int lit = index >= 0 && index < static_cast<int>(colours_.size()) ? index : -1;
    if (lit == lit_) return;
    lit_ = lit;
    phase_ = true;
    blinking_ = false;
    update();
}

// Called repeatedly with the current time; the phase flips once kBlinkMs have passed since the
// last flip. Turning blinking off, or blinking an unlit lamp, restores the glowing phase, so the
// lamp never stays dark.
void t_statuslamp::Blink(bool on, std::uint32_t nowMs) {
    if (!on || lit_ < 0) {
        blinking_ = false;
        if (!phase_) {
            phase_ = true;
            update();
        }
        return;
    }
    // A lamp that has just come on glows its first interval.
    if (!blinking_) {
        // The first call only starts the timing, without flipping the phase.
        blinking_ = true;
        lastChange_ = nowMs;
        return;
    }
    // Less than kBlinkMs since the last flip: the phase and the picture stay.
    if (platform::elapsedMs(lastChange_, nowMs) < kBlinkMs) return;
    phase_ = !phase_;
    lastChange_ = nowMs;
    update();
}

// sizeHint depends on the caption's width, so the layout must be told the hint has changed.
void t_statuslamp::SetCaption(const QString& caption) {
    caption_ = caption;
    updateGeometry();
    update();
}

// d is the font height, and each disc takes d + 4 pixels. For example, with d = 15 and three
// colours and no caption, the hint is 57 by 19. With a caption there is one disc plus the
// caption's width and 6 pixels.
QSize t_statuslamp::sizeHint() const {
    const int d = fontMetrics().height();
    const int lamps = caption_.isEmpty() ? static_cast<int>(colours_.size()) : 1;
    const int w =
        lamps * (d + 4) + (caption_.isEmpty() ? 0 : fontMetrics().horizontalAdvance(caption_) + 6);
    return {w, d + 4};
}

void t_statuslamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int d = fontMetrics().height();
    // Centres the discs vertically when the layout gives the lamp more height than it asked for.
    const int y = (height() - d) / 2;
    // With a caption the lamp is one disc in the colour of its state; without one, one disc
    // per colour with the lit one bright.
    const bool single = !caption_.isEmpty();
    const int discs = single ? 1 : static_cast<int>(colours_.size());
    for (int i = 0; i < discs; ++i) {
        // A single disc lights whenever the lamp glows; in the row of discs only the disc at lit_
        // does.
        const bool on = Glowing() && (single || i == lit_);
        QColor colour = single
                            ? (lit_ >= 0 ? colours_[static_cast<size_t>(lit_)] : QColor(Qt::gray))
                            : colours_[static_cast<size_t>(i)];
        // An unlit single disc is a fixed dark grey. An unlit disc in the row keeps its hue at a
        // quarter of the brightness, so the colours can still be told apart.
        if (!on) colour = single ? QColor(90, 90, 90) : colour.darker(400);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(colour);
        // The x positions use the same d + 4 step as sizeHint, so the discs fit the width the lamp
        // asked for.
        painter.drawEllipse(QRect(2 + i * (d + 4), y, d, d));
    }
    if (single) {
        painter.setPen(palette().color(QPalette::WindowText));
        // The caption starts just right of the single disc, which ends at d + 2.
        painter.drawText(QRect(d + 10, 0, width() - d - 10, height()), Qt::AlignVCenter, caption_);
    }
}

// ---------------------------------------------------------------------------------------------
// T_wek_kiv_messwertstatusform

T_wek_kiv_messwertstatusform::T_wek_kiv_messwertstatusform(t_kiv_messung& process,
                                                           t_elcglobalobject& settings,
                                                           QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      process_(process), settings_(settings) {
    setObjectName(QStringLiteral("kiv_messwertstatusform"));
    // The title is item 1 of the window's own texts.
    setWindowTitle(text(kOwnTexts, 1));
    // The window itself can hold the focus (see showEvent).
    setFocusPolicy(Qt::StrongFocus);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    setFont(font);
    auto* layout = new QVBoxLayout(this);
    // With this constraint the window's minimum size follows minimumSizeHint. The size storing of
    // the derived window measures against that hint.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    buildReadingGroup();
    // The readings come first in the column; the derived window adds its groups below.
    layout->addWidget(readingGroup_);
}

T_wek_kiv_messwertstatusform::~T_wek_kiv_messwertstatusform() = default;

void T_wek_kiv_messwertstatusform::buildReadingGroup() {
    readingGroup_ = new QGroupBox(text(kOwnTexts, 6), this);
    readingGroup_->setObjectName(QStringLiteral("MWGroup"));
    auto* grid = new QGridLayout(readingGroup_);
    QFont big(QStringLiteral("Arial"));
    big.setPointSize(22);
    big.setBold(true);
    // One panel per channel 1 to 3. Each starts hidden and is shown by UpdatePanels only for a
    // channel that has a data channel.
    for (int c = 0; c < 3; ++c) {
        ChannelPanel& p = panels_[static_cast<size_t>(c)];
        p.panel = new QFrame(readingGroup_);
        p.panel->setObjectName(channelWidgetName("", c, "Panel"));
        p.panel->setFrameShape(QFrame::StyledPanel);
        auto* g = new QGridLayout(p.panel);
        p.caption = newLabel(toQString(FormatTextItem(kOwnTexts, 7, kChannelLetters[c])), p.panel);
        p.caption->setObjectName(channelWidgetName("", c, "Label"));
        p.caption->setFont(big);
        p.reading = newLabel(QStringLiteral("-----"), p.panel);
        p.reading->setObjectName(channelWidgetName("MW", c, ""));
        p.reading->setFont(big);
        p.reading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Sized for a degree-minute-second reading with four decimals, so the label's width does
        // not change with each new reading.
        p.reading->setMinimumWidth(
            QFontMetrics(big).horizontalAdvance(QStringLiteral("-00\xB0 00' 00.0000''")));
        p.reading->setMargin(4);
        // No caption gives three discs. UpdateReadings lights index 0 (red), 1 (yellow) or 2
        // (green).
        p.lamps = new t_statuslamp({Qt::red, Qt::yellow, Qt::green}, QString(), p.panel);
        p.lamps->setObjectName(channelWidgetName("", c, "Light"));
        p.data = newLabel(QString(), p.panel);
        p.data->setObjectName(channelWidgetName("", c, "Data2"));
        // Starts with item 2; UpdatePanels changes it to item 1 for a manual channel.
        p.manualCaption = newLabel(text(kFieldTexts, 2), p.panel);
        p.manual = new T_FloatEdit(p.panel);
        p.manual->setObjectName(channelWidgetName("", c, "Manuell"));
        p.manual->setMaximumWidth(110);
        p.reference =
            new QCheckBox(toQString(FormatTextItem(kOwnTexts, 5, kChannelLetters[c])), p.panel);
        p.reference->setObjectName(channelWidgetName("", c, "Referenz"));
        g->addWidget(p.caption, 0, 0);
        g->addWidget(p.reading, 0, 1, 1, 3);
        g->addWidget(p.lamps, 0, 4);
        g->addWidget(p.data, 1, 0, 1, 2);
        g->addWidget(p.manualCaption, 1, 2, Qt::AlignRight);
        g->addWidget(p.manual, 1, 3);
        g->addWidget(p.reference, 1, 4);
        g->setColumnStretch(1, 1);
        grid->addWidget(p.panel, c, 0);
        p.panel->hide();
        // The panels are indexed from 0, and the process's channel numbers count from 1.
        const int channel = c + 1;
        // settingUp_ is true while UpdatePanels sets ranges and decimals. Value changes caused by
        // that setup are therefore not entered as readings.
        connect(p.manual, &T_CountEdit::valueChanged, this, [this, channel] {
            if (!settingUp_) ApplyField(channel);
        });
        // clicked is emitted only for the operator's click, not for setChecked. The box is then
        // set again from the channel's offset, so it shows what ToggleZero did.
        connect(p.reference, &QCheckBox::clicked, this, [this, channel] {
            process_.ToggleZero(channel);
            UpdateReferenceBoxes();
        });
    }
    // Both actions check again for a running device when chosen, since its state may change while
    // the menu is open.
    popup_ = new QMenu(this);
    popup_->addAction(text(kPanelTexts, 3), this, [this] {
        t_wek_elcomat* elcomat = process_.Elcomat();
        if (elcomat && elcomat->GetState(t_messsensor::StateCode::Running)) elcomat->Reset();
    });
    popup_->addAction(text(kPanelTexts, 4), this, [this] {
        t_wek_elcomat* elcomat = process_.Elcomat();
        if (elcomat && elcomat->GetState(t_messsensor::StateCode::Running))
            elcomat->ToggleTransfer();
    });
    // Right-clicking the group emits customContextMenuRequested with the position in the group's
    // coordinates, which showPopup maps to the screen.
    readingGroup_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(readingGroup_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showPopup(at); });
}

// The actions are enabled together only while a device exists and runs; otherwise the menu still
// opens, with nothing to choose.
void T_wek_kiv_messwertstatusform::showPopup(const QPoint& at) {
    const bool running =
        process_.Elcomat() && process_.Elcomat()->GetState(t_messsensor::StateCode::Running);
    for (QAction* action : popup_->actions())
        action->setEnabled(running);
    popup_->popup(readingGroup_->mapToGlobal(at));
}

// Channels 1 to 3 use their unit at channel - 1 and their decimals at channel; decimals entry 0 is
// the position angle's (see updateProcess). Any other channel number is shown in arc seconds with
// one decimal.
std::string T_wek_kiv_messwertstatusform::FormatReading(int channel, double value) const {
    if (channel < 1 || channel > 3) return ::FormatReading(value, DisplayUnit::ArcSeconds, 1);
    return ::FormatReading(value, settings_.displayUnits[static_cast<size_t>(channel - 1)],
                           settings_.displayDecimals[static_cast<size_t>(channel)]);
}

// Only the low three bytes are used. For example, 0x0080FF gives red 255, green 128 and blue 0.
QColor T_wek_kiv_messwertstatusform::settingsColour(std::int32_t value) {
    // The settings keep colours with red in the low byte.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Colours 0 and 1 are the readings' text and background; colours 2 and 3 belong to the position
// display.
void T_wek_kiv_messwertstatusform::ApplyReadingColours() {
    const QColor textColour = settingsColour(settings_.displayColors[0]);
    const QColor background = settingsColour(settings_.displayColors[1]);
    for (ChannelPanel& p : panels_)
        setColours(p.reading, textColour, background);
}

// Channels without a data channel are skipped; their panels are hidden.
void T_wek_kiv_messwertstatusform::UpdateReadings() {
    for (int i = 1; i <= 3; ++i) {
        ChannelPanel& p = panels_[static_cast<size_t>(i - 1)];
        const t_sensordaten* channel = process_.DataChannel(i);
        if (!channel) continue;
        const bool value = channel->GetState(t_sensordaten::HasValue);
        if (value) {
            // An inverted channel shows the negated mean.
            const double mean =
                process_.ChannelQuery(i, Kind::Inverted) ? -channel->Mean() : channel->Mean();
            setTextIfChanged(p.reading, toQString(FormatReading(i, mean)));
        } else {
            // Without a value the channel's own text is shown instead of a number.
            setTextIfChanged(p.reading, toQString(channel->Text(0, 1.0)));
        }
        // Stable gives green (2), a value that is not yet stable gives yellow (1), and no value
        // gives red (0).
        p.lamps->SetLit(channel->GetState(t_sensordaten::Stable) ? 2 : value ? 1 : 0);
        if (process_.ChannelQuery(i, Kind::Device)) {
            double rate = 0.0;
            // Finds the sensor in a slot whose ChannelIndex matches this channel; if several
            // match, the last one's rate is shown, and with none the rate is 0.
            for (int slot = 1; slot <= t_kiv_messung::kSlots; ++slot)
                if (const t_messsensor* s = process_.Sensor(slot); s && s->ChannelIndex(channel))
                    rate = s->Rate();
            setTextIfChanged(p.data, toQString(FormatTextItem(kPanelTexts, 1, channel->Count(),
                                                              channel->Depth(), rate)));
        } else {
            // Only device channels have a data line; others are cleared.
            setTextIfChanged(p.data, QString());
        }
    }
}

void T_wek_kiv_messwertstatusform::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Wherever the window manager puts it, the whole window stays on the screen.
    if (!event->spontaneous()) KeepOnScreenOnceFramed(*this);
    // The first visible, enabled field of a manual channel takes the focus with its text selected,
    // so typing replaces the value. isVisibleTo works here before the window counts as visible.
    for (ChannelPanel& p : panels_)
        if (p.manualChannel && p.panel->isVisibleTo(this) && p.manual->isEnabled()) {
            p.manual->setFocus();
            p.manual->selectAll();
            return;
        }
    // No field to type in: the window holds the focus itself, so keyPressEvent receives the keys.
    setFocus(Qt::OtherFocusReason);
}

void T_wek_kiv_messwertstatusform::UpdatePanels() {
    // Set to true until the loop ends, so range changes below do not enter values through the
    // fields' valueChanged connection.
    settingUp_ = true;
    for (int i = 1; i <= 3; ++i) {
        ChannelPanel& p = panels_[static_cast<size_t>(i - 1)];
        const t_sensordaten* channel = process_.DataChannel(i);
        // A panel is shown exactly when the process has a data channel for it.
        p.panel->setVisible(channel != nullptr);
        if (!channel) continue;
        const int decimals = settings_.displayDecimals[static_cast<size_t>(i)];
        const double factor = DisplayFactor(settings_.displayUnits[static_cast<size_t>(i - 1)]);
        const bool manual = process_.ChannelQuery(i, Kind::Manual);
        if (manual) {
            // A typed reading starts at 0, which counts at once: the channel has a value
            // from the start, as a device channel has.
            if (!p.manualChannel || p.manualCaption->text() != text(kFieldTexts, 1)) {
                p.manualCaption->setText(text(kFieldTexts, 1));
                p.manual->SetRange(decimals, 10000, -10000, 0);
                process_.EnterValue(i, 0.0);
            } else {
                p.manual->SetDecimals(decimals);
            }
        } else {
            p.manualCaption->setText(text(kFieldTexts, 2));
            // The range's last argument is the channel's SpanLimit converted by the display unit's
            // factor.
            p.manual->SetRange(decimals, 10000, 0, channel->SpanLimit() * factor);
        }
        p.manualChannel = manual;
    }
    settingUp_ = false;
    // Colours, boxes and readings follow the new panel set.
    ApplyReadingColours();
    UpdateReferenceBoxes();
    UpdateReadings();
}

// A reference box is shown only for a device channel and only while no measurement runs. Its check
// mirrors whether the channel has a nonzero offset.
void T_wek_kiv_messwertstatusform::UpdateReferenceBoxes() {
    const bool running = process_.Query(Query::Running);
    for (int i = 1; i <= 3; ++i) {
        ChannelPanel& p = panels_[static_cast<size_t>(i - 1)];
        const t_sensordaten* channel = process_.DataChannel(i);
        const bool device = channel && process_.ChannelQuery(i, Kind::Device);
        p.reference->setVisible(device && !running);
        if (device) p.reference->setChecked(channel->Offset() != 0.0);
    }
}

// channel counts from 1. Without a data channel nothing is entered.
void T_wek_kiv_messwertstatusform::ApplyField(int channel) {
    if (!process_.DataChannel(channel)) return;
    process_.EnterValue(channel, panels_[static_cast<size_t>(channel - 1)].manual->GetValue());
}

// Enters the current value of every channel's field.
void T_wek_kiv_messwertstatusform::ApplyFieldValues() {
    for (int i = 1; i <= 3; ++i)
        ApplyField(i);
}

// ---------------------------------------------------------------------------------------------
// T_kiv_messwertstatusform

namespace {
// Height in pixels below which fitLivePanelToScreen lets the live panel shrink only to fit the
// screen.
constexpr int kLivePanelLeast = 140; // the tables' and the chart's least height, room allowing
}

T_kiv_messwertstatusform::T_kiv_messwertstatusform(t_kiv_messung& process,
                                                   t_elcglobalobject& settings, QWidget* parent)
    : T_wek_kiv_messwertstatusform(process, settings, parent) {
    buildProcessGroup();
    livePanel_ = new QTabWidget(this);
    livePanel_->setObjectName(QStringLiteral("MVLivePanel"));
    for (int c = 0; c < 2; ++c) {
        auto* table = new QTableWidget(livePanel_);
        // Tables 0 and 1 are always created; setupLive adds only those of active channels as tabs.
        table->setObjectName(c == 0 ? QStringLiteral("MVTableX") : QStringLiteral("MVTableY"));
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Both headers are hidden; the value table's first row and column carry the captions and
        // are made bold by fillTable.
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        tables_[static_cast<size_t>(c)] = table;
    }
    chart_ = new t_2dgrafikpanel(livePanel_);
    chart_->setObjectName(QStringLiteral("MVGrafik"));
    chart_->setMinimumHeight(100);
    // Fit (Home) shows every reading again; until then a zoom of the operator stays while the
    // readings come in.
    chart_->fitter = [this](t_2dgrafikpanel& panel, bool) {
        panel.SetFitted(true);
        scaleChart();
    };
    livePanel_->setMinimumHeight(kLivePanelLeast);
    refreshTimer_ = new QTimer(this);
    // Single-shot and started only when not already running (see Refresh). A burst of events
    // therefore waits for the first event's interval and is not pushed back by later ones.
    refreshTimer_->setSingleShot(true);
    // Ten pictures a second are as many as anyone reads; an instrument sending 80 readings a
    // second on two channels would otherwise have the window drawn for each of them.
    refreshTimer_->setInterval(kShowIntervalMs);
    connect(refreshTimer_, &QTimer::timeout, this, [this] { ShowPending(); });
    livePanel_->hide();
    // fillLive fills only the page on show, so switching tabs brings the newly shown page up to
    // date.
    connect(livePanel_, &QTabWidget::currentChanged, this, [this] { fillLive(); });
    // The layout is the QVBoxLayout made by the base constructor.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(processGroup_);
    // Height the operator adds goes to the tables and the chart.
    column->addWidget(livePanel_, 1);
    // From here the process calls Refresh on this window; the destructor detaches it again.
    process_.AttachView(this);
    UpdatePanels();
    updateProcess(true);
    // Last, because restoreSize measures minimumSizeHint, which depends on the panels and lines
    // set just before.
    restoreSize();
}

T_kiv_messwertstatusform::~T_kiv_messwertstatusform() {
    // Detached first, so no Refresh reaches a window that is being destroyed.
    process_.AttachView(nullptr);
    // The chart holds the record's series, which are not its own.
    chart_->Chart().RemoveExtra(nullptr);
}

// The left column holds the lines, the position row, the progress panel, the waiting-time panel
// and the flow-control group. The right column holds the measuring buttons, or setup and cancel
// when no measurement is active.
void T_kiv_messwertstatusform::buildProcessGroup() {
    processGroup_ = new QGroupBox(text(kProcessTexts, 9), this);
    processGroup_->setObjectName(QStringLiteral("MVGroup"));
    auto* outer = new QHBoxLayout(processGroup_);
    auto* left = new QVBoxLayout;
    outer->addLayout(left, 1);

    // The lines of the step; nothing to say while no measurement runs.
    linesPanel_ = new QWidget(processGroup_);
    auto* lines = new QGridLayout(linesPanel_);
    lines->setContentsMargins(0, 0, 0, 0);
    left->addWidget(linesPanel_);
    QFont bold = font();
    bold.setBold(true);
    // Returns the bold value label. The caption is handed out only where it must be hidden with
    // its line, as for the polygon.
    auto addLine = [&](int row, const QString& caption, const char* name, QLabel** captionOut) {
        QLabel* c = newLabel(caption, linesPanel_);
        QLabel* v = newLabel(QString(), linesPanel_, name);
        v->setFont(bold);
        lines->addWidget(c, row, 0);
        lines->addWidget(v, row, 1);
        if (captionOut) *captionOut = c;
        return v;
    };
    templateLine_ = addLine(0, text(kProcessTexts, 1), "MVTemplate", nullptr);
    polygonLine_ = addLine(1, text(kProcessTexts2, 3), "MVPolygon", &polygonCaption_);
    cycleLine_ = addLine(2, text(kProcessTexts, 2), "MVLine", nullptr);
    positionLine_ = addLine(3, text(kProcessTexts2, 2), "MVPos", nullptr);
    lines->setColumnStretch(1, 1);

    auto* positionRow = new QHBoxLayout;
    QFont big(QStringLiteral("Arial"));
    big.setPointSize(22);
    big.setBold(true);
    position_ = newLabel(QString(), processGroup_, "MVPosition");
    position_->setFont(big);
    position_->setAlignment(Qt::AlignCenter);
    position_->setMargin(4);
    direction_ = newLabel(QString(), processGroup_, "MVDir");
    direction_->setFont(big);
    direction_->setAlignment(Qt::AlignCenter);
    // The width of an arrow plus a margin, so the label keeps its width between an arrow and an
    // empty text.
    direction_->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QChar(0x2192)) + 12);
    positionRow->addWidget(position_, 1);
    positionRow->addWidget(direction_);
    left->addLayout(positionRow);

    progressPanel_ = new QFrame(processGroup_);
    progressPanel_->setObjectName(QStringLiteral("MVProgPanel"));
    auto* pg = new QGridLayout(progressPanel_);
    pg->setContentsMargins(0, 0, 0, 0);
    progressCaption_ = newLabel(QString(), progressPanel_);
    progress_ = new QProgressBar(progressPanel_);
    progress_->setObjectName(QStringLiteral("MVProgress1"));
    progress_->setTextVisible(false);
    previous_ = new QPushButton(text(kProcessTexts, 10), progressPanel_);
    previous_->setObjectName(QStringLiteral("MVPrev"));
    next_ = new QPushButton(text(kProcessTexts, 11), progressPanel_);
    next_->setObjectName(QStringLiteral("MVNext"));
    for (QPushButton* b : {previous_, next_}) {
        // Buttons take no focus, so a click leaves the focus on the entry field or the window,
        // where the keys go on arriving.
        b->setFocusPolicy(Qt::NoFocus);
        // The style leaves these long captions hardly any room, and at a fractional scale
        // their last letter touches the frame: a letter's width more on either side.
        b->setMinimumWidth(b->sizeHint().width() + 2 * b->fontMetrics().averageCharWidth());
    }
    pg->addWidget(progressCaption_, 0, 0, 1, 2);
    pg->addWidget(progress_, 1, 0, 1, 2);
    pg->addWidget(previous_, 2, 0);
    pg->addWidget(next_, 2, 1);
    // Previous sends PgUp and next sends PgDn, the same as the keys.
    connect(previous_, &QPushButton::clicked, this,
            [this] { pressButton(t_kiv_messung::KeyPgUp); });
    connect(next_, &QPushButton::clicked, this, [this] { pressButton(t_kiv_messung::KeyPgDn); });
    left->addWidget(progressPanel_);

    autoPanel_ = new QFrame(processGroup_);
    autoPanel_->setObjectName(QStringLiteral("MVAutoPanel"));
    auto* ag = new QHBoxLayout(autoPanel_);
    ag->setContentsMargins(0, 0, 0, 0);
    ag->addWidget(newLabel(text(kProcessTexts2, 1), autoPanel_));
    autoTime_ = new QProgressBar(autoPanel_);
    autoTime_->setObjectName(QStringLiteral("MVAutoTime"));
    // Runs from 0 to 1000; updateProcess sets WaitingTimeElapsed times 1000, so 0.25 shows a
    // quarter.
    autoTime_->setRange(0, 1000);
    autoTime_->setTextVisible(false);
    ag->addWidget(autoTime_, 1);
    left->addWidget(autoPanel_);

    flowPanel_ = new QGroupBox(text(kFlowTexts, 1), processGroup_);
    flowPanel_->setObjectName(QStringLiteral("MVFlowCtrl"));
    auto* fg = new QGridLayout(flowPanel_);
    fg->addWidget(newLabel(text(kFlowTexts, 2), flowPanel_), 0, 0);
    flowTotal_ = new QProgressBar(flowPanel_);
    flowTotal_->setObjectName(QStringLiteral("MVFlowTotal"));
    // A percentage; ShowFlow scales a progress of 0 to 1 onto it.
    flowTotal_->setRange(0, 100);
    flowTotal_->setTextVisible(false);
    fg->addWidget(flowTotal_, 0, 1);
    // ShowFlow lights index boundStatus - 1: status 1 is green, 2 is red and 0 lights nothing.
    flowBound_ = new t_statuslamp({Qt::green, Qt::red}, text(kFlowTexts, 3), flowPanel_);
    flowBound_->setObjectName(QStringLiteral("MVFlowFS"));
    // Lit the same way from the measurement status: 1 is green and 2 is yellow.
    flowDeadlock_ = new t_statuslamp({Qt::green, Qt::yellow}, text(kFlowTexts, 4), flowPanel_);
    flowDeadlock_->setObjectName(QStringLiteral("MVFlowSS"));
    // One colour: lit for status 1 and blinking, dark otherwise.
    flowSojourn_ = new t_statuslamp({Qt::yellow}, text(kFlowTexts, 5), flowPanel_);
    flowSojourn_->setObjectName(QStringLiteral("MVFlowVerweil"));
    flowResult_ = new t_statuslamp({Qt::green}, text(kFlowTexts, 6), flowPanel_);
    flowResult_->setObjectName(QStringLiteral("MVFlowMessung"));
    fg->addWidget(flowBound_, 1, 0);
    fg->addWidget(flowDeadlock_, 1, 1);
    fg->addWidget(flowSojourn_, 2, 0);
    fg->addWidget(flowResult_, 2, 1);
    flowWaiting_ = newLabel(QString(), flowPanel_, "MVAutoFlow");
    flowWaiting_->setFont(bold);
    fg->addWidget(flowWaiting_, 3, 0, 1, 2);
    left->addWidget(flowPanel_);
    left->addStretch(1);

    buttonColumn_ = new QWidget(processGroup_);
    buttonColumn_->setObjectName(QStringLiteral("MVButtons"));
    auto* bl = new QVBoxLayout(buttonColumn_);
    bl->setContentsMargins(0, 0, 0, 0);
    // One caption for each of the five buttons, indexed by i like buttons_. kButtonKeys gives the
    // key each button sends.
    const QString captions[5] = {text(kOwnTexts, 2), text(kProcessTexts, 3), text(kOwnTexts, 3),
                                 text(kProcessTexts, 4), text(kProcessTexts, 5)};
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto* b = new QPushButton(captions[i], buttonColumn_);
        b->setObjectName(QStringLiteral("MVButton%1").arg(i + 1));
        b->setFocusPolicy(Qt::NoFocus);
        // Twice the font height, so the buttons are easy to hit.
        b->setMinimumHeight(fontMetrics().height() * 2);
        const int key = kButtonKeys[i];
        connect(b, &QPushButton::clicked, this, [this, key] { pressButton(key); });
        bl->addWidget(b);
        buttons_[i] = b;
    }
    bl->addStretch(1);
    // Placed in the same group as the button column. updateButtons shows them only while no
    // measurement is active.
    setup_ = new QPushButton(text(kProcessTexts, 4), buttonColumn_->parentWidget());
    setup_->setObjectName(QStringLiteral("MVSetup"));
    cancel_ = new QPushButton(text(kOwnTexts, 4), buttonColumn_->parentWidget());
    cancel_->setObjectName(QStringLiteral("MVCancel"));
    for (QPushButton* b : {setup_, cancel_})
        b->setFocusPolicy(Qt::NoFocus);
    // Setup sends F9, the same as the key.
    connect(setup_, &QPushButton::clicked, this, [this] { pressButton(t_kiv_messung::KeyF9); });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Hides only while no measurement is active; a running one keeps the window.
        if (!process_.Query(Query::Active)) hide();
    });
    auto* right = new QVBoxLayout;
    right->addWidget(buttonColumn_);
    right->addWidget(setup_);
    right->addWidget(cancel_);
    right->addStretch(1);
    outer->addLayout(right);
}

void T_kiv_messwertstatusform::pressButton(int key) {
    // The measuring buttons mean something only while a measurement runs.
    const bool measuring =
        key == t_kiv_messung::KeyF5 || key == t_kiv_messung::KeyF6 || key == t_kiv_messung::KeyF8;
    // F5, F6 and F8 from a button are dropped when no measurement runs; other keys go through. The
    // keyboard path in keyPressEvent has no such check.
    if (measuring && !process_.Query(Query::Running)) return;
    PressKey(key);
}

bool T_kiv_messwertstatusform::PressKey(int key) {
    // HandleKey may show a message box whose modal loop lets further presses through; they
    // would act on a step the operator has not seen yet.
    if (handlingKey_) return false;
    // Cleared again after HandleKey returns. A nested press made in between returns false and is
    // not handled.
    handlingKey_ = true;
    // A value typed and not yet confirmed is the one the operator means to take.
    if (key == t_kiv_messung::KeyF5 || key == t_kiv_messung::KeySpace) ApplyFieldValues();
    bool handled = false;
    // The handled flag is not read: once HandleKey has run, the result is true.
    process_.HandleKey(key, handled);
    handlingKey_ = false;
    // The operator sees at once what the key did.
    ShowPending();
    return true;
}

void T_kiv_messwertstatusform::keyPressEvent(QKeyEvent* event) {
    static const std::pair<int, int> keys[] = {
        {Qt::Key_Return, t_kiv_messung::KeyEnter}, {Qt::Key_Enter, t_kiv_messung::KeyEnter},
        {Qt::Key_Escape, t_kiv_messung::KeyEsc},   {Qt::Key_Space, t_kiv_messung::KeySpace},
        {Qt::Key_PageUp, t_kiv_messung::KeyPgUp},  {Qt::Key_PageDown, t_kiv_messung::KeyPgDn},
        {Qt::Key_F5, t_kiv_messung::KeyF5},        {Qt::Key_F6, t_kiv_messung::KeyF6},
        {Qt::Key_F8, t_kiv_messung::KeyF8},        {Qt::Key_F9, t_kiv_messung::KeyF9},
    };
    // Keys not in the table go to QWidget, so, for example, Tab still moves between the fields.
    for (const auto& [qtKey, key] : keys)
        if (event->key() == qtKey) {
            PressKey(key);
            event->accept();
            return;
        }
    QWidget::keyPressEvent(event);
}

void T_kiv_messwertstatusform::closeEvent(QCloseEvent* event) {
    // The window is the only way to the running measurement: closing it asks, as Escape does,
    // and the window stays while the measurement goes on.
    if (process_.Query(Query::Running)) {
        // Ignoring keeps the window open. The Escape sent next lets the process decide, for
        // example by asking the operator.
        event->ignore();
        PressKey(t_kiv_messung::KeyEsc);
        return;
    }
    // The size is stored before the window goes; storeSize needs it still visible.
    storeSize();
    event->accept();
}

void T_kiv_messwertstatusform::Close() {
    // Stored first for the same reason: after hide storeSize would skip.
    storeSize();
    hide();
}

// Cycles through the visible, enabled entry fields. With the focus on none of them or on the last,
// the first field comes next. For example, with fields X and Z and the focus on Z, X takes the
// focus.
void T_kiv_messwertstatusform::FocusNextInput() {
    std::vector<T_FloatEdit*> fields;
    for (ChannelPanel& p : panels_)
        if (p.panel->isVisible() && p.manual->isEnabled()) fields.push_back(p.manual);
    if (fields.empty()) return;
    auto current = std::find(fields.begin(), fields.end(), focusWidget());
    T_FloatEdit* next =
        current == fields.end() || current + 1 == fields.end() ? fields.front() : *(current + 1);
    next->setFocus();
    next->selectAll();
}

bool T_kiv_messwertstatusform::EditSettings() {
    // When set, settingsEditor replaces the dialog, and its result is returned.
    if (settingsEditor) return settingsEditor();
    T_kiv_parameterdialog4 dialog(settings_, this);
    dialog.exec();
    // True only when the operator applied the changed settings in the modal dialog.
    return dialog.Applied();
}

void T_kiv_messwertstatusform::Refresh(int code, int flag) {
    using Code = t_kivmessung_view::RefreshCode;
    switch (code) {
    case Code::State:
    case Code::Readings:
    case Code::ChannelChange:
        // These come with every sensor event, several per event and many per second: they
        // are gathered and shown together, at most every kShowIntervalMs.
        pending_ |= code == Code::State      ? PendingState
                    : code == Code::Readings ? PendingReadings
                                             : PendingProcess;
        if (!refreshTimer_->isActive()) refreshTimer_->start();
        return;
    default:
        break;
    }
    // Anything still waiting is shown first, so older events appear before the change below is
    // handled.
    ShowPending();
    switch (code) {
    case Code::Layout:
        // Flag 0 means a full reset with the stored size; any flag updates the panels and the
        // lines.
        if (flag == 0) {
            Reset();
            restoreSize();
        }
        UpdatePanels();
        updateProcess(true);
        break;
    case Code::Settings:
        UpdatePanels();
        showLivePanel();
        setupLive();
        updateProcess(true);
        break;
    case Code::Begun:
        // The tabs are rebuilt before showLivePanel sizes the window for them.
        setupLive();
        showLivePanel();
        updateProcess(true);
        break;
    case Code::Finished:
        // Column widths and size are stored while the window still has the measurement's layout
        // and before Reset hides it.
        storeColumnWidths();
        storeSize();
        updateProcess(true);
        break;
    default:
        break;
    }
}

void T_kiv_messwertstatusform::ShowPending() {
    // The bits are taken and cleared and the timer stopped before updating. A Refresh arriving
    // during the updates then starts a new round instead of being lost.
    const int pending = pending_;
    pending_ = 0;
    refreshTimer_->stop();
    if (pending & PendingReadings) UpdateReadings();
    if (pending & PendingState) {
        UpdateReferenceBoxes();
        // A state change enters the typed values again, so the process has the fields' current
        // values.
        ApplyFieldValues();
    }
    // A state change, or readings while the automatic mode or flow control is on, rewrites the
    // lines. A channel change alone updates only the changing parts.
    const bool everything =
        (pending & PendingState) ||
        ((pending & PendingReadings) &&
         (process_.AutoState() > 0 || settings_.Flag2(GlobalFlag2::FlowControlOn)));
    if (everything)
        updateProcess(true);
    else if (pending & PendingProcess)
        updateProcess(false);
}

void T_kiv_messwertstatusform::Reset() {
    // The size is stored while the window is still visible, then it is hidden for the rebuild.
    storeSize();
    hide();
    // With no active measurement or no record, the chart's series, the live record and the tables
    // are dropped.
    if (!process_.Query(Query::Active) || !process_.Record()) {
        // The record may go with its document once the measurement has ended.
        chart_->Chart().RemoveExtra(nullptr);
        liveRecord_ = nullptr;
        for (QTableWidget* table : tables_)
            table->clear();
    }
    UpdatePanels();
    updateProcess(true);
    // Activated so that minimumSizeHint below reflects the rebuilt groups.
    layout()->activate();
    // The groups below each other as they need it; the operator's extra size stays. A window
    // taller than the screen shrinks to it.
    QSize wanted = size().expandedTo(minimumSizeHint());
    wanted.setHeight(std::min(wanted.height(), availableHeight()));
    resize(wanted);
    t_windowplacement::KeepOnScreen(*this);
    // Shown again only while a measurement is active.
    if (process_.Query(Query::Active)) show();
}

void T_kiv_messwertstatusform::ShowFlow(int mode, int boundStatus, int measureStatus,
                                        int sojournStatus, int resultStatus, double progress) {
    const std::uint32_t now = platform::nowMs();
    if (mode == 0) {
        // The fraction is clamped to 0 to 1 and rounded to a percentage; 0.456 shows 46.
        flowTotal_->setValue(static_cast<int>(std::lround(std::clamp(progress, 0.0, 1.0) * 100)));
        flowWaiting_->hide();
    } else {
        setTextIfChanged(flowWaiting_, flowWaitingText(mode));
        flowWaiting_->show();
        // The waiting text blinks by switching its colour between red and the window's background
        // every kBlinkMs.
        if (platform::elapsedMs(flowWaitingChange_, now) >= t_statuslamp::kBlinkMs) {
            flowWaitingGlow_ = !flowWaitingGlow_;
            flowWaitingChange_ = now;
            QPalette p = flowWaiting_->palette();
            p.setColor(QPalette::WindowText,
                       flowWaitingGlow_ ? QColor(Qt::red) : palette().color(QPalette::Window));
            flowWaiting_->setPalette(p);
        }
    }
    flowBound_->SetLit(boundStatus - 1);
    flowDeadlock_->SetLit(measureStatus - 1);
    // Sojourn and result are lit only for status 1. Blink is called on each refresh; an unlit lamp
    // stays dark because Blink does nothing to it.
    flowSojourn_->SetLit(sojournStatus == 1 ? 0 : -1);
    flowSojourn_->Blink(true, now);
    flowResult_->SetLit(resultStatus == 1 ? 0 : -1);
    flowResult_->Blink(true, now);
}

QString T_kiv_messwertstatusform::flowWaitingText(int mode) const {
    // Whole seconds without decimals: 12.7 shows 12.
    auto seconds = [](double s) { return FormatNumber(0, std::floor(s)); };
    // After the last step: the table should stand still now, F8 waits for the check.
    if (mode == kCountCheckMode)
        return toQString(FormatTextItem(kTableWaitText, 2, seconds(process_.CountCheckSeconds())));
    // Armed and not a reading yet: the operator's start of the table program is awaited, for
    // as long as the settings allow.
    if (process_.WaitingForTableProgram())
        return toQString(FormatTextItem(kTableWaitText, 1, seconds(process_.SecondsSinceArming())));
    // Otherwise the waiting text is the item numbered by mode, 1 or 2 as updateFlow picks it.
    return text(kFlowWaitingText, mode);
}

void T_kiv_messwertstatusform::updateFlow() {
    const bool on = settings_.Flag2(GlobalFlag2::FlowControlOn);
    flowPanel_->setVisible(on);
    // With flow control off the group is hidden and not updated at all.
    if (!on) return;
    const t_kivmw& flow = process_.FlowControl();
    const int autoState = process_.AutoState();
    int mode = 0;
    // Outside active flow control, auto state 2 gives mode 1 and any higher state gives mode 2. A
    // running count check overrides both.
    if (!process_.Query(Query::FlowControlActive) && autoState >= 2) mode = autoState == 2 ? 1 : 2;
    if (process_.CountCheckRunning()) mode = kCountCheckMode;
    // Only the fractional part is shown; a progress of 3.25 fills the bar to 25.
    const double progress = flow.Progress() - std::floor(flow.Progress());
    ShowFlow(mode, flow.Status(t_kivmw::BoundStatus), flow.Status(t_kivmw::MeasureStatus),
             flow.Status(t_kivmw::SojournStatus), flow.Status(t_kivmw::ResultStatus), progress);
}

void T_kiv_messwertstatusform::updateButtons() {
    const bool active = process_.Query(Query::Active);
    const bool flow = process_.Query(Query::FlowControlActive);
    const bool pending = process_.CompletionPending();
    // The measuring buttons show only while a measurement is active, and setup and cancel only
    // while none is.
    buttonColumn_->setVisible(active);
    setup_->setVisible(!active);
    cancel_->setVisible(!active);
    // Buttons 0, 1 and 3 are disabled under active flow control or a pending completion; button 1
    // also while waiting times run.
    buttons_[0]->setEnabled(!flow && !pending);
    buttons_[1]->setEnabled(
        !flow && process_.AutoState() != t_kiv_messung::AutoMode::WaitingTimes && !pending);
    // The button captioned with the F8 text is enabled only once the measurement is complete and
    // no count check runs.
    buttons_[2]->setEnabled(process_.Query(Query::Complete) && !process_.CountCheckRunning());
    buttons_[3]->setEnabled(!flow && !pending);
    previous_->setEnabled(process_.Query(Query::CanStepBack));
    next_->setEnabled(process_.Query(Query::CanStepForward));
}

void T_kiv_messwertstatusform::updateProcess(bool lines) {
    const bool running = process_.Query(Query::Running);
    const t_kivdaten* record = process_.Record();
    // The lines, the progress and the position row are shown only while running with a record.
    const bool shown = running && record;
    linesPanel_->setVisible(shown);
    progressPanel_->setVisible(shown);
    position_->setVisible(shown);
    direction_->setVisible(shown);
    updateButtons();
    // With lines false only the changing parts below are set; the lines keep their texts.
    if (shown && lines) {
        const t_kivvorlage& t = record->Template();
        setTextIfChanged(templateLine_, toQString(t.name));
        // The polygon line appears only for a template that uses a polygon and has one.
        const bool polygon = t.HasFlag(t_kivvorlage::UsesPolygon) && t.Polygon();
        polygonCaption_->setVisible(polygon);
        polygonLine_->setVisible(polygon);
        if (polygon)
            setTextIfChanged(polygonLine_,
                             toQString(FormatText(kPolygonLine, t.Polygon()->name,
                                                  t.SurfaceOf(process_.Position() - 1) + 1)));
        const t_kivscandaten* first = record->Channel(t_kivdaten::ChannelNumber::FirstActive);
        // Totals come from the first active channel; without one they show as 0.
        const int cycles = first ? first->Count(t_kivscandaten::CountKind::Cycles) : 0;
        const int positions = first ? first->Count(t_kivscandaten::CountKind::Positions) : 0;
        setTextIfChanged(cycleLine_, QStringLiteral("%1/%2").arg(process_.Cycle()).arg(cycles));
        setTextIfChanged(positionLine_,
                         QStringLiteral("%1/%2").arg(process_.Position()).arg(positions));
    }
    if (shown) {
        const t_kivscandaten* first = record->Channel(t_kivdaten::ChannelNumber::FirstActive);
        // The three cases are exclusive: a count check shows its seconds, a pending completion
        // shows its text, and otherwise the nominal angle and the direction arrow are shown.
        if (process_.CountCheckRunning()) {
            // The flow-control box says what is checked; here the seconds, F8 not yet offered.
            setTextIfChanged(
                position_,
                toQString(FormatNumber(0, std::floor(process_.CountCheckSeconds())) + " s"));
            setTextIfChanged(direction_, QString());
        } else if (process_.CompletionPending()) {
            setTextIfChanged(position_, text(kProgressText, 3));
            setTextIfChanged(direction_, QString());
        } else {
            // The angle uses decimals entry 0, which belongs to the position, and the degree sign
            // only when the settings ask for it.
            std::string angle =
                FormatNumber(settings_.displayDecimals[0],
                             first ? first->NominalPosition(process_.Position()) : 0.0);
            if (settings_.Flag(GlobalFlag::ShowPositionUnit)) angle += "\xB0";
            setTextIfChanged(position_, toQString(angle));
            // Direction 0 shows a right arrow, any other direction a left arrow.
            setTextIfChanged(direction_,
                             QString(process_.Direction() == 0 ? QChar(0x2192) : QChar(0x2190)));
        }
        // Swapped colours: a reading may not be taken yet.
        QColor textColour = settingsColour(settings_.displayColors[2]);
        QColor background = settingsColour(settings_.displayColors[3]);
        // When no reading may be taken, text and background swap.
        if (!process_.Query(Query::ReadingAllowed)) std::swap(textColour, background);
        setColours(position_, textColour, background);
        setColours(direction_, textColour, background);

        const int total = process_.TotalSteps();
        // Forward counts the steps before the current one, backward the steps after it, and a
        // complete measurement adds one. With 24 steps, forward at step 5 gives 4 and backward at
        // step 5 gives 19. The result is clamped to 0 to total.
        int done = process_.Query(Query::Forward) ? process_.Step() - 1 : total - process_.Step();
        if (process_.Query(Query::Complete)) done += 1;
        done = std::clamp(done, 0, std::max(total, 0));
        setTextIfChanged(progressCaption_,
                         toQString(FormatTextItem(kProgressText, 1, done,
                                                  FormatTextItem(kProgressText, 2, total))));
        // At least 1, since a bar whose range is 0 to 0 shows a busy animation instead of a value.
        progress_->setRange(0, std::max(total, 1));
        progress_->setValue(done);
    } else {
        polygonCaption_->setVisible(false);
        polygonLine_->setVisible(false);
    }
    const bool waiting = process_.AutoState() == t_kiv_messung::AutoMode::WaitingTimes;
    // The waiting-time bar shows only while running in the waiting-times mode.
    autoPanel_->setVisible(running && waiting);
    if (running && waiting)
        autoTime_->setValue(static_cast<int>(std::lround(process_.WaitingTimeElapsed() * 1000)));
    updateFlow();
    // fillLive itself skips pages whose readings have not changed since they were last filled.
    if (liveShown_ && record && (record != liveRecord_ || lines)) fillLive();
}

bool T_kiv_messwertstatusform::liveWanted() const {
    // The live panel needs the status-tables setting, a record and an active measurement.
    return settings_.Flag2(GlobalFlag2::StatusTables) && process_.Record() &&
           process_.Query(Query::Active);
}

void T_kiv_messwertstatusform::showLivePanel() {
    const bool wanted = liveWanted();
    // Set even when the panel already has that visibility, since restoreSize and storeSize pick
    // their stored size by it.
    liveShown_ = wanted;
    if (wanted == livePanel_->isVisible()) return;
    // The window grows or shrinks by the panel; the rest keeps its size.
    const int before = height();
    // Measured before the change: the panel's height plus the spacing it takes in the column.
    const int panelHeight = livePanel_->sizeHint().height() + layout()->spacing();
    livePanel_->setVisible(wanted);
    // A hidden window changes only the panel; its size is set when it is shown again.
    if (!isVisible()) return;
    layout()->activate();
    if (wanted) fitLivePanelToScreen();
    // For example, a window 400 high with a panel of 200 plus 6 spacing grows to 606. It is then
    // capped at the available height and never falls below the minimum.
    int h = std::max(minimumSizeHint().height(), before + (wanted ? panelHeight : -panelHeight));
    h = std::min(h, availableHeight());
    resize(width(), std::max(h, minimumSizeHint().height()));
    // Grown downwards, it may now reach below the screen: it moves up instead.
    t_windowplacement::KeepOnScreen(*this);
}

// On a small screen, or at a large scale, the window with the tables at their usual least
// height would reach below the screen: the tables give way.
void T_kiv_messwertstatusform::fitLivePanelToScreen() {
    // Reset to the usual least height so the other groups' share can be measured.
    livePanel_->setMinimumHeight(kLivePanelLeast);
    layout()->activate();
    const int available = availableHeight();
    // The height everything but the live panel needs.
    const int others = minimumSizeHint().height() - livePanel_->minimumHeight();
    // At the least the tabs and a row: the operator sees the tables are there, and scrolls.
    const int least =
        livePanel_->tabBar()->sizeHint().height() + tables_[0]->fontMetrics().height() + 8;
    // For example, available 700 and others 600 leave 100 for the panel. A negative remainder
    // gives the tabs-and-a-row least. If that least exceeds 140, min makes both bounds 140.
    livePanel_->setMinimumHeight(
        std::clamp(available - others, std::min(least, kLivePanelLeast), kLivePanelLeast));
    layout()->activate();
}

int T_kiv_messwertstatusform::availableHeight() const {
    const QScreen* screen = this->screen();
    // Without a screen, a very large height leaves every min() unchanged; halved so that adding to
    // it cannot overflow.
    if (!screen) return std::numeric_limits<int>::max() / 2;
    // Just shown, the window may not have its frame yet: the main window's tells its height.
    int frame = frameGeometry().height() - height();
    if (frame <= 0 && parentWidget())
        frame =
            parentWidget()->window()->frameGeometry().height() - parentWidget()->window()->height();
    return screen->availableGeometry().height() - frame;
}

void T_kiv_messwertstatusform::setupLive() {
    const t_kivdaten* record = process_.Record();
    // Cleared first, so nothing is drawn or filled from the old record while the tabs change.
    liveRecord_ = nullptr;
    chart_->Chart().RemoveExtra(nullptr);
    if (!record) return;
    // One tab per channel the record stores, then the chart.
    const int shown = livePanel_->currentIndex();
    // removeTab leaves the widgets in place, so the tables and the chart are kept for the new
    // tabs.
    while (livePanel_->count() > 0)
        livePanel_->removeTab(0);
    const QString captions[2] = {text(kProcessTexts, 6), text(kProcessTexts, 7)};
    for (int c = 0; c < 2; ++c) {
        const t_kivscandaten* channel = record->Channel(c);
        if (channel && channel->active)
            livePanel_->addTab(tables_[static_cast<size_t>(c)], captions[c]);
        else
            tables_[static_cast<size_t>(c)]->hide();
    }
    livePanel_->addTab(chart_, text(kProcessTexts, 8));
    // Clamped to the new tab count. If the chart was page 2 and only Y is now active, index 2
    // becomes 1, which is again the chart.
    livePanel_->setCurrentIndex(
        std::clamp(shown < 0 ? shownPage_ : shown, 0, livePanel_->count() - 1));
    for (QTableWidget* table : tables_) {
        table->clear();
        table->setRowCount(0);
        table->setColumnCount(0);
    }
    chart_->Relayout();
    liveRecord_ = record;
    // Clearing the fingerprints makes every page fill anew.
    liveFilled_ = {};
    fillLive();
}

void T_kiv_messwertstatusform::fillLive() {
    const t_kivdaten* record = process_.Record();
    // Only the record set up by setupLive is shown.
    if (!record || record != liveRecord_) return;
    QWidget* page = livePanel_->currentWidget();
    // Table 0 is page 0, table 1 is page 1 and the chart is page 2, whatever their tab index.
    const int shown = page == tables_[0] ? 0 : page == tables_[1] ? 1 : page == chart_ ? 2 : -1;
    if (shown < 0) return;
    const std::uint64_t fingerprint = readingsFingerprint(*record);
    // Each page keeps the fingerprint it was last filled with. A page hidden while readings came
    // in is filled when it is shown again.
    auto& filled = liveFilled_[static_cast<size_t>(shown)];
    if (filled && *filled == fingerprint) return;
    filled = fingerprint;
    if (shown < 2)
        fillTable(shown);
    else
        scaleChart();
}

void T_kiv_messwertstatusform::fillTable(int channel) {
    const t_kivdaten* record = process_.Record();
    QTableWidget* table = tables_[static_cast<size_t>(channel)];
    const t_kivscandaten* series = record ? record->Channel(channel) : nullptr;
    if (!series || !series->active) return;
    const int positions = series->Count(t_kivscandaten::CountKind::Positions);
    const ValueTable values = FillValueTable(*record, channel, true, positions, 1);
    // Rows follow the readings without touching the column widths.
    if (table->rowCount() != values.Rows()) table->setRowCount(values.Rows());
    // New columns take the stored widths; rows come and go with the readings, and the widths
    // the operator set stay.
    if (table->columnCount() != values.columns) {
        table->setColumnCount(values.columns);
        table->setColumnWidth(0, std::max(30, settings_.tableColumnWidths[0]));
        for (int c = 1; c < values.columns; ++c)
            table->setColumnWidth(c, std::max(30, settings_.tableColumnWidths[1]));
    }
    // Items are kept and only their changed texts set: a refresh per reading stays cheap
    // with thousands of cells.
    bool captionMade = false;
    for (int r = 0; r < values.Rows(); ++r) {
        const auto& row = values.cells[static_cast<size_t>(r)];
        for (int c = 0; c < values.columns && c < static_cast<int>(row.size()); ++c) {
            const QString cell = c == 0 ? plainCaption(row[static_cast<size_t>(c)])
                                        : toQString(row[static_cast<size_t>(c)]);
            QTableWidgetItem* item = table->item(r, c);
            // A new cell is bold when it is in the caption row or column; numbers are
            // right-aligned.
            if (!item) {
                item = new QTableWidgetItem(cell);
                item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                              : Qt::AlignRight | Qt::AlignVCenter);
                if (r == 0 || c == 0) {
                    QFont f = item->font();
                    f.setBold(true);
                    item->setFont(f);
                }
                table->setItem(r, c, item);
                // True only when the top-left caption was created here, which happens after the
                // table was cleared.
                captionMade = captionMade || (r == 0 && c == 0);
            } else if (item->text() != cell) {
                item->setText(cell);
            }
        }
    }
    // The caption of the first column has two lines and is bold: its row is as high and its
    // column at least as wide as it needs, so that it is read in full.
    if (captionMade) {
        table->resizeRowToContents(0);
        const QFontMetrics bold(table->item(0, 0)->font());
        // boundingRect of the text in full gives the width of the longer of its two lines.
        const QRect needed = bold.boundingRect(QRect(), Qt::AlignLeft, table->item(0, 0)->text());
        // Never narrower than the current width, so a wider column set by the operator or the
        // stored widths stays.
        table->setColumnWidth(0, std::max(table->columnWidth(0), needed.width() + 12));
    }
}

void T_kiv_messwertstatusform::scaleChart() {
    const t_kivdaten* record = process_.Record();
    if (!record) return;
    t_2dgrafik& chart = chart_->Chart();
    // The series are removed and added anew from the current settings on each call.
    chart.RemoveExtra(nullptr);
    const bool real = settings_.Flag2(GlobalFlag2::ChartRealValues);
    const bool averages = settings_.Flag2(GlobalFlag2::ChartAverages);
    bool any = false;
    t_kivdaten::Extent all;
    for (int c = 0; c < 2; ++c) {
        const t_kivscandaten* channel = record->Channel(c);
        if (!channel || !channel->active) continue;
        std::vector<t_2dgrafikobject*> list;
        channel->SelectChartSeries(0, 0, list);
        const t_2dgrafikobject* means[3] = {channel->ChartSeries(t_kivscandaten::MeanPositive),
                                            channel->ChartSeries(t_kivscandaten::MeanNegative),
                                            channel->ChartSeries(t_kivscandaten::MeanAll)};
        for (t_2dgrafikobject* object : list) {
            const bool mean =
                std::find(std::begin(means), std::end(means), object) != std::end(means);
            // Mean series are added under the averages setting and all others under the
            // real-values setting.
            if (mean ? averages : real) chart.AddExtra(object);
        }
        // The y axis spans the stored values of every shown channel.
        t_kivdaten::Extent extent;
        // A count above 0 means extent holds values. The first channel found gives the whole
        // extent; later ones widen only its y range.
        if (record->ChartExtent(c == 0 ? 1u : 257u, extent) > 0) {
            if (!any) {
                all = extent;
            } else {
                all.yMinimum = std::min(all.yMinimum, extent.yMinimum);
                all.yMaximum = std::max(all.yMaximum, extent.yMaximum);
            }
            any = true;
        }
    }
    // Not fitted: the operator's zoom stays, and the chart is only repainted with the new series.
    if (!chart_->IsFitted()) {
        chart_->update();
        return;
    }
    // Captions, grid and the x axis over the positions as the document's chart has them; the
    // second channel adds its series to the first one's chart.
    const int first = record->Channel(0) && record->Channel(0)->active ? 0 : 1;
    RecordChart recordChart(chart, *record, first);
    if (first == 0 && record->Channel(1) && record->Channel(1)->active)
        chart.SetTexts(t_2dgrafikdaten::YName, "X, Y [%ME%]");
    recordChart.Scale();
    // The y axis is set to span every shown channel's values only when at least one gave an
    // extent.
    if (any) chart.OptimizeAxis(1, all.yMinimum, all.yMaximum);
    chart_->update();
}

void T_kiv_messwertstatusform::restoreSize() {
    layout()->activate();
    // Index 1 is the size with the live panel and index 0 the size without it.
    const size_t i = liveShown_ ? 1 : 0;
    const QSize natural = minimumSizeHint();
    // For example, a minimum of 520 by 400 with stored extras of 80 and 40 gives 600 by 440;
    // negative stored values count as 0.
    resize(natural.width() + std::max(0, settings_.statusWindowWidths[i]),
           natural.height() + std::max(0, settings_.statusWindowHeights[i]));
    // From now on storeSize may write; before, a window that never had its stored size would
    // overwrite it.
    sizeRestored_ = true;
}

void T_kiv_messwertstatusform::storeSize() {
    if (!sizeRestored_ || !isVisible()) return;
    // Kept as the amount the operator widened the window beyond what it needs, so that a
    // changed font or layout still fits.
    const QSize natural = minimumSizeHint();
    const size_t i = liveShown_ ? 1 : 0;
    // Only the excess is kept, never below 0.
    settings_.statusWindowWidths[i] = std::max(0, width() - natural.width());
    settings_.statusWindowHeights[i] = std::max(0, height() - natural.height());
}

void T_kiv_messwertstatusform::storeColumnWidths() {
    // The widths come from the first table that has more than one column; both tables share them.
    for (QTableWidget* table : tables_)
        if (table->columnCount() > 1) {
            settings_.tableColumnWidths[0] = table->columnWidth(0);
            settings_.tableColumnWidths[1] = table->columnWidth(1);
            break;
        }
    // Remembered for the next setupLive, which starts on this page when no tab is shown.
    shownPage_ = livePanel_->currentIndex();
}
