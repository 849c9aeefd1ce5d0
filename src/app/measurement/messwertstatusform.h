#pragma once
#include "acquisition/kivmessung.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class T_FloatEdit;
class t_2dgrafikpanel;
class t_elcglobalobject;

// A row of round lamps with an optional caption on the right. At most one lamp is lit; a lit
// lamp may blink, which the owner drives (Blink) from the refreshes that come with the sensor
// events, so the blinking follows the program's clock rather than a timer of its own.
class t_statuslamp : public QWidget {
    Q_OBJECT
public:
    t_statuslamp(std::vector<QColor> colours, const QString& caption, QWidget* parent = nullptr);

    // -1: every lamp dark; else the index of the lit lamp.
    void SetLit(int index);
    int Lit() const { return lit_; }
    // Lit and not in the dark half of a blink.
    bool Glowing() const { return lit_ >= 0 && phase_; }
    // While `on`, a lit lamp changes between glowing and dark when at least kBlinkMs passed
    // since its last change; off, it glows steadily.
    void Blink(bool on, std::uint32_t nowMs);
    void SetCaption(const QString& caption);
    QSize sizeHint() const override;

    static constexpr std::uint32_t kBlinkMs = 200;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QColor> colours_;
    QString caption_;
    int lit_ = -1;
    bool phase_ = true;
    bool blinking_ = false; // lastChange_ counts
    std::uint32_t lastChange_ = 0;
};

// The general part of the measurement status window: one panel per data channel with the
// reading in large digits, its stability lamps, the fill and rate of its averaging window,
// the field for a typed value or the stability limit and the zero-reference box; the pop-up
// menu of the ELCOMAT. It shows what the process and its sensors hold and changes nothing
// but through the process's own operations.
class T_wek_kiv_messwertstatusform : public QWidget {
    Q_OBJECT
public:
    T_wek_kiv_messwertstatusform(t_kiv_messung& process, t_elcglobalobject& settings,
                                 QWidget* parent = nullptr);
    ~T_wek_kiv_messwertstatusform() override;

    // The reading of data channel 1..3 in the channel's display unit and decimals.
    std::string FormatReading(int channel, double value) const;

protected:
    // The focus goes where the operator types a reading, or to the window itself: never into
    // a field that holds a setting, where a key pressed by mistake would change it.
    void showEvent(QShowEvent* event) override;

    struct ChannelPanel {
        QFrame* panel = nullptr;
        QLabel* caption = nullptr; // "X:"
        QLabel* reading = nullptr; // MWX
        t_statuslamp* lamps = nullptr;
        QLabel* data = nullptr; // XData2
        QLabel* manualCaption = nullptr;
        T_FloatEdit* manual = nullptr; // XManuell
        QCheckBox* reference = nullptr;
        bool manualChannel = false; // the field takes typed readings (else the limit)
    };

    // The readings, lamps and window texts of every assigned channel.
    void UpdateReadings();
    // Which panels show, what their fields mean, the colours.
    void UpdatePanels();
    // The value of each channel's field goes to the process (a typed reading, or the
    // stability limit of a device channel).
    void ApplyFieldValues();
    void ApplyField(int channel);
    void UpdateReferenceBoxes();
    // Readings are shown on black in the first two colours of the settings.
    void ApplyReadingColours();
    static QColor settingsColour(std::int32_t value);

    t_kiv_messung& process_;
    t_elcglobalobject& settings_;
    QGroupBox* readingGroup_ = nullptr; // MWGroup
    std::array<ChannelPanel, 3> panels_{};
    QMenu* popup_ = nullptr;
    // A field is being set up: its change is not the operator's.
    bool settingUp_ = false;

private:
    void buildReadingGroup();
    void showPopup(const QPoint& at);
};

// The rotary-table part: template, polygon surface, cycle, position with its direction,
// progress, waiting-time bar, flow-control display, the command buttons, and the live tables
// and chart of the record. It is the process's view: the process refreshes it with its
// codes, and it hands every key and button to the process's HandleKey.
//
// The main window creates it once for its process and keeps it; the process shows it when a
// measurement is prepared and hides it when it ends:
//     statusWindow_ = std::make_unique<T_kiv_messwertstatusform>(process, settings, this);
//     // before the first measurement; the window attaches itself to the process and
//     // detaches itself when it is destroyed (before the process is).
class T_kiv_messwertstatusform : public T_wek_kiv_messwertstatusform, public t_kivmessung_view {
    Q_OBJECT
public:
    T_kiv_messwertstatusform(t_kiv_messung& process, t_elcglobalobject& settings,
                             QWidget* parent = nullptr);
    ~T_kiv_messwertstatusform() override;

    // t_kivmessung_view
    void Refresh(int code, int flag) override;
    void Reset() override;
    bool IsVisible() const override { return isVisible(); }
    void Close() override;
    void FocusNextInput() override;
    bool EditSettings() override;

    // The flow-control display. mode 0: the flow control runs (progress 0..1 shown); 1 and 2:
    // it waits for the signal to break or to come back (a blinking text).
    void ShowFlow(int mode, int boundStatus, int measureStatus, int sojournStatus, int resultStatus,
                  double progress);

    // A key of the operator (the codes of t_kiv_messung::Key) goes to the process, unless
    // another one is still being handled (its message box may be open): then it is ignored,
    // so that one press never takes two readings or steps twice. false when ignored.
    bool PressKey(int key);
    // Shows at once what the refreshes gathered since the last showing ask for (the window
    // does it by itself within kShowIntervalMs, and after each key at once).
    void ShowPending();
    static constexpr int kShowIntervalMs = 100;

    // The F9 dialog; replaceable so that a caller can answer it without a modal loop.
    std::function<bool()> settingsEditor;

    // The button codes of MVButtons, in their order.
    static constexpr std::array<int, 5> kButtonKeys{t_kiv_messung::KeyF5, t_kiv_messung::KeyF6,
                                                    t_kiv_messung::KeyF8, t_kiv_messung::KeyF9,
                                                    t_kiv_messung::KeyEsc};

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildProcessGroup();
    // The process part; `lines` with the template, polygon, cycle and position lines.
    void updateProcess(bool lines);
    void updateFlow();
    // The blinking line of the flow-control box for `mode` (1, 2 or kCountCheckMode).
    QString flowWaitingText(int mode) const;
    static constexpr int kCountCheckMode = 3;
    void updateButtons();
    void showLivePanel();
    void fitLivePanelToScreen();
    // The height the window's inside may take on its screen.
    int availableHeight() const;
    // Tabs for the record's stored channels, the chart's series and scale.
    void setupLive();
    void fillLive();
    void fillTable(int channel);
    void scaleChart();
    void restoreSize();
    void storeSize();
    void storeColumnWidths();
    bool liveWanted() const;
    void pressButton(int key);

    QGroupBox* processGroup_ = nullptr; // MVGroup
    QWidget* linesPanel_ = nullptr;
    QLabel* templateLine_ = nullptr; // MVTemplate
    QLabel* polygonCaption_ = nullptr;
    QLabel* polygonLine_ = nullptr; // MVPolygon
    QLabel* cycleLine_ = nullptr;   // MVLine
    QLabel* positionLine_ = nullptr;
    QLabel* position_ = nullptr;      // MVPosition
    QLabel* direction_ = nullptr;     // MVDir
    QFrame* progressPanel_ = nullptr; // MVProgPanel
    QLabel* progressCaption_ = nullptr;
    QProgressBar* progress_ = nullptr; // MVProgress1
    QPushButton* previous_ = nullptr;  // MVPrev
    QPushButton* next_ = nullptr;      // MVNext
    QFrame* autoPanel_ = nullptr;      // MVAutoPanel
    QProgressBar* autoTime_ = nullptr; // MVAutoTime
    QGroupBox* flowPanel_ = nullptr;   // MVFlowCtrl
    QProgressBar* flowTotal_ = nullptr;
    t_statuslamp* flowBound_ = nullptr;    // MVFlowFS
    t_statuslamp* flowDeadlock_ = nullptr; // MVFlowSS
    t_statuslamp* flowSojourn_ = nullptr;  // MVFlowVerweil
    t_statuslamp* flowResult_ = nullptr;   // MVFlowMessung
    QLabel* flowWaiting_ = nullptr;        // MVAutoFlow
    bool flowWaitingGlow_ = true;
    std::uint32_t flowWaitingChange_ = 0;
    QWidget* buttonColumn_ = nullptr; // MVButtons
    std::array<QPushButton*, 5> buttons_{};
    QPushButton* setup_ = nullptr;  // MVSetup
    QPushButton* cancel_ = nullptr; // MVCancel
    QTabWidget* livePanel_ = nullptr;
    std::array<QTableWidget*, 2> tables_{};
    t_2dgrafikpanel* chart_ = nullptr;
    // The record the live panel was set up for.
    const t_kivdaten* liveRecord_ = nullptr;
    // What each page (table X, table Y, chart) was last filled from (see readingsFingerprint);
    // only the page shown is kept current, the others catch up when they are shown.
    std::array<std::optional<std::uint64_t>, 3> liveFilled_{};
    bool liveShown_ = false;
    int shownPage_ = 0;
    bool handlingKey_ = false;
    enum Pending : int { PendingReadings = 1, PendingState = 2, PendingProcess = 4 };
    int pending_ = 0;
    QTimer* refreshTimer_ = nullptr;
    bool sizeRestored_ = false;
};
