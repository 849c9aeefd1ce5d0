#pragma once
#include "acquisition/kivmessung.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class t_elcglobalobject;
class t_kivvorlage;

// "Data channel - sign test": the operator turns the table a little in its positive direction
// and watches how the reading of the channel changes from the moment the test was started;
// what he finds (or what the automatic detection finds) says whether the channel's readings
// have to be inverted. The window only shows and decides; the caller stores the result.
class T_wek_vztestform : public QDialog, public t_kivmessung_view {
    Q_OBJECT
public:
    // `channel` 1 X or 2 Y; `negative` what the channel's sign rule says today.
    T_wek_vztestform(t_kiv_messung& process, const t_elcglobalobject& settings, int channel,
                     bool negative, QWidget* parent = nullptr);
    ~T_wek_vztestform() override;

    // True: the reading falls while the table turns in its positive direction.
    bool Negative() const { return negative_; }
    bool Testing() const { return testing_; }

    // Kept while the program runs, never stored: an operator who trusts it once keeps it on
    // for every test.
    static bool AutomaticDetection();
    static void SetAutomaticDetection(bool on);

    // t_kivmessung_view: the process reports a new reading of the channels.
    void Refresh(int code, int flag) override;
    void Reset() override {}
    bool IsVisible() const override { return isVisible(); }

protected:
    // Escape (and the close box) while a test runs stops the test, as "Stop" does, and keeps
    // the window: the operator is watching the reading and needs to see the result.
    void reject() override;

private:
    void build();
    void controlChanged(QObject* control);
    void showResult();

    t_kiv_messung& process_;
    const t_elcglobalobject& settings_;
    int channel_;
    bool negative_;
    bool testing_ = false;
    // The offset that makes the display start at zero; none until the first reading after
    // "Start" arrived.
    std::optional<double> reference_;
    bool changing_ = false; // a control is being set by the window itself

    QLabel* reading_ = nullptr;
    QLabel* arrow_ = nullptr;
    QGroupBox* setting_ = nullptr;
    QFrame* settingArea_ = nullptr; // silver while the operator cannot change the setting
    QCheckBox* positive_ = nullptr;
    QCheckBox* negativeBox_ = nullptr;
    QCheckBox* automatic_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* close_ = nullptr;
};

// The data channel the sign test of a measurement with `measurementTemplate` is about: X when
// the template logs X, else Y.
int SignTestChannel(const t_kivvorlage& measurementTemplate);

// Shows the sign test of `channel` modally and makes its result the channel's sign rule in
// `settings` (inverted when the reading falls). Returns the rule stored.
int RunSignTest(t_kiv_messung& process, t_elcglobalobject& settings, int channel,
                QWidget* parent = nullptr);
