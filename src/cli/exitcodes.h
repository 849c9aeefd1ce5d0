#pragma once

// Exit codes of the command line.
enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 2,
    kExitInputRefused = 3,      // an input file unreadable or refused (text 7990)
    kExitOutputFailed = 4,      // an output file could not be written (text 7991)
    kExitCancelled = 5,         // a measurement cancelled
    kExitNoDataChannel = 6,     // no usable data channel after the sensor initialisation (text 150)
    kExitFolderNotWritable = 7, // the program folder cannot be written (text 7290)
};
