#include "base/shellcommand.h"

namespace {
ShellCommandReceiver* shellReceiver = nullptr;
}

void RegisterShellReceiver(ShellCommandReceiver* receiver) {
    shellReceiver = receiver;
}

int SendShellCommand(const void* sender, int command, int argument, std::string* text) {
    return shellReceiver ? shellReceiver->ShellCommand(sender, command, argument, text) : -1;
}
