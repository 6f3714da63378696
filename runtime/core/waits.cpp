/*
 * Paces the program thread: limit_rate keeps successive calls at least 1000/rate ms apart on a
 * running cadence held in core.limit_last_ms, and sleep_wait sleeps for a number of seconds until
 * a key wake or shutdown. Waits longer than 9 ms are cut into 9 ms sleeps with check_statement
 * between them.
 */
#include "runtime/core/waits.h"

#include "runtime/core/errors.h"
#include "runtime/platform/platform.h"

namespace {

// The whole milliseconds still to sleep, never 0 so the wait advances.
int32_t whole_ms_at_least_one(double ms)
{
    int32_t whole = static_cast<int32_t>(ms);
    return whole == 0 ? 1 : whole;
}

}  // namespace

void limit_rate(double rate)
{
    if (error_pending())
        return;
    if (rate <= 0) {
        raise_error(5);
        return;
    }
    // For example, rate 30 gives a period of 33.3 ms; a rate below about 0.0167 gives more than
    // 60000 ms and is refused.
    double period = 1000 / rate;
    if (period > 60000) {
        raise_error(5);
        return;
    }
    for (;;) {
        double now = clock_ms();
        // The first call, or a clock that went backwards, starts the cadence at now without
        // waiting.
        if (core.limit_last_ms == 0 || core.limit_last_ms > now) {
            core.limit_last_ms = now;
            return;
        }
        double elapsed = now - core.limit_last_ms;
        if (elapsed < period) {
            int32_t wait = whole_ms_at_least_one(period - elapsed);
            if (wait <= 9) {
                sleep_ms(wait);
            } else {
                sleep_ms(9);
                check_statement(0);
            }
            continue;
        }
        // When the call is late by at most 32 ms, the cadence advances by exactly one period. For
        // example, with period 33.3, last 1000 and now 1040, the elapsed 40 fits and last becomes
        // 1033.3.
        if (elapsed <= period + 32)
            core.limit_last_ms += period;  // the cadence continues
        else
            core.limit_last_ms = now;  // a long stall restarts it
        return;
    }
}

void sleep_wait(int32_t seconds, uint32_t)
{
    if (error_pending())
        return;
    // Clears the flag so that only a key arriving during this wait ends it.
    core.key_wake = 0;
    int32_t start = clock_ms();
    double duration = 1000.0 * seconds;
    for (;;) {
        check_statement(0);
        if (core.key_wake.load() != 0 || core.shutting_down.load() != 0)
            return;
        // With zero or negative seconds, only a key or shutdown ends the wait.
        if (duration <= 0) {
            sleep_ms(9);
            continue;
        }
        int32_t now = clock_ms();
        // A start later than now means the clock wrapped or went backwards, which ends the wait.
        if (start > now || now - start >= duration)
            return;
        int32_t left = whole_ms_at_least_one(duration - (now - start));
        // The final slice of under 10 ms ends the wait without another check.
        if (left <= 9) {
            sleep_ms(left);
            return;
        }
        sleep_ms(9);
    }
}
