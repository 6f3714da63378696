// Frame pacing and timed waits. Both wait in short sleeps and follow the
// statement protocol between them, so a request to end or to pause is served
// within about 10 ms even inside a long wait.
//
// Threads: the program thread only.
#pragma once

#include <cstdint>

// Holds the caller to at most rate passes per second on a steady cadence.
void limit_rate(double rate);

// Waits seconds (bit 0 of passed: given), or for a key-down without limit
// when seconds is 0 or less; any key-down ends it early.
void sleep_wait(int32_t seconds, uint32_t passed);
