#pragma once
#include <string>

// The stores every front end of the program works with, in its folder: the INI file, the
// history file and the names of the serial ports ("COM3=/dev/ttyACM0" in [Hardware\Ports],
// for adapters that do not appear as ttyUSB or ttyS, and for the simulator's terminals).
void ConfigureProgramStores(const std::string& applicationName);

// The switches of [Application] that change how files are read: DateCheck and TimeCheck.
void ReadFileChecks();
