// limit_rate and sleep_wait on the headless test clock, which only moves when
// the runtime sleeps or the test advances it.
#include "runtime/core/errors.h"
#include "runtime/core/waits.h"
#include "runtime/platform/headless/headless.h"

#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

namespace {

class WaitsTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        headless.now_ms = 1000;
    }
};

TEST_F(WaitsTest, FirstCallReturnsAtOnceAndStartsTheCadence)
{
    limit_rate(60);
    EXPECT_EQ(headless.now_ms.load(), 1000);
    EXPECT_EQ(core.limit_last_ms, 1000.0);
}

TEST_F(WaitsTest, TenMillisecondBodyAdvancesTheCadenceByExactlyOnePeriod)
{
    ASSERT_EQ(1000.0 / 60, 16.666666666666668);
    limit_rate(60);
    double expected = core.limit_last_ms;
    for (int pass = 1; pass <= 60; ++pass) {
        headless.now_ms += 10;  // the loop body
        limit_rate(60);
        expected += 16.666666666666668;  // added, never recomputed from now
        ASSERT_EQ(core.limit_last_ms, expected) << pass;
        // The call returns once the cadence is due, never before.
        ASSERT_GE(headless.now_ms.load(), static_cast<int32_t>(core.limit_last_ms)) << pass;
    }
    // 60 passes take one second of test clock, give or take the last wait.
    EXPECT_NEAR(headless.now_ms.load(), 2000, 17);
}

TEST_F(WaitsTest, LatePassesCatchUpOrRestart)
{
    limit_rate(60);
    double start = core.limit_last_ms;
    headless.now_ms += 40;  // late by 23 ms: the cadence continues
    limit_rate(60);
    EXPECT_EQ(core.limit_last_ms, start + 1000.0 / 60);
    int32_t before = headless.now_ms.load();
    limit_rate(60);  // still behind: no wait at all
    EXPECT_EQ(headless.now_ms.load(), before);
    EXPECT_EQ(core.limit_last_ms, start + 2 * (1000.0 / 60));

    headless.now_ms += 60;  // more than period + 32 late: restart from now
    limit_rate(60);
    EXPECT_EQ(core.limit_last_ms, static_cast<double>(headless.now_ms.load()));
}

TEST_F(WaitsTest, ClockGoingBackwardsRestartsTheCadence)
{
    limit_rate(60);
    headless.now_ms = 500;
    limit_rate(60);
    EXPECT_EQ(core.limit_last_ms, 500.0);
    EXPECT_EQ(headless.now_ms.load(), 500);
}

TEST_F(WaitsTest, RatesOutOfRangeRaiseFive)
{
    struct Case {
        double rate;
        ErrorCode error;
    } cases[] = {{0, 5}, {-5, 5}, {1.0 / 60, 0}, {1.0 / 60.001, 5}};
    for (const Case& c : cases) {
        core.reset();
        limit_rate(c.rate);
        EXPECT_EQ(core.pending_error.load(), c.error) << c.rate;
    }
}

TEST_F(WaitsTest, PendingErrorSkipsBothWaits)
{
    core.pending_error = 5;
    limit_rate(60);
    limit_rate(60);
    sleep_wait(2, 1);
    EXPECT_EQ(headless.now_ms.load(), 1000);
}

TEST_F(WaitsTest, SleepWaitLastsItsSecondsInNineMillisecondSteps)
{
    int sleeps = 0;
    headless.on_sleep = [&](int32_t) { ++sleeps; };
    sleep_wait(2, 1);
    EXPECT_EQ(headless.now_ms.load(), 3000);
    EXPECT_EQ(sleeps, 223);  // 222 steps of 9 ms, then the last 2 ms in one piece
}

TEST_F(WaitsTest, KeyDownEndsSleepWaitButEarlierKeysDoNot)
{
    core.key_wake = 1;  // a key pressed before the call
    headless.on_sleep = [](int32_t now) {
        if (now >= 1500)
            core.key_wake = 1;
    };
    sleep_wait(2, 1);
    EXPECT_GE(headless.now_ms.load(), 1500);
    EXPECT_LT(headless.now_ms.load(), 1510);
}

TEST_F(WaitsTest, SleepWaitZeroWaitsForAKeyWithoutLimit)
{
    headless.on_sleep = [](int32_t now) {
        if (now >= 100000)
            core.key_wake = 1;
    };
    sleep_wait(0, 1);
    EXPECT_GE(headless.now_ms.load(), 100000);
    EXPECT_LT(headless.now_ms.load(), 100010);
}

TEST_F(WaitsTest, SleepWaitReturnsWhenTheClockGoesBackwards)
{
    headless.on_sleep = [](int32_t now) {
        if (now >= 1090)
            headless.now_ms = 10;
    };
    sleep_wait(2, 1);
    EXPECT_EQ(headless.now_ms.load(), 10);
}

}  // namespace
