// The demo with media missing, on a real X server: a missing picture asks
// about its drawing line in the error dialog each time it is drawn, and
// goes on without it or ends as answered; missing music leaves it silent.
#include "tests/support/demo_program.h"
#include "tests/support/demo_screens.h"
#include "tests/support/map_watch.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr int start_timeout_ms = 30000;
// "About a second" on an idle machine; the bound only tells an end from a
// hang, which a slow machine still meets.
constexpr int exit_timeout_ms = 10000;
const char* const dialog_title = "Unhandled Error #258";

FrameArea read_caption(DemoRun& demo)
{
    return read_frame_area(*demo.x, caption_left, caption_top, caption_width, caption_height);
}

// The top rows of the frame, which no dialog, caption or star covers.
FrameArea read_top_strip(DemoRun& demo)
{
    return read_frame_area(*demo.x, 0, 0, frame_width, 40);
}

// Frame pixels outside the window's rectangle that are not colour.
long others_outside(DemoRun& demo, XWindowId window, uint32_t colour)
{
    int left = 0, top = 0, width = 0, height = 0;
    if (!demo.x->window_geometry(window, &left, &top, &width, &height))
        return -1;
    FrameArea frame = read_frame(*demo.x);
    long others = 0;
    for (int y = 0; y < frame_height; ++y)
        for (int x = 0; x < frame_width; ++x) {
            // Frame pixel (x, y) covers screen pixels 2x..2x+1, 2y..2y+1.
            bool covered = 2 * x + 1 >= left && 2 * x < left + width && 2 * y + 1 >= top &&
                           2 * y < top + height;
            if (!covered && frame.at(x, y) != colour)
                ++others;
        }
    return others;
}

TEST(DemoMedia, WithoutTheStarEveryCopyAsksAndYesGoesOnWithoutIt)
{
    MapWatch dialogs(private_display());
    DemoRun demo;
    ASSERT_NO_FATAL_FAILURE(demo.start({.trail_picture = false}, DemoAudio::silent));

    // Line 67 draws the star 101 times per phase-1 frame: 101 dialogs come
    // while the caption screen stays, and only then the first frame shows,
    // green with no star on it.
    for (int shown = 1; shown <= 101; ++shown) {
        XWindowId dialog = dialogs.next_mapped(dialog_title, shown == 1 ? start_timeout_ms : 5000);
        ASSERT_NE(dialog, 0u) << "dialog " << shown << " never came";
        ASSERT_TRUE(all_pixels(read_top_strip(demo), 0x000000))
            << "a frame was shown after " << shown - 1 << " dialogs";
        ASSERT_NO_FATAL_FAILURE(answer_dialog(*demo.x, dialog, "Return"));
    }
    XWindowId dialog = dialogs.next_mapped(dialog_title, 5000);
    ASSERT_NE(dialog, 0u) << "the second frame asks no more";
    ASSERT_GE(poll_until([&] { return all_pixels(read_top_strip(demo), first_phase1_green); },
                         3000, 10),
              0)
        << "the first frame did not follow the 101st answer";
    EXPECT_EQ(others_outside(demo, dialog, first_phase1_green), 0);

    // No ends the program.
    ASSERT_NO_FATAL_FAILURE(answer_dialog(*demo.x, dialog, "Escape"));
    int code = -1;
    ASSERT_TRUE(demo.ended_within(exit_timeout_ms, &code));
    EXPECT_EQ(code, 0) << demo.child.stderr_text();
}

TEST(DemoMedia, WithoutTheOwlPhase1RunsAndEachPhase2FrameAsks)
{
    MapWatch dialogs(private_display());
    DemoRun demo;
    ASSERT_NO_FATAL_FAILURE(demo.start({.main_picture = false}, DemoAudio::silent));

    FrameArea frame;
    std::string faults;
    long long green_at = poll_until(
        [&] {
            frame = read_frame(*demo.x);
            return green_background_pixels(frame) != 0;
        },
        start_timeout_ms, 10);
    ASSERT_GE(green_at, 0) << "phase 1 never came";
    EXPECT_EQ(phase1_fault(frame), "");

    // Phase 1 draws no main picture; the first phase-2 frame does, at line
    // 119, about 349 frames later.
    XWindowId dialog = dialogs.next_mapped(dialog_title, 60000);
    ASSERT_NE(dialog, 0u);
    // 5.8 s at 60 frames a second, longer where frames are drawn late.
    double phase1_length = (monotonic_ms() - green_at) / 1000.0;
    EXPECT_GE(phase1_length, 5.3) << "a dialog came during phase 1";
    EXPECT_LE(phase1_length, 30.0);
    EXPECT_EQ(green_background_pixels(read_top_strip(demo)), frame_width * 40)
        << "the last phase-1 frame stays on screen while the first phase-2 frame asks";

    // Yes goes on without the picture: the cleared, faded frame 350 shows,
    // and the next frame asks again, once.
    ASSERT_NO_FATAL_FAILURE(answer_dialog(*demo.x, dialog, "Return"));
    dialog = dialogs.next_mapped(dialog_title, 5000);
    ASSERT_NE(dialog, 0u);
    ASSERT_GE(poll_until([&] { return all_pixels(read_top_strip(demo), 0x000000); }, 3000, 10), 0)
        << "frame 350 did not follow the first answer";
    EXPECT_EQ(others_outside(demo, dialog, 0x000000), 0);

    ASSERT_NO_FATAL_FAILURE(answer_dialog(*demo.x, dialog, "Escape"));
    int code = -1;
    ASSERT_TRUE(demo.ended_within(exit_timeout_ms, &code));
    EXPECT_EQ(code, 0) << demo.child.stderr_text();
}

TEST(DemoMedia, WithoutTheMusicItRunsSilently)
{
    DemoRun demo;
    ASSERT_NO_FATAL_FAILURE(demo.start({.music = false}, DemoAudio::wave_file));
    long long caption_at =
        poll_until([&] { return caption_fault(read_caption(demo)).empty(); }, start_timeout_ms, 5);
    ASSERT_GE(caption_at, 0) << caption_fault(read_caption(demo));

    FrameArea frame;
    long long green_at = poll_until(
        [&] {
            frame = read_frame(*demo.x);
            return green_background_pixels(frame) != 0;
        },
        10000, 10);
    ASSERT_GE(green_at, 0) << "the animation never came";
    EXPECT_EQ(phase1_fault(frame), "");
    // Well past the moment the music would have begun.
    usleep(1000 * 1000);
    EXPECT_EQ(phase1_fault(read_frame(*demo.x)), "");

    demo.x->type_key("a");
    ASSERT_GE(poll_until(
                  [&] {
                      return prompt_fault(read_frame_area(*demo.x, 0, prompt_top, frame_width,
                                                          prompt_height))
                          .empty();
                  },
                  5000, 10),
              0);
    demo.x->type_key("b");
    int code = -1;
    ASSERT_TRUE(demo.ended_within(exit_timeout_ms, &code));
    EXPECT_EQ(code, 0) << demo.child.stderr_text();

    WaveSound sound = demo.sound();
    ASSERT_TRUE(sound.ok) << sound.error;
    // The music would have begun as the animation did.
    EXPECT_GE(sound.seconds(), (green_at - demo.wave_opened_ms) / 1000.0 + 0.5)
        << "the wave writer stopped before the music's moment";
    EXPECT_EQ(first_sound_frame(sound, 0.0f), -1) << "something was heard";
}

}  // namespace
