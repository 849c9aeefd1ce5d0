#include "app/shell/progressform.h"

#include "platform/services.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

t_progressform::t_progressform(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("t_progressform"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(320, 68);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("ProgressText"));
    label_->setGeometry(14, 14, 292, 20);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    progress_->setGeometry(10, 36, 300, 20);
    progress_->setRange(t_progressbar::kMinimum, t_progressbar::kMaximum);
    progress_->setTextVisible(false);
    progress_->setValue(bar_.position());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void t_progressform::SetText(const QString& text) {
    label_->setText(text);
}

QString t_progressform::text() const {
    return label_->text();
}

int t_progressform::barValue() const {
    return progress_->value();
}

int t_progressform::Callback(int code, std::uint32_t& range, double f, double s) {
    const bool moved = bar_.Report(code, range, f, s, platform::nowMs());
    progress_->setValue(bar_.position());
    // The computation holds the window thread: without painting now the bar would only move
    // when it is over. The throttle keeps this to about five paintings a second.
    if (moved && progress_->isVisible()) progress_->repaint();
    return 0;
}
