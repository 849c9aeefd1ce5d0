#pragma once
#include "base/shellcommand.h"

#include <iosfwd>
#include <memory>
#include <string>

class t_kiv_messung;
class t_kivmessung_view;
class MeasurementSession;

// Runs one measurement without windows on the event loop, standing in for the status window:
// with keys from standard input, or (automatic) driven by the flow control alone and finished
// after the last step. Prints a line for every reading taken.
class HeadlessMeasurement : public ShellCommandReceiver {
public:
    // The automatic run stopped before the last step (a reading could not be secured); the
    // readings stay in the journal for --resume.
    static constexpr int kStopped = -1;
    // The keys ended before the measurement did (no decision of the operator's).
    static constexpr int kInputEnded = -2;
    // SIGTERM, SIGINT or SIGHUP (a shutdown, `kill`, Ctrl+C, the terminal closed): the
    // measurement stops as an automatic run does, its readings kept for --resume.
    static constexpr int kTerminated = -3;

    HeadlessMeasurement(t_kiv_messung& process, MeasurementSession& session, bool automatic,
                        std::ostream& out, std::ostream& err);
    ~HeadlessMeasurement() override;

    t_kivmessung_view& view();
    // The flow control's trace lines to stderr.
    void SetTrace(bool on);
    // Returns the code of the end of the measurement: 0 finished, kStopped, kInputEnded,
    // kTerminated, else cancelled. A termination signal that arrives while the object exists
    // ends the run (signals before it end the process as usual: no journal exists yet).
    int run();
    int ShellCommand(const void* sender, int command, int argument, std::string* text) override;

private:
    class Runner;
    std::unique_ptr<Runner> runner_;
};
