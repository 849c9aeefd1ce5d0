#pragma once
#include "platform/qt/qtservices.h"
#include "platform/services.h"

#include <iosfwd>

// Message boxes without a screen: the text goes to stderr with its number, and the default
// button answers.
class PrintedMessageBoxes : public platform::MessageBoxPresenter {
public:
    explicit PrintedMessageBoxes(std::ostream& err) : err_(err) {}
    int show(const platform::MessageBoxRequest& request) override;

private:
    std::ostream& err_;
};

// The program's Qt services on a QCoreApplication, with the message boxes printed.
class HeadlessServices : public platform::Services {
public:
    explicit HeadlessServices(std::ostream& err) : boxes_(err) {}
    platform::Clock& clock() override { return qt_.clock(); }
    std::unique_ptr<platform::Timer> createTimer() override { return qt_.createTimer(); }
    void waitDispatching(int ms) override { qt_.waitDispatching(ms); }
    platform::MessageBoxPresenter& messageBoxes() override { return boxes_; }
    platform::Tone& tone() override { return qt_.tone(); }
    std::unique_ptr<platform::SerialPort> createSerialPort() override {
        return qt_.createSerialPort();
    }
    platform::Clipboard& clipboard() override { return qt_.clipboard(); }
    std::unique_ptr<platform::WorkerThread> createWorkerThread() override {
        return qt_.createWorkerThread();
    }
    std::unique_ptr<platform::PeriodicTimer> createPeriodicTimer() override {
        return qt_.createPeriodicTimer();
    }
    void postToWindowThread(std::function<void()> call) override {
        qt_.postToWindowThread(std::move(call));
    }

private:
    platform::qt::QtServices qt_;
    PrintedMessageBoxes boxes_;
};
