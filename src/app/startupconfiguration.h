#pragma once
#include "app/nuvapplication.h"
#include "app/programarguments.h"

#include <memory>

class t_logobject;

// The configuration steps of the program entry that need no window: the store locations,
// "/INIT", and the switches of section "Application" (date and time checks, log file,
// start count).
class t_startupconfiguration {
public:
    t_startupconfiguration();
    ~t_startupconfiguration();

    // `application` receives the start count; the log file is opened when switched on.
    void Apply(const ProgramArguments& commandLine, t_nuvapplication& application);

    t_logobject* log() const { return log_.get(); }

private:
    std::unique_ptr<t_logobject> log_;
};
