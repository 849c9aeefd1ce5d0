#pragma once
#include "platform/workerthread.h"

#include <functional>
#include <memory>

class t_messsensor;

// A worker that polls for a sensor: each round hands one call of its handler to the window
// thread and waits until it has run, so the handler never touches sensor data off the window
// thread.
class t_mythread {
public:
    using Handler = std::function<void(t_messsensor* sensor, t_mythread& worker)>;

    // Pause between two rounds. Polling without any pause would keep the window thread busy
    // with nothing but polls for the hours a measurement runs.
    static constexpr int kRoundPauseMs = 2;

    ~t_mythread();
    bool TerminationRequested() const;

    // Creates the worker in `reference` when it is empty, sets the handler and the priority
    // (0 idle … 6 time-critical; other values keep the normal one) and lets it run.
    static bool StartWorker(std::unique_ptr<t_mythread>& reference, t_messsensor* sensor,
                            int priority, Handler handler);
    // Ends the worker and empties the reference; safe from inside the worker's own call.
    static void StopWorker(std::unique_ptr<t_mythread>& reference);

private:
    t_mythread() = default;
    void round(platform::WorkerThread& worker);

    std::unique_ptr<platform::WorkerThread> thread_;
    t_messsensor* sensor_ = nullptr;
    Handler handler_;
};
