#include "platform/qt/termination.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::qt {

namespace {

std::atomic<bool> requestedFlag{false};
int pipeEnds[2] = {-1, -1};
TerminationWatch* active = nullptr;
std::atomic<unsigned> deadlineSeconds{0};

void onSignal(int) {
    if (!requestedFlag.exchange(true))
        if (const unsigned seconds = deadlineSeconds.load(); seconds > 0) ::alarm(seconds);
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(pipeEnds[0], &byte, 1);
}

} // namespace

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent) {
    if (active || ::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeEnds) != 0) return;
    active = this;
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(pipeEnds[1], &byte, 1);
        emit requested();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

TerminationWatch::~TerminationWatch() {
    if (active != this) return;
    std::signal(SIGTERM, SIG_DFL);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
    active = nullptr;
}

TerminationWatch* TerminationWatch::Instance() {
    return active;
}

void TerminationWatch::SetDeadline(unsigned seconds) {
    deadlineSeconds.store(seconds);
    if (seconds > 0) std::signal(SIGALRM, SIG_DFL);
}

bool TerminationRequested() {
    return requestedFlag.load();
}

void ResetTermination() {
    requestedFlag.store(false);
}

} // namespace platform::qt
