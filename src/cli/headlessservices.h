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

// The parts the headless services are made of; a base of their own, so that they exist
// before the services that refer to them.
struct HeadlessParts {
    explicit HeadlessParts(std::ostream& err) : boxes(err) {}
    platform::qt::QtServices qt;
    PrintedMessageBoxes boxes;
};

// The program's Qt services on a QCoreApplication, with the message boxes printed.
class HeadlessServices : private HeadlessParts, public platform::ServicesWithMessageBoxes {
public:
    explicit HeadlessServices(std::ostream& err)
        : HeadlessParts(err), ServicesWithMessageBoxes(qt, boxes) {}
};
