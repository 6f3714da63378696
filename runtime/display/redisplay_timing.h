// The cadence of the presenter's redisplay timer: each request falls due one
// display period after the previous one fell due, not one period after it
// ran, so that a timer that fires late on a busy machine is made up at the
// next one instead of slowing every later frame. A presenter that falls
// behind the script's frames skips them.
//
// Threads: main thread only (the redisplay timer).
#pragma once

#include <cstdint>

struct RedisplayCadence {
    bool started = false;
    int32_t due_ms = 0;  // clock time the running request fell due
};

// Called by the timer callback that began at entry_ms, at now_ms: the delay
// in milliseconds (at least 1) after which the next request is due. The
// first request, and one more than a period late, start the cadence afresh
// at entry_ms.
int32_t next_redisplay_delay(RedisplayCadence& cadence, int32_t entry_ms, int32_t now_ms,
                             int32_t period_ms);
