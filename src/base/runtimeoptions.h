#pragma once

// Switches read once at start-up from section "Application" of the configuration and
// consulted by code far from the start-up.
struct RuntimeOptions {
    bool dateCheck = true; // check typed and stored dates
    bool timeCheck = true; // check typed and stored times
    int startCount = 0;    // program starts before this one
};

RuntimeOptions& Runtime();
