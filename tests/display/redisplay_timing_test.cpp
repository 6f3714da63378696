// The redisplay timer's cadence: late timers are made up at the next
// request, so the presenter is asked at its full rate on a busy machine.
#include "runtime/display/redisplay_timing.h"

#include <gtest/gtest.h>

namespace {

TEST(RedisplayCadence, EachRequestFallsDueOnePeriodAfterThePreviousFellDue)
{
    struct Call {
        int32_t entry_ms, now_ms, delay_ms;
    } calls[] = {
        {100, 104, 12},  // the first: 16 ms after it began, less the 4 ms it took
        {116, 120, 12},  // on time
        {135, 139, 9},   // 3 ms late: the next comes 3 ms sooner
        {148, 152, 12},  // back on the cadence of 100 + 16 n
        {200, 204, 12},  // more than a period late: afresh from 200
        {216, 240, 1},   // its own work overran the next due time
        {241, 245, 3},   // still due at 248, on the cadence of 200 + 16 n
    };
    RedisplayCadence cadence;
    for (const Call& call : calls) {
        SCOPED_TRACE(::testing::Message() << "entry " << call.entry_ms << " now " << call.now_ms);
        EXPECT_EQ(next_redisplay_delay(cadence, call.entry_ms, call.now_ms, 16), call.delay_ms);
    }
}

}  // namespace
