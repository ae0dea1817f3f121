// The run's time limit: past it the program says so and ends with its own exit code, from
// wherever it is.
#pragma once

struct TimeLimit {
    unsigned long seconds;
    const char* what;  // what did not finish: "the session", "the import", "the export"
    bool windowMode;  // the window's desktop is closed on the way out
};

// Counts from now, on a thread of its own that runs before this returns.
void startTimeLimit(const TimeLimit& limit);
