#pragma once
#include <QObject>

class QSocketNotifier;

namespace platform::qt {

// SIGTERM (shutdown, logout, `systemctl stop`, `timeout`) asks the program to end. The signal
// handler only notes the request and writes a byte to a socket pair; the window thread learns
// of it through `requested`. The request is remembered from the moment the watch exists, so
// that one arriving while the program still starts (a start-up box open) is not lost.
class TerminationWatch : public QObject {
    Q_OBJECT
public:
    // One watch per process: a second one stays inert. It takes over SIGTERM until destroyed.
    explicit TerminationWatch(QObject* parent = nullptr);
    ~TerminationWatch() override;
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

    // The active watch, nullptr when none is installed.
    static TerminationWatch* Instance();
    // The last resort of the program: `seconds` after the request the process ends by the
    // default action of SIGALRM, whatever still holds it (every file the program writes is
    // replaced whole or synced, so nothing is left half-written). 0: none.
    static void SetDeadline(unsigned seconds);

signals:
    void requested();

private:
    QSocketNotifier* notifier_ = nullptr;
};

// SIGTERM has arrived: message boxes answer at once with their cancel button instead of
// waiting for a person, and the program ends as soon as its open dialogs have returned.
bool TerminationRequested();
// Forgets a request (tests that run several programs in one process).
void ResetTermination();

} // namespace platform::qt
