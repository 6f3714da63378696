// The window on a real X server: the frame shown full screen, Alt+Enter's
// five steps, square pixels with bars on a wide screen, and the three ways a
// user ends the program from the window.
#include "window_program.h"

namespace {

using namespace window_test;

TEST(WindowPresent, FullScreenShowsTheFrameTwiceAndAltEnterCyclesTheModes)
{
    WindowProgram program;
    ASSERT_NO_FATAL_FAILURE(program.start({1280, 960}));
    XClient& x = *program.x;
    // Stretch without smoothing: every frame pixel a 2 x 2 block.
    ASSERT_TRUE(wait_until([&] { return mismatches(screenshot(x), 0, 0, 1280, 960, 2) == 0; },
                           10000))
        << mismatches(screenshot(x), 0, 0, 1280, 960, 2) << " pixels differ";

    program.focus();
    auto alt_enter = [&] { x.type_key("Return", {"Alt_L"}); };

    alt_enter();  // stretch smoothed
    EXPECT_TRUE(wait_until([&] { return blended(screenshot(x)) > 100000; }, 5000));

    alt_enter();  // square pixels: on a 4:3 screen the same as stretch
    EXPECT_TRUE(wait_until([&] { return mismatches(screenshot(x), 0, 0, 1280, 960, 2) == 0; },
                           5000));

    alt_enter();  // square pixels smoothed
    EXPECT_TRUE(wait_until([&] { return blended(screenshot(x)) > 100000; }, 5000));

    alt_enter();  // window, back to the frame size, drawn 1:1
    int left = 0, top = 0, width = 0, height = 0;
    EXPECT_TRUE(wait_until(
        [&] {
            return x.window_geometry(program.window, &left, &top, &width, &height) &&
                   width == 640 && height == 480 &&
                   mismatches(screenshot(x), left, top, 640, 480, 1) == 0;
        },
        5000))
        << width << "x" << height << " at " << left << "," << top;
    EXPECT_EQ(blended(screenshot(x)), 0);

    program.focus();
    alt_enter();  // and stretch again
    EXPECT_TRUE(wait_until([&] { return mismatches(screenshot(x), 0, 0, 1280, 960, 2) == 0; },
                           5000));
    EXPECT_TRUE(program.child.running()) << program.output();
}

TEST(WindowPresent, SquarePixelsOnAWideScreenLeaveBlackBars)
{
    WindowProgram program;
    ASSERT_NO_FATAL_FAILURE(program.start({1920, 1080}, "3"));
    XClient& x = *program.x;
    // 640 x 480 at 2.25: 1440 pixels wide from x 240 to 1679.
    auto frame_between_bars = [&] {
        Shot shot = screenshot(x);
        if (shot.width != 1920 || shot.height != 1080)
            return false;
        for (int y = 0; y < 1080; y += 7) {
            for (int bar_x : {0, 100, 239, 1680, 1800, 1919})
                if (shot.at(bar_x, y) != 0)
                    return false;
        }
        // Nearest sampling: window pixel X shows frame column
        // floor(0.01 + (X - 240 + 0.5) * 639.98 / 1440); only columns and
        // rows well inside a texel are compared.
        for (int y = 0; y < 1080; y += 5) {
            double v = 0.01 + (y + 0.5) * 479.98 / 1080;
            if (v - static_cast<int>(v) < 0.05 || v - static_cast<int>(v) > 0.95)
                continue;
            for (int wx = 240; wx <= 1679; ++wx) {
                double u = 0.01 + (wx - 240 + 0.5) * 639.98 / 1440;
                if (u - static_cast<int>(u) < 0.05 || u - static_cast<int>(u) > 0.95)
                    continue;
                if (shot.at(wx, y) != pattern(static_cast<int>(u), static_cast<int>(v)))
                    return false;
            }
        }
        return shot.at(240, 0) == pattern(0, 0) && shot.at(1679, 1079) == pattern(639, 479);
    };
    EXPECT_TRUE(wait_until(frame_between_bars, 10000));
}

struct Ending {
    const char* name;
    std::function<void(WindowProgram&)> act;
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

class WindowEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(WindowEnding, EndsTheProcessWithCodeZeroPromptly)
{
    WindowProgram program;
    ASSERT_NO_FATAL_FAILURE(program.start({1280, 960}));
    program.focus();
    usleep(200 * 1000);
    long long sent = monotonic_ms();
    GetParam().act(program);
    int code = -1;
    ASSERT_TRUE(program.child.wait_for_exit(10000, &code)) << program.output();
    long long took = monotonic_ms() - sent;
    EXPECT_EQ(code, 0) << program.output();
    // About a second on an idle machine; a busy one needs more room.
    EXPECT_LT(took, 5000);
    std::printf("%s: process ended %lld ms after the event\n", GetParam().name, took);
}

INSTANTIATE_TEST_SUITE_P(
    UserEvents, WindowEnding,
    ::testing::Values(
        Ending{"CloseRequest", [](WindowProgram& p) { p.x->request_close(p.window); }},
        Ending{"AltF4", [](WindowProgram& p) { p.x->type_key("F4", {"Alt_L"}); }},
        Ending{"Break", [](WindowProgram& p) { p.x->type_key("Pause", {"Control_L"}); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
