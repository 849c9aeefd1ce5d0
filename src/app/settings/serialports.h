#pragma once
#include <string>
#include <vector>

// A serial port the operator can choose: its COM number and how the list shows it.
struct SerialPortChoice {
    int comNumber = 0;
    std::string caption; // "COM 3  (/dev/ttyUSB2)"
};

// The COM numbers whose device exists on this machine (a ttyS only with a port behind it),
// in order; `keep` is listed even when its device is gone, so that a configured port is never
// dropped silently.
std::vector<SerialPortChoice> AvailableSerialPorts(int keep);

// Whether the device at `path` is a serial port that is there: the node exists, and a ttyS
// node has a port behind it.
bool SerialDevicePresent(const std::string& path);
