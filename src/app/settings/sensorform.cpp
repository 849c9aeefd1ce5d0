#include "app/settings/sensorform.h"

#include "acquisition/elcomat.h"
#include "app/settings/serialports.h"
#include "base/messagetext.h"
#include "platform/qt/textcodec.h"
#include "platform/services.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using platform::qt::toQString;

namespace {

constexpr int kNoneFound = 1;
constexpr int kPortMissing = 2; // the port's error when its device does not exist
const QString kNoPort = QStringLiteral("-----");

QString portText(int com) {
    return QStringLiteral("COM %1 ").arg(com);
}

} // namespace

T_wek_sensorform::T_wek_sensorform(t_elcomat& sensor, const std::string& sensorName,
                                   std::vector<int> ports, QWidget* parent)
    : QDialog(parent), sensor_(sensor), sensorName_(sensorName), ports_(std::move(ports)) {
    setObjectName(QStringLiteral("T_wek_sensorform"));
    setWindowTitle(QStringLiteral("Measuring sensor search"));
    setMinimumWidth(60 * fontMetrics().averageCharWidth());
    if (ports_.empty())
        for (const SerialPortChoice& p : AvailableSerialPorts(0))
            ports_.push_back(p.comNumber);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* type = new QLabel(toQString(sensorName_), this);
    checking_ = new QLabel(kNoPort, this);
    checking_->setObjectName(QStringLiteral("CheckingPort"));
    foundLabel_ = new QLabel(kNoPort, this);
    foundLabel_->setObjectName(QStringLiteral("FoundPort"));
    form->addRow(QStringLiteral("Search measuring sensor type:"), type);
    form->addRow(QStringLiteral("Checking port:"), checking_);
    form->addRow(QStringLiteral("Measuring sensor found at:"), foundLabel_);
    layout->addLayout(form);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, std::max<int>(1, static_cast<int>(ports_.size())));
    progress_->setValue(0);
    layout->addWidget(progress_);
    layout->addWidget(new QLabel(QStringLiteral("Search results:"), this));
    results_ = new QTableWidget(0, 2, this);
    results_->setObjectName(QStringLiteral("Results"));
    results_->setHorizontalHeaderLabels({toQString(LoadText(136, 1)), toQString(LoadText(136, 2))});
    results_->horizontalHeader()->setStretchLastSection(true);
    results_->verticalHeader()->hide();
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->setMinimumHeight(6 * results_->verticalHeader()->defaultSectionSize());
    layout->addWidget(results_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto button = [&](const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(caption));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    start_ = button("Start");
    stop_ = button("Stop");
    accept_ = button("Accept");
    cancel_ = button("Cancel");
    layout->addLayout(buttons);
    connect(start_, &QPushButton::clicked, this, &T_wek_sensorform::Start);
    connect(stop_, &QPushButton::clicked, this, &T_wek_sensorform::Stop);
    connect(accept_, &QPushButton::clicked, this, [this] {
        if (state_ == Idle && found_ > 0) done(found_ * 256 + 1);
    });
    connect(cancel_, &QPushButton::clicked, this, &T_wek_sensorform::reject);
    setState(Idle);
}

void T_wek_sensorform::setState(int state) {
    state_ = state;
    start_->setEnabled(state_ == Idle);
    stop_->setEnabled(state_ == Searching);
    accept_->setEnabled(state_ == Idle && found_ > 0);
    // Enter does the next step: take the port found, else start (or stop) the search.
    QPushButton* next = accept_->isEnabled() ? accept_ : start_->isEnabled() ? start_ : stop_;
    next->setDefault(true);
}

void T_wek_sensorform::Stop() {
    if (state_ == Searching) setState(StopRequested);
}

void T_wek_sensorform::reject() {
    // A search in progress ends first: the sensor must not be left in the middle of a port.
    if (state_ == Idle) {
        done(kNoneFound);
    } else {
        setState(CloseRequested);
    }
}

bool T_wek_sensorform::waitForReadings() {
    const std::uint32_t start = platform::nowMs();
    while (state_ == Searching) {
        if (sensor_.GetState(t_messsensor::StateCode::HasReadings)) return true;
        if (platform::elapsedMs(start, platform::nowMs()) >= static_cast<std::uint32_t>(kAttemptMs))
            return false;
        platform::waitDispatching(10);
    }
    return false;
}

void T_wek_sensorform::Start() {
    if (state_ != Idle) return;
    found_ = 0;
    foundLabel_->setText(kNoPort);
    results_->setRowCount(0);
    setState(Searching);
    std::vector<int> missing; // rows of ports whose device is not there
    const int total = static_cast<int>(ports_.size());
    for (int i = 0; i < total && state_ == Searching; ++i) {
        const int com = ports_[static_cast<size_t>(i)];
        checking_->setText(portText(com));
        progress_->setValue(i + 1);
        results_->setRowCount(i + 1);
        results_->setItem(i, 0, new QTableWidgetItem(QStringLiteral("COM %1").arg(com)));
        results_->scrollToBottom();
        QString status;
        if (sensor_.Open(com, 0) == 0) {
            // A sensor that was told to stop sending answers after its transfer is toggled.
            bool answered = waitForReadings();
            if (!answered && state_ == Searching) {
                sensor_.ToggleTransfer();
                answered = waitForReadings();
            }
            if (answered) {
                found_ = com;
                foundLabel_->setText(portText(com));
                status = QStringLiteral("ok");
            } else {
                status = toQString(FormatTextItem(136, 3, sensorName_));
            }
        } else {
            status = toQString(sensor_.Port().ErrorDescription());
            if (sensor_.Port().lastError == kPortMissing) missing.push_back(i);
        }
        results_->setItem(i, 1, new QTableWidgetItem(status));
    }
    for (auto row = missing.rbegin(); row != missing.rend(); ++row)
        results_->removeRow(*row);
    checking_->setText(kNoPort);
    if (state_ == CloseRequested) {
        setState(Idle);
        done(kNoneFound);
        return;
    }
    setState(Idle);
}
