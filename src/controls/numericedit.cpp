#include "controls/numericedit.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/numbertext.h"
#include "platform/qt/textcodec.h"
#include "platform/services.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <climits>
#include <cmath>

using platform::qt::fromQString;
using platform::qt::toQString;

namespace {

void beep() {
    platform::services().tone().beep();
}

// The small up/down pair at the right edge of a numeric field. Held down it repeats, as
// operators expect from a spin button.
class SpinButton : public QWidget {
public:
    SpinButton(QWidget* parent, std::function<void(int)> step)
        : QWidget(parent), step_(std::move(step)), repeat_(new QTimer(this)) {
        setObjectName(QStringLiteral("SpinButton"));
        setCursor(Qt::ArrowCursor);
        setFixedSize(T_CountEdit::kSpinWidth, T_CountEdit::kSpinHeight);
        connect(repeat_, &QTimer::timeout, this, [this] {
            repeat_->setInterval(60);
            step_(direction_);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = palette();
        const int half = height() / 2;
        for (int part = 0; part < 2; ++part) {
            const QRect r(0, part * half, width(), part == 0 ? half : height() - half);
            const bool down = pressed_ && direction_ == (part == 0 ? 1 : -1);
            p.fillRect(r, pal.color(down ? QPalette::Mid : QPalette::Button));
            p.setPen(pal.color(QPalette::Dark));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(Qt::NoPen);
            p.setBrush(pal.color(isEnabled() ? QPalette::ButtonText : QPalette::Mid));
            const double cx = r.center().x() + 0.5;
            const double cy = r.center().y() + 0.5;
            const double w = 3.0, h = 2.0;
            const QPointF tip(cx, part == 0 ? cy - h : cy + h);
            const double base = part == 0 ? cy + h : cy - h;
            const QPointF triangle[3] = {tip, QPointF(cx - w, base), QPointF(cx + w, base)};
            p.drawPolygon(triangle, 3);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        direction_ = event->position().y() < height() / 2.0 ? 1 : -1;
        pressed_ = true;
        update();
        step_(direction_);
        repeat_->start(400);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        pressed_ = false;
        repeat_->stop();
        update();
    }

private:
    std::function<void(int)> step_;
    QTimer* repeat_;
    int direction_ = 0;
    bool pressed_ = false;
};

void showDataInputError(T_CountEdit& field) {
    ShowMessageBox(7488, 0, {}, mrOk, mbOk, MessageKind::Error, DataInputErrorText(field));
}

DataInputErrorHandler& errorHandler() {
    static DataInputErrorHandler handler = showDataInputError;
    return handler;
}

} // namespace

// ---- t_myedit ----

t_myedit::t_myedit(QWidget* parent) : QLineEdit(parent) {}

void t_myedit::SetAllowedCharacters(const std::string& characters) {
    allowed_.reset();
    for (unsigned char c : characters)
        allowed_.set(c);
}

bool t_myedit::IsAllowed(char32_t character) const {
    if (character < 32 && character != '\r') return true;
    if (allowed_.none()) return true;
    return character < 256 && allowed_.test(character);
}

void t_myedit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Only printable characters are filtered; shortcuts such as Ctrl+V carry control codes or
    // no text at all and keep their meaning.
    if (typed.size() == 1 && typed[0].unicode() >= 32 &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar character = TranslateCharacter(typed[0]);
        if (!IsAllowed(character.unicode())) {
            beep();
            event->accept();
            return;
        }
        if (character != typed[0]) {
            QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(character),
                               event->isAutoRepeat(), static_cast<ushort>(event->count()));
            QLineEdit::keyPressEvent(&replaced);
            event->setAccepted(replaced.isAccepted());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// ---- data-input error ----

void SetDataInputErrorHandler(DataInputErrorHandler handler) {
    errorHandler() = handler ? std::move(handler) : DataInputErrorHandler(showDataInputError);
}

std::string DataInputErrorText(const T_CountEdit& field) {
    std::string text = LoadText(field.IsNumber() ? 7490 : 7491);
    text += "\n\n" + LoadText(7492) + fromQString(field.text());
    if (field.lowerMode() != T_CountEdit::NoBound)
        text += "\n" + LoadText(7493) +
                FormatNumber(kAutomaticDecimals, field.Limit(T_CountEdit::EffectiveMinimum));
    if (field.upperMode() != T_CountEdit::NoBound)
        text += "\n" + LoadText(7494) +
                FormatNumber(kAutomaticDecimals, field.Limit(T_CountEdit::EffectiveMaximum));
    text += "\n" + LoadText(7495) + "\t" +
            FormatNumber(kAutomaticDecimals, field.Limit(T_CountEdit::LastValid));
    return text;
}

// ---- T_CountEdit ----

T_CountEdit::T_CountEdit(QWidget* parent) : t_myedit(parent) {
    spin_ = new SpinButton(this, [this](int direction) { Step(direction); });
    setTextMargins(0, 0, kSpinWidth, 0);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(QStringLiteral("0"));
}

bool T_CountEdit::IsNumber() const {
    bool valid = false;
    ParseText(&valid);
    return valid;
}

bool T_CountEdit::InsideBounds(double value) const {
    if (lowerMode_ != NoBound && value < Limit(EffectiveMinimum)) return false;
    if (upperMode_ != NoBound && value > Limit(EffectiveMaximum)) return false;
    return true;
}

bool T_CountEdit::CheckInput() {
    if (checking_) return false;
    // A stored value the operator left alone stays as it is, inside the range or not.
    if (ShowsStored()) return true;
    bool valid = false;
    const double value = ParseText(&valid);
    if (valid && InsideBounds(value)) {
        SetNumber(value);
        return true;
    }
    Refuse();
    return false;
}

void T_CountEdit::Refuse() {
    checking_ = true;
    const QPalette normal = palette();
    QPalette red = normal;
    red.setColor(QPalette::Base, QColor(0xff, 0x60, 0x60));
    setPalette(red);
    errorHandler()(*this);
    setPalette(normal);
    checking_ = false;
    SetNumber(Limit(LastValid));
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void T_CountEdit::ShowStored(double value, const QString& shown) {
    setText(shown);
    storedText_ = shown;
    stored_ = value;
    outOfRange_ = !InsideBounds(value);
    markOutOfRange(outOfRange_);
    emit valueChanged();
}

void T_CountEdit::ForgetStored() {
    if (storedText_.isEmpty()) return;
    storedText_.clear();
    if (outOfRange_) markOutOfRange(false);
    outOfRange_ = false;
}

void T_CountEdit::markOutOfRange(bool marked) {
    QPalette pal = palette();
    if (marked) {
        pal.setColor(QPalette::Base, QColor(0xff, 0xd0, 0x80));
        setToolTip(
            toQString(FormatText(7496, FormatNumber(kAutomaticDecimals, Limit(EffectiveMinimum)),
                                 FormatNumber(kAutomaticDecimals, Limit(EffectiveMaximum)))));
    } else {
        pal.setColor(QPalette::Base, QPalette().color(QPalette::Base));
        setToolTip({});
    }
    setPalette(pal);
}

void T_CountEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        Step(+1);
        event->accept();
        return;
    case Qt::Key_Down:
        Step(-1);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The dialog's default button would read the field without the focus ever leaving
        // it: the check runs first, and a refused text keeps the dialog open.
        if (!CheckInput()) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    t_myedit::keyPressEvent(event);
}

void T_CountEdit::focusOutEvent(QFocusEvent* event) {
    t_myedit::focusOutEvent(event);
    // A message box or another program taking the focus is no leaving of the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!checking_ && !isReadOnly()) CheckInput();
}

void T_CountEdit::resizeEvent(QResizeEvent* event) {
    t_myedit::resizeEvent(event);
    spin_->move(width() - kSpinWidth - 1, (height() - kSpinHeight) / 2);
}

// ---- T_LongEdit ----

T_LongEdit::T_LongEdit(QWidget* parent) : T_CountEdit(parent) {
    SetAllowedCharacters("-0123456789");
    resize(50, 20);
}

void T_LongEdit::SetRange(int value, int minimum, int increment, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    increment_ = increment;
    lowerMode_ = upperMode_ = maximum >= minimum ? Inclusive : NoBound;
    SetValue(value);
}

double T_LongEdit::Limit(int which) const {
    switch (which) {
    case EffectiveMinimum:
        return lowerMode_ == ExclusiveByIncrement ? double(minimum_) + increment_ : minimum_;
    case EffectiveMaximum:
        return upperMode_ == ExclusiveByIncrement ? double(maximum_) - increment_ : maximum_;
    case LastValid:
        return lastValid_;
    default:
        return 0.0;
    }
}

void T_LongEdit::SetStoredValue(int value) {
    SetValue(value); // the last valid value for a refused edit, clamped into the range
    ShowStored(value, QString::number(value));
}

void T_LongEdit::SetValue(int value) {
    ForgetStored();
    double v = value;
    if (lowerMode_ != NoBound) v = std::max(v, Limit(EffectiveMinimum));
    if (upperMode_ != NoBound) v = std::min(v, Limit(EffectiveMaximum));
    lastValid_ = static_cast<int>(v);
    setText(QString::number(lastValid_));
    emit valueChanged();
}

double T_LongEdit::ParseText(bool* valid) const {
    return ParseInteger(fromQString(text()), minimum_, 0, 0, valid);
}

int T_LongEdit::GetValue() const {
    if (ShowsStored()) return static_cast<int>(storedValue());
    bool valid = false;
    const double value = ParseText(&valid);
    return valid && InsideBounds(value) ? static_cast<int>(value) : lastValid_;
}

void T_LongEdit::SetNumber(double value) {
    SetValue(static_cast<int>(value));
}

void T_LongEdit::Step(int direction) {
    if (isReadOnly()) {
        beep();
        return;
    }
    const double next = double(GetValue()) + double(direction) * increment_;
    SetValue(static_cast<int>(std::clamp(next, double(INT_MIN), double(INT_MAX))));
}

// ---- T_FloatEdit ----

T_FloatEdit::T_FloatEdit(QWidget* parent) : T_CountEdit(parent) {
    SetAllowedCharacters("-0123456789.");
    resize(70, 20);
}

QChar T_FloatEdit::TranslateCharacter(QChar typed) const {
    return typed == QLatin1Char(',') ? QLatin1Char('.') : typed;
}

void T_FloatEdit::SetRange(int decimals, double maximum, double minimum, double value) {
    if (decimals >= -1 && decimals <= 16) decimals_ = decimals;
    minimum_ = minimum;
    maximum_ = maximum;
    lowerMode_ = upperMode_ = minimum <= maximum ? Inclusive : NoBound;
    SetValue(value);
}

void T_FloatEdit::SetBoundModes(int lower, int upper) {
    if (lower >= 0) lowerMode_ = std::min(lower, int(ExclusiveByIncrement));
    if (upper >= 0) upperMode_ = std::min(upper, int(ExclusiveByIncrement));
    SetValue(lastValid_);
}

void T_FloatEdit::SetDecimals(int decimals) {
    if (decimals < -1 || decimals > 16) return;
    decimals_ = decimals;
    SetValue(lastValid_);
}

void T_FloatEdit::SetIncrement(double increment) {
    increment_ = increment;
}

double T_FloatEdit::Limit(int which) const {
    switch (which) {
    case EffectiveMinimum:
        return lowerMode_ == ExclusiveByIncrement ? minimum_ + increment_ : minimum_;
    case EffectiveMaximum:
        return upperMode_ == ExclusiveByIncrement ? maximum_ - increment_ : maximum_;
    case LastValid:
        return lastValid_;
    default:
        return 0.0;
    }
}

void T_FloatEdit::SetStoredValue(double value) {
    const bool exact = decimals_ >= 0 && RoundToDecimals(decimals_, 0, value) == value;
    SetValue(value); // the last valid value for a refused edit, clamped into the range
    ShowStored(value, toQString(FormatNumber(exact ? decimals_ : kAutomaticDecimals, value)));
}

void T_FloatEdit::SetValue(double value) {
    ForgetStored();
    const double lo = Limit(EffectiveMinimum);
    const double hi = Limit(EffectiveMaximum);
    if (lowerMode_ != NoBound && value < lo) value = lo;
    if (upperMode_ != NoBound && value > hi) value = hi;
    const int shown = stepDecimals_ >= 0 ? stepDecimals_ : decimals_;
    double rounded = RoundToDecimals(shown, 0, value);
    // Rounding must not carry the shown value across a bound.
    if (lowerMode_ != NoBound && rounded < lo) rounded = RoundToDecimals(shown, +1, value);
    if (upperMode_ != NoBound && rounded > hi) rounded = RoundToDecimals(shown, -1, value);
    setText(toQString(FormatNumber(shown, rounded)));
    lastValid_ = value;
    stepDecimals_ = -1;
    emit valueChanged();
}

double T_FloatEdit::ParseText(bool* valid) const {
    return ParseNumber(fromQString(text()), minimum_, valid);
}

double T_FloatEdit::GetValue() const {
    if (ShowsStored()) return storedValue();
    bool valid = false;
    const double value = ParseText(&valid);
    return valid && InsideBounds(value) ? value : lastValid_;
}

void T_FloatEdit::Step(int direction) {
    if (isReadOnly()) {
        beep();
        return;
    }
    const double value = GetValue();
    double step = increment_;
    if (increment_ == 0.0) {
        const int shownDecimals = std::max(0, DecimalsOf(fromQString(text())));
        step = std::pow(10.0, -shownDecimals);
        stepDecimals_ = shownDecimals;
    } else {
        // Off the grid of the increment, the first step lands on the grid. The remainder is
        // taken towards minus infinity so that negative values snap the same way as positive
        // ones; a remainder of a rounding error counts as on the grid.
        const double inc = std::fabs(increment_);
        double r = value - std::floor(value / inc) * inc;
        const double tolerance = inc * 1e-9;
        if (r < tolerance || inc - r < tolerance) r = 0.0;
        if (r != 0.0)
            step = direction > 0 ? inc - r : r;
        else
            step = inc;
    }
    SetValue(value + direction * step);
}
