#include "app/measurement/signtestform.h"

#include "acquisition/readingformat.h"
#include "acquisition/sensordaten.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "platform/qt/mnemonic.h"
#include "platform/qt/textcodec.h"
#include "settings/elcglobalobject.h"
#include "templates/kivvorlage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using platform::qt::toQString;

namespace {

constexpr int kCaptionText = 8180;
constexpr int kPanelTexts = 8181;   // items: measured value, procedure, current setting
constexpr int kSettingTexts = 8182; // items: positive, negative, automatic detection
constexpr int kProcedureText = 8183;

// Colours of the window's layout (0xRRGGBB).
constexpr QRgb kReadingText = 0x00ff00;
constexpr QRgb kReadingBackground = 0x000000;
constexpr QRgb kRising = 0x00ff00;
constexpr QRgb kFalling = 0xe00000;
constexpr QRgb kPositiveText = 0x008000;
constexpr QRgb kNegativeText = 0xe00000;
constexpr QRgb kSilver = 0xc0c0c0;

bool automaticDetection = false;

QString text(int number, int item = 0) {
    return toQString(LoadText(number, item));
}

void colourText(QWidget* widget, QRgb colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    palette.setColor(QPalette::Text, QColor(colour));
    widget->setPalette(palette);
}

} // namespace

bool T_wek_vztestform::AutomaticDetection() {
    return automaticDetection;
}
void T_wek_vztestform::SetAutomaticDetection(bool on) {
    automaticDetection = on;
}

T_wek_vztestform::T_wek_vztestform(t_kiv_messung& process, const t_elcglobalobject& settings,
                                   int channel, bool negative, QWidget* parent)
    : QDialog(parent), process_(process), settings_(settings), channel_(channel),
      negative_(negative) {
    setObjectName(QStringLiteral("T_wek_vztestform"));
    setWindowTitle(text(kCaptionText));
    build();
    showResult();
    controlChanged(nullptr);
    process_.AttachSignTest(this);
}

T_wek_vztestform::~T_wek_vztestform() {
    process_.AttachSignTest(nullptr);
}

void T_wek_vztestform::build() {
    auto* layout = new QVBoxLayout(this);

    auto* measured = new QGroupBox(text(kPanelTexts, 1), this);
    measured->setObjectName(QStringLiteral("MWPanel"));
    auto* display = new QFrame(measured);
    display->setAutoFillBackground(true);
    QPalette black = display->palette();
    black.setColor(QPalette::Window, QColor(kReadingBackground));
    display->setPalette(black);
    QFont big(QStringLiteral("Liberation Sans"), 28, QFont::Bold);
    auto* name = new QLabel(QStringLiteral("%1:").arg(QChar(u"XYZ"[(channel_ - 1) % 3])), display);
    name->setObjectName(QStringLiteral("MWChannel"));
    reading_ = new QLabel(display);
    reading_->setObjectName(QStringLiteral("MWReading"));
    reading_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    arrow_ = new QLabel(display);
    arrow_->setObjectName(QStringLiteral("MWArrow"));
    arrow_->setAlignment(Qt::AlignCenter);
    for (QLabel* label : {name, reading_, arrow_}) {
        label->setFont(big);
        colourText(label, kReadingText);
    }
    // Room for a long reading, so that the panel does not jump as the digits change.
    reading_->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QStringLiteral("-00000.000")));
    arrow_->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QChar(0x2191)) * 2);
    QSizePolicy keep = arrow_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    arrow_->setSizePolicy(keep);
    auto* row = new QHBoxLayout(display);
    row->addWidget(name);
    row->addWidget(reading_, 1);
    row->addWidget(arrow_);
    (new QVBoxLayout(measured))->addWidget(display);
    layout->addWidget(measured);

    auto* procedure = new QGroupBox(text(kPanelTexts, 2), this);
    auto* steps = new QPlainTextEdit(text(kProcedureText), procedure);
    steps->setObjectName(QStringLiteral("Procedure"));
    steps->setReadOnly(true);
    steps->setEnabled(false);
    // Out of the operator's way, but to be read: not greyed like a disabled field.
    QPalette readable = steps->palette();
    readable.setColor(QPalette::Disabled, QPalette::Text,
                      readable.color(QPalette::Active, QPalette::Text));
    steps->setPalette(readable);
    steps->setLineWrapMode(QPlainTextEdit::NoWrap);
    steps->setMinimumSize(steps->fontMetrics().horizontalAdvance(QString(84, QLatin1Char('x'))),
                          steps->fontMetrics().lineSpacing() * 15);
    (new QVBoxLayout(procedure))->addWidget(steps);
    layout->addWidget(procedure);

    auto* bottom = new QHBoxLayout();
    setting_ = new QGroupBox(text(kPanelTexts, 3), this);
    setting_->setObjectName(QStringLiteral("CurrentSetting"));
    settingArea_ = new QFrame(setting_);
    settingArea_->setAutoFillBackground(true);
    positive_ = new QCheckBox(text(kSettingTexts, 1), settingArea_);
    positive_->setObjectName(QStringLiteral("Positive"));
    colourText(positive_, kPositiveText);
    negativeBox_ = new QCheckBox(text(kSettingTexts, 2), settingArea_);
    negativeBox_->setObjectName(QStringLiteral("Negative"));
    colourText(negativeBox_, kNegativeText);
    auto* settingLayout = new QVBoxLayout(settingArea_);
    settingLayout->addWidget(positive_);
    settingLayout->addWidget(negativeBox_);
    (new QVBoxLayout(setting_))->addWidget(settingArea_);
    bottom->addWidget(setting_);

    auto* right = new QVBoxLayout();
    automatic_ = new QCheckBox(text(kSettingTexts, 3), this);
    automatic_->setObjectName(QStringLiteral("Automatic"));
    automatic_->setChecked(automaticDetection);
    right->addWidget(automatic_);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout();
    start_ = new QPushButton(toQString(CommonWord(18)), this);
    start_->setObjectName(QStringLiteral("Start"));
    stop_ = new QPushButton(toQString(CommonWord(19)), this);
    stop_->setObjectName(QStringLiteral("Stop"));
    close_ = new QPushButton(toQString(CommonWord(CommonWordCode::Close)), this);
    close_->setObjectName(QStringLiteral("Close"));
    for (QPushButton* b : {start_, stop_, close_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // A letter for every control the operator may reach from the keyboard.
    QString taken;
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             positive_, negativeBox_, automatic_, start_, stop_, close_})
        b->setText(platform::qt::WithMnemonic(b->text(), taken));
    right->addLayout(buttons);
    bottom->addLayout(right, 1);
    layout->addLayout(bottom);

    connect(positive_, &QCheckBox::toggled, this, [this] { controlChanged(positive_); });
    connect(negativeBox_, &QCheckBox::toggled, this, [this] { controlChanged(negativeBox_); });
    connect(automatic_, &QCheckBox::toggled, this, [this] { controlChanged(automatic_); });
    connect(start_, &QPushButton::clicked, this, [this] { controlChanged(start_); });
    connect(stop_, &QPushButton::clicked, this, [this] { controlChanged(stop_); });
    connect(close_, &QPushButton::clicked, this, [this] { done(1); });
}

void T_wek_vztestform::reject() {
    if (testing_)
        stop_->click();
    else
        QDialog::reject();
}

void T_wek_vztestform::showResult() {
    changing_ = true;
    positive_->setChecked(!negative_);
    negativeBox_->setChecked(negative_);
    changing_ = false;
}

void T_wek_vztestform::controlChanged(QObject* control) {
    if (changing_) return;
    automaticDetection = automatic_->isChecked();
    // Always exactly one of the two is ticked: unticking one ticks the other.
    changing_ = true;
    if (control == positive_) negativeBox_->setChecked(!positive_->isChecked());
    if (control == negativeBox_) positive_->setChecked(!negativeBox_->isChecked());
    changing_ = false;
    if (control == start_ || control == stop_) {
        testing_ = control == start_;
        reference_.reset();
    }
    // Set by hand only while the operator watches the test; the automatic detection decides
    // on its own.
    const bool byHand = testing_ && !automaticDetection;
    setting_->setEnabled(byHand);
    QPalette palette = settingArea_->palette();
    palette.setColor(QPalette::Window,
                     byHand ? palette.color(QPalette::Active, QPalette::Button) : QColor(kSilver));
    settingArea_->setPalette(palette);
    negative_ = negativeBox_->isChecked();
    start_->setEnabled(!testing_);
    close_->setEnabled(!testing_);
    stop_->setEnabled(testing_);
    // Enter does the next step of the test.
    (testing_ ? stop_ : start_)->setDefault(true);
    Refresh(t_kivmessung_view::RefreshCode::Readings, 0);
}

void T_wek_vztestform::Refresh(int, int) {
    const t_sensordaten* channel = process_.DataChannel(channel_);
    const bool hasValue = channel && channel->GetState(t_sensordaten::HasValue);
    if (hasValue) {
        double v = channel->Mean();
        if (process_.ChannelQuery(channel_, t_kiv_messung::ChannelKind::Inverted)) v = -v;
        if (testing_) {
            // The reading at the start is the zero point: what is shown is the change.
            if (!reference_) reference_ = -v;
            v += *reference_;
            arrow_->setText(v >= 0 ? QString(QChar(0x2191)) : QString(QChar(0x2193)));
            colourText(arrow_, v >= 0 ? kRising : kFalling);
            if (automaticDetection) {
                negative_ = v < 0;
                showResult();
            }
        }
        const auto c = static_cast<size_t>(std::clamp(channel_, 1, 3));
        reading_->setText(toQString(
            FormatReading(v, settings_.displayUnits[c - 1], settings_.displayDecimals[c])));
    } else {
        reading_->setText(channel ? toQString(channel->Text(0, 1.0)) : QStringLiteral("-----"));
    }
    arrow_->setVisible(testing_ && hasValue);
}

int SignTestChannel(const t_kivvorlage& measurementTemplate) {
    return measurementTemplate.HasFlag(t_kivvorlage::LogX) ? 1 : 2;
}

int RunSignTest(t_kiv_messung& process, t_elcglobalobject& settings, int channel, QWidget* parent) {
    T_wek_vztestform window(process, settings, channel, settings.SignRuleInverted(channel), parent);
    {
        ModalDialogScope modal;
        window.exec();
    }
    const int rule = window.Negative() ? t_elcglobalobject::SignRuleCode::Inverted
                                       : t_elcglobalobject::SignRuleCode::AsDelivered;
    settings.SetSignRule(channel, rule);
    return rule;
}
