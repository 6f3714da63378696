// The end prompt on a real X server: drawn on the bottom text row over the
// last frame, deaf to keys typed before it, answered by the next key or by
// closing the window.
#include "tests/support/process.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

bool wait_for_text(ChildProcess& program, const std::string& text, int timeout_ms)
{
    long long deadline = monotonic_ms() + timeout_ms;
    while (monotonic_ms() < deadline) {
        if (program.stderr_text().find(text) != std::string::npos)
            return true;
        usleep(10 * 1000);
    }
    return false;
}

class EndPrompt : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = ChildProcess::start(built_program("e2e_text_prompt"), {},
                                      {{"DISPLAY", private_display()}, {"ALSOFT_DRIVERS", "null"}});
        ASSERT_TRUE(wait_for_text(program, "shown", 15000)) << program.stderr_text();
        window = x.wait_for_window("Untitled", 5000);
        ASSERT_NE(window, 0u);
        x.focus(window);
    }

    XClient x{private_display()};
    ChildProcess program;
    XWindowId window = 0;
};

TEST_F(EndPrompt, ShowsOnTheBottomRowAndIgnoresEarlierKeys)
{
    x.type_key("a");
    x.type_key("b");
    ASSERT_TRUE(wait_for_text(program, "prompting", 5000));
    // The housekeeping thread presents within about 32 ms on an idle
    // machine; a busy one is given until the prompt shows whole (a screen
    // read may meet a presentation half done).
    int width = 0, height = 0;
    std::vector<uint32_t> screen;
    int white_in_prompt = 0, other_in_prompt = 0;
    auto shown = [&] {
        return white_in_prompt > 1000 && other_in_prompt == 0 &&
               screen[static_cast<size_t>(927) * width + 1279] == 0x0000C0u;
    };
    for (long long until = monotonic_ms() + 10000; (screen.empty() || !shown()) &&
                                                   monotonic_ms() < until;
         usleep(20 * 1000)) {
        screen = x.screenshot(&width, &height);
        ASSERT_EQ(width, 1280);
        ASSERT_EQ(height, 960);
        // Frame rows 464-479 are screen rows 928-959 at twice the size.
        white_in_prompt = other_in_prompt = 0;
        for (int y = 928; y < 960; ++y) {
            for (int x_pos = 0; x_pos < 1280; ++x_pos) {
                uint32_t pixel = screen[static_cast<size_t>(y) * width + x_pos];
                if (pixel == 0xFFFFFF && x_pos < 400)
                    ++white_in_prompt;
                else if (pixel != 0x000000)
                    ++other_in_prompt;
            }
        }
    }
    EXPECT_GT(white_in_prompt, 1000);
    EXPECT_EQ(other_in_prompt, 0) << "only white on black in the prompt row";
    EXPECT_EQ(screen[static_cast<size_t>(927) * width + 1279], 0x0000C0u) << "the frame above stays";

    EXPECT_TRUE(program.running()) << "keys typed before the prompt must not answer it";
    usleep(300 * 1000);
    EXPECT_TRUE(program.running());
    x.type_key("space");
    int code = -1;
    // Tells an end from a hang, with room for a busy machine.
    ASSERT_TRUE(program.wait_for_exit(10000, &code));
    EXPECT_EQ(code, 0) << program.stderr_text();
}

TEST_F(EndPrompt, ClosingTheWindowEndsWithoutAKey)
{
    ASSERT_TRUE(wait_for_text(program, "prompting", 5000));
    usleep(200 * 1000);
    x.request_close(window);
    int code = -1;
    ASSERT_TRUE(program.wait_for_exit(10000, &code));
    EXPECT_EQ(code, 0) << program.stderr_text();
}

}  // namespace
