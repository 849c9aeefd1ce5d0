#pragma once

// Exit codes of the command line.
enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 2,
    kExitInputRefused = 3,  // an input file unreadable or refused (text 7990)
    kExitOutputFailed = 4,  // an output file could not be written (text 7991)
    kExitCancelled = 5,     // a measurement cancelled
    kExitNoDataChannel = 6, // no usable data channel after the sensor initialisation (text 150)
    // The table's count of moves and the template's disagreed (messages 8021, 8022): the
    // readings are very likely one step off, and the file or journal carries the mark.
    kExitCountMismatch = 7,
    kExitFolderNotWritable = 8, // the program folder cannot be written (text 7290)
};
