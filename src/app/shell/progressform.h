#pragma once
#include "base/progress.h"

#include <QDialog>

class QLabel;
class QProgressBar;

// The small window with a text and a bar that long computations move through the global
// progress hook. It never takes the focus and has no close box: the computation ends it.
class t_progressform : public QDialog {
    Q_OBJECT
public:
    explicit t_progressform(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString text() const;
    int barValue() const;
    const t_progressbar& bar() const { return bar_; }

    // The main window's progress callback; the result is always 0.
    int Callback(int code, std::uint32_t& range, double f, double s);

private:
    t_progressbar bar_;
    QLabel* label_;
    QProgressBar* progress_;
};
