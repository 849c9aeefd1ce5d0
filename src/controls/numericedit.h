#pragma once
#include <QLineEdit>

#include <bitset>
#include <functional>
#include <string>

class QTimer;

// A one-line edit that lets only the characters of its set through. An empty set lets every
// character pass; control characters always pass, so editing keys keep working.
class t_myedit : public QLineEdit {
    Q_OBJECT
public:
    explicit t_myedit(QWidget* parent = nullptr);

    void SetAllowedCharacters(const std::string& characters);
    bool IsAllowed(char32_t character) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Lets a field replace a typed character before it is inserted (the real field turns a
    // comma into the decimal point); the default keeps it.
    virtual QChar TranslateCharacter(QChar typed) const { return typed; }

private:
    std::bitset<256> allowed_;
};

class T_CountEdit;

// The one reaction to a refused input of every numeric field in the program. The default shows
// the standard "Data input error" box through the message-box seam.
using DataInputErrorHandler = std::function<void(T_CountEdit& field)>;
void SetDataInputErrorHandler(DataInputErrorHandler handler);

// The lines of the standard refusal: why, the typed text, the active bounds, the last value.
std::string DataInputErrorText(const T_CountEdit& field);

// The common part of the integer and the real field: spin button, arrow keys, range check on
// leaving the field, and the return to the last valid value.
class T_CountEdit : public t_myedit {
    Q_OBJECT
public:
    enum BoundMode { NoBound = 0, Inclusive = 1, ExclusiveByIncrement = 2 };
    enum LimitKind { EffectiveMinimum = 0, EffectiveMaximum = 1, LastValid = 2 };

    explicit T_CountEdit(QWidget* parent = nullptr);

    virtual double Limit(int which) const = 0;
    bool IsNumber() const;
    int lowerMode() const { return lowerMode_; }
    int upperMode() const { return upperMode_; }

    // Checks the text as leaving the field does: a number inside the bounds is taken and shown
    // formatted; anything else is refused through the data-input-error handler and the last
    // valid value comes back. Dialogs call it before they read the field.
    bool CheckInput();

    // Whether the field shows a stored value (SetStoredValue) that lies outside its range and
    // that the operator has not changed.
    bool OutOfRangeShown() const { return !storedText_.isEmpty() && outOfRange_; }

    void StepUp() { Step(+1); }
    void StepDown() { Step(-1); }

    // The spin button's size; it takes the text's right margin.
    static constexpr int kSpinWidth = 15;
    static constexpr int kSpinHeight = 17;

signals:
    void valueChanged();

protected:
    // The typed text as a number (valid = false when it is none).
    virtual double ParseText(bool* valid) const = 0;
    // Takes a checked number: clamps, stores it as the last valid value and shows it.
    virtual void SetNumber(double value) = 0;
    virtual void Step(int direction) = 0;
    bool InsideBounds(double value) const;
    void Refuse();
    // A value read from the settings is shown as it is, even outside the range, and given
    // back unchanged until the operator edits the text: opening a dialog and leaving it must
    // not rewrite what is stored. Outside the range the field is marked and says why.
    void ShowStored(double value, const QString& shown);
    void ForgetStored();
    bool ShowsStored() const { return !storedText_.isEmpty() && text() == storedText_; }
    double storedValue() const { return stored_; }

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    int lowerMode_ = Inclusive;
    int upperMode_ = Inclusive;

private:
    void markOutOfRange(bool marked);

    QWidget* spin_ = nullptr;
    bool checking_ = false;
    QString storedText_; // the text ShowStored put up; empty when none
    double stored_ = 0.0;
    bool outOfRange_ = false;
};

// Whole numbers (`ParseInteger`), stepped by the increment.
class T_LongEdit : public T_CountEdit {
    Q_OBJECT
public:
    explicit T_LongEdit(QWidget* parent = nullptr);

    // Both bounds become inclusive when maximum >= minimum, else the field has none.
    void SetRange(int value, int minimum, int increment, int maximum);
    void SetValue(int value);
    // A stored value, shown unclamped and marked when outside the range (see ShowStored).
    void SetStoredValue(int value);
    // The typed number when it is a valid one inside the bounds, else the last valid value:
    // a half-typed text never reaches the dialog.
    int GetValue() const;
    double Limit(int which) const override;

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

protected:
    double ParseText(bool* valid) const override;
    void SetNumber(double value) override;
    void Step(int direction) override;

private:
    int minimum_ = 0;
    int maximum_ = 0;
    int increment_ = 1;
    int lastValid_ = 0;
};

// Real numbers with a number of decimals (-1 automatic), stepped by the increment or, with
// increment 0, by one unit of the last shown decimal.
class T_FloatEdit : public T_CountEdit {
    Q_OBJECT
public:
    explicit T_FloatEdit(QWidget* parent = nullptr);

    void SetRange(int decimals, double maximum, double minimum, double value);
    // A negative mode leaves that bound as it is.
    void SetBoundModes(int lower, int upper);
    void SetDecimals(int decimals);
    void SetIncrement(double increment);
    void SetValue(double value);
    // A stored value, shown unclamped and marked when outside the range (see ShowStored);
    // shown with more decimals when the field's would round it.
    void SetStoredValue(double value);
    // The typed number when it is a valid one inside the bounds, else the last valid value.
    double GetValue() const;
    double Limit(int which) const override;

    int decimals() const { return decimals_; }

protected:
    double ParseText(bool* valid) const override;
    void SetNumber(double value) override { SetValue(value); }
    void Step(int direction) override;
    QChar TranslateCharacter(QChar typed) const override;

private:
    double minimum_ = 0.0;
    double maximum_ = 0.0;
    double increment_ = 1.0;
    int decimals_ = -1;
    int stepDecimals_ = -1; // decimals kept while stepping by the last shown digit
    double lastValid_ = 0.0;
};
