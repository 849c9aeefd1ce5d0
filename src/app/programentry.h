#pragma once

// The program: command line, program folder, single instance, configuration, main window,
// event loop and the orderly end. Returns the process exit code.
int RunProgram(int argc, char** argv);
