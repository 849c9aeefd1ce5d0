#include "acquisition/taktobjekt.h"

#include "platform/services.h"

t_taktobjekt::t_taktobjekt() : timer_(platform::services().createTimer()) {}

t_taktobjekt::~t_taktobjekt() {
    timer_->stop();
}

void t_taktobjekt::SetRunning(bool value) {
    running_ = value;
    if (value)
        timer_->start(interval_);
    else
        timer_->stop();
}

void t_taktobjekt::SetInterval(int ms) {
    if (ms <= 0) return;
    interval_ = ms;
    if (running_) timer_->start(interval_);
}

void t_taktobjekt::SetTickHandler(std::function<void()> handler) {
    timer_->setHandler(std::move(handler));
}
