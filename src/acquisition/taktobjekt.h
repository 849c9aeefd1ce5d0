#pragma once
#include "platform/timer.h"

#include <functional>
#include <memory>

// The measurement clock of a sensor: a window-thread timer that calls the sensor's tick
// handler. Created stopped, with an interval of one second.
class t_taktobjekt {
public:
    t_taktobjekt();
    ~t_taktobjekt();

    void SetRunning(bool value);
    bool Running() const { return running_; }
    // Ignored unless above 0; a running clock continues with the new interval.
    void SetInterval(int ms);
    int Interval() const { return interval_; }
    void SetTickHandler(std::function<void()> handler);

private:
    std::unique_ptr<platform::Timer> timer_;
    bool running_ = false;
    int interval_ = 1000;
};
