// The Windows build under Wine when something is missing or goes wrong: a
// missing picture asks about its drawing line in the error dialog, a critical
// error ends after its box, and without an audio device or a display the
// program ends with its codes before any window.
#include "tests/support/demo_program.h"
#include "tests/support/demo_screens.h"
#include "tests/support/map_watch.h"
#include "tests/support/wine.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int start_timeout_ms = 45000;
constexpr int exit_timeout_ms = 15000;

// The top rows of the frame, which no dialog and no caption covers.
FrameArea read_top_strip(DemoRun& demo)
{
    return read_frame_area(*demo.x, 0, 0, frame_width, 40);
}

TEST(DemoUnderWine, WithoutTheStarEachCopyAsksYesGoesOnAndNoEnds)
{
    const std::string title = "Unhandled Error #258";
    MapWatch dialogs(private_display());
    DemoRun demo(DemoBuild::windows);
    ASSERT_NO_FATAL_FAILURE(demo.start({.trail_picture = false}, DemoAudio::silent));

    // Line 67 draws the star 101 times per phase-1 frame, and each copy asks
    // while the caption screen stays: Yes goes on to the next copy, which
    // asks again. (Each box takes two seconds to go under Wine without a
    // window manager, so only the first few are answered here; the native
    // tests answer all 101.)
    XWindowId dialog = 0;
    for (int shown = 1; shown <= 4; ++shown) {
        if (dialog != 0) {
            ASSERT_NO_FATAL_FAILURE(answer_dialog(*demo.x, dialog, "Return"));
        }
        dialog = dialogs.next_mapped(title, shown == 1 ? start_timeout_ms : 10000);
        ASSERT_NE(dialog, 0u) << "dialog " << shown << " never came";
        ASSERT_TRUE(all_pixels(read_top_strip(demo), 0x000000))
            << "a frame was shown after " << shown - 1 << " answers";
    }

    // No (the N key) ends the program, with no further dialog and no frame.
    ASSERT_NO_FATAL_FAILURE(answer_dialog(*demo.x, dialog, "n"));
    int code = -1;
    ASSERT_TRUE(demo.ended_within(exit_timeout_ms, &code));
    EXPECT_EQ(code, 0) << demo.child.stderr_text();
    EXPECT_EQ(dialogs.next_mapped(title, 0), 0u) << "No asked again";
}

TEST(WindowsProgramUnderWine, CriticalErrorBoxEndsWithZeroAfterOK)
{
    WindowsCopy copy("e2e_spine_error.exe", {});
    ASSERT_FALSE(copy.folder.empty());
    XClient x(private_display());
    ChildProcess program =
        start_windows_program(copy.path("e2e_spine_error.exe"), {"critical"},
                              {{"DISPLAY", private_display()}, {"ALSOFT_DRIVERS", "null"}});
    XWindowId box = x.wait_for_window("Critical Error #301", start_timeout_ms);
    ASSERT_NE(box, 0u) << program.stderr_text();
    // The box and the program's window come up together, and the window,
    // shown last, may take the activation from the box: the user clicks the
    // box, away from its button, before typing, and again while the window
    // has taken it back.
    XWindowId window = x.wait_for_window("Untitled", start_timeout_ms);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(x.wait_until_viewable(window, 10000));
    int code = -1;
    EXPECT_FALSE(program.wait_for_exit(500, &code)) << "the box did not wait for its answer";
    bool ended = false;
    for (int attempt = 1; attempt <= 5 && !ended; ++attempt) {
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_TRUE(x.window_geometry(box, &left, &top, &width, &height)) << "the box went";
        x.click(left + 8, top + 8);
        ASSERT_NO_FATAL_FAILURE(answer_dialog(x, box, "Return"));
        ended = program.wait_for_exit(3000, &code);
        if (!ended)
            std::printf("attempt %d: the box did not take the key; again\n", attempt);
    }
    ASSERT_TRUE(ended) << program.stderr_text();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(program.stderr_text().find("continued"), std::string::npos) << program.stderr_text();
}

// Without an audio device the demo ends with 111, without a display with 1;
// either way before any window of its own was shown.
TEST(DemoUnderWine, WithoutAnAudioDeviceOrADisplayItEndsWithItsCode)
{
    struct Case {
        const char* what;
        std::string display;
        std::vector<std::pair<std::string, std::string>> audio;
        int code;
    } cases[] = {
        // The wave writer with no file to write opens no device.
        {"no audio device", private_display(), {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", ""}}, 111},
        {"no display", missing_display(), {{"ALSOFT_DRIVERS", "null"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapWatch windows(private_display());
        DemoRun demo(DemoBuild::windows);
        ASSERT_NO_FATAL_FAILURE(demo.copy_program({}));
        auto env = c.audio;
        env.push_back({"DISPLAY", c.display});
        demo.child = start_windows_program(demo.program(), {}, env);
        int code = -1;
        ASSERT_TRUE(demo.ended_within(start_timeout_ms, &code)) << "still running";
        EXPECT_EQ(code, c.code) << demo.child.stderr_text();
        EXPECT_EQ(windows.next_mapped("Untitled", 0), 0u) << "a window was shown";
    }
}

}  // namespace
