// A progress bar on standard error for recordings that take more than a
// second of real time; shorter runs, and runs whose standard error is not a
// terminal (a log file), print nothing. Single-threaded.
#pragma once

#include <chrono>

struct ProgressBar {
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point last_drawn;
    bool terminal = false;  // standard error is a terminal
    bool shown = false;
};

void progress_start(ProgressBar& bar);

// Redraws the bar for fraction (0 to 1) done, at most ten times a second.
void progress_update(ProgressBar& bar, double fraction);

// Ends the bar's line, when one was drawn.
void progress_finish(ProgressBar& bar);
