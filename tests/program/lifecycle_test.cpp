// Start-up facts: the program folder, rounding, the timer-tick count.
#include "runtime/program/lifecycle.h"
#include "runtime/core/low_memory.h"
#include "runtime/core/round_to_int.h"
#include "runtime/platform/headless/headless.h"
#include "runtime/platform/program_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The folder is what comes before the last '/' or '\\', or the drive prefix through ':' as in
// "C:demo.exe". A path with no separator comes back whole ("demo"), and a single separator at the
// start leaves an empty folder ("/demo").
TEST(ProgramFolder, CutsAtTheLastSeparator)
{
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/home/user/demo/bin/demo", "/home/user/demo/bin"},
        {"C:\\games\\demo.exe", "C:\\games"},
        {"C:demo.exe", "C:"},
        {"mixed/a\\b.exe", "mixed/a"},
        {"/demo", ""},
        {"demo", "demo"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(program_folder(c.path), c.folder) << c.path;
}

// Ties go to the even neighbour, so 2.5 gives 2 and -1.5 gives -2. Anything that does not fit in
// int32_t, NaN included, gives INT32_MIN.
TEST(RoundToInt, HalvesToEvenAndOutOfRangeToMinimum)
{
    struct Case {
        double value;
        int32_t result;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-0.5, 0},
        {-1.5, -2},
        {3.14f, 3},
        {2147483647.0, 2147483647},
        {2147483647.5, INT32_MIN},
        {-2147483648.0, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {1e300, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(round_to_int(c.value), c.result) << c.value;
}

TEST(TimerTicks, CountsEighteenPointTwoPerSecondSinceMidnight)
{
    core.reset();
    core.clock_base_ms = 1000;
    core.day_base_ms = 3600 * 1000;  // one o'clock
    // The clock reads 11,000 ms, which is 10,000 past clock_base_ms, and day_base_ms adds the
    // 3,600,000 ms since midnight. The count lands in the three bytes from 0x46C, low byte first.
    refresh_timer_ticks(1000 + 10000);
    // (3,600,000 + 10,000) x 0.0182 = 65,702 ticks = 0x01009A... in three bytes
    uint32_t ticks = static_cast<uint32_t>(3610000.0 * 0.0182);
    EXPECT_EQ(low_memory.bytes[0x46C], ticks & 0xFF);
    EXPECT_EQ(low_memory.bytes[0x46D], (ticks >> 8) & 0xFF);
    EXPECT_EQ(low_memory.bytes[0x46E], (ticks >> 16) & 0xFF);

    // Past midnight the count starts again.
    refresh_timer_ticks(1000 + 86400000 - 3600000 + 500);
    // The clock is now 82,800,500 ms past its base, which with the first hour makes 86,400,500 ms,
    // 500 ms into the next day: 500 x 0.0182 = 9.1, so 9 ticks.
    EXPECT_EQ(low_memory.bytes[0x46C], static_cast<uint8_t>(static_cast<uint32_t>(500 * 0.0182)));
}

}  // namespace
