// frame_counter on a private X server, against pictures the test paints on
// the root window itself: each change of the screen is one picture, a
// picture painted again unchanged is none.
#include "tests/support/process.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <string>

namespace {

struct Paint {
    int left, top, width, height;
    uint32_t rgb;
    bool changes_the_screen;
};

// The figure after name in the counter's report line; -1 when absent.
double figure(const std::string& report, const std::string& name)
{
    std::istringstream words(report);
    std::string word;
    while (words >> word)
        if (word == name && words >> word)
            return std::stod(word);
    return -1;
}

TEST(FrameCounter, CountsEachChangeOfTheScreenOnceAndRepaintsNotAtAll)
{
    std::string display = private_display({320, 240});
    XClient x(display);
    ASSERT_NE(x.display, nullptr);
    x.fill_root(0, 0, 320, 240, 0x000000);

    ChildProcess counter = ChildProcess::start(built_program("frame_counter"),
                                               {"--display", display, "--seconds", "0"}, {});
    long long deadline = monotonic_ms() + 10000;
    while (counter.stderr_text().find("watching") == std::string::npos &&
           monotonic_ms() < deadline)
        usleep(20 * 1000);
    ASSERT_NE(counter.stderr_text().find("watching"), std::string::npos) << counter.stderr_text();

    const Paint paints[] = {
        {0, 0, 320, 240, 0xFF0000, true},    // the whole screen
        {0, 0, 320, 240, 0xFF0000, false},   // the same again
        {250, 9, 1, 1, 0x00FF00, true},      // one pixel
        {250, 9, 1, 1, 0x00FF00, false},
        {0, 0, 160, 240, 0xFF0000, false},   // half of it, as it already is
        {0, 0, 320, 240, 0x0000FF, true},
        {0, 0, 320, 240, 0xFF0000, true},    // an earlier picture, new after the last
        {300, 200, 20, 40, 0xFF0001, true},  // one bit of one colour
    };
    int changes = 0;
    for (const Paint& paint : paints) {
        x.fill_root(paint.left, paint.top, paint.width, paint.height, paint.rgb);
        changes += paint.changes_the_screen ? 1 : 0;
        // Well apart, so that no two paints are seen as one update.
        usleep(250 * 1000);
    }
    kill(counter.pid, SIGINT);
    int code = -1;
    ASSERT_TRUE(counter.wait_for_exit(10000, &code)) << counter.stderr_text();
    ASSERT_EQ(code, 0) << counter.stderr_text();

    std::string report = counter.stderr_text();
    EXPECT_EQ(figure(report, "pictures"), changes) << report;
    // The repaints were seen and left out, not missed.
    EXPECT_GT(figure(report, "updates"), changes) << report;
    // Changes come every 250 to 750 ms of painting.
    EXPECT_GE(figure(report, "median_gap_ms"), 200) << report;
    EXPECT_LT(figure(report, "median_gap_ms"), 5000) << report;
}

}  // namespace
