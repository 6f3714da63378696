#include "runtime/display/redisplay_timing.h"

int32_t next_redisplay_delay(RedisplayCadence& cadence, int32_t entry_ms, int32_t now_ms,
                             int32_t period_ms)
{
    // Far behind, the missed requests are dropped rather than made up in a
    // burst.
    if (!cadence.started || entry_ms - cadence.due_ms > period_ms) {
        cadence.started = true;
        cadence.due_ms = entry_ms;
    }
    cadence.due_ms += period_ms;
    int32_t delay = cadence.due_ms - now_ms;
    return delay < 1 ? 1 : delay;
}
