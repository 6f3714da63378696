// The demo with all its media on a real X server: the caption during the
// pause, the music two seconds after it, both animation phases, the end
// prompt, keys during the pause, and closing the window at each stage.
#include "tests/support/demo_program.h"
#include "tests/support/demo_screens.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

namespace {

// Generous: two cores shared with other work, and llvmpipe draws every frame.
constexpr int start_timeout_ms = 30000;
// "About a second" on an idle machine; the bound only tells an end from a
// hang, which a slow machine still meets.
constexpr int exit_timeout_ms = 10000;

FrameArea read_caption(DemoRun& demo)
{
    return read_frame_area(*demo.x, caption_left, caption_top, caption_width, caption_height);
}

FrameArea read_prompt_row(DemoRun& demo)
{
    return read_frame_area(*demo.x, 0, prompt_top, frame_width, prompt_height);
}

// The monotonic time at which the caption first stands at its cells.
long long wait_for_caption(DemoRun& demo)
{
    return poll_until([&] { return caption_fault(read_caption(demo)).empty(); }, start_timeout_ms,
                      2);
}

double seconds_between(long long earlier_ms, long long later_ms)
{
    return (later_ms - earlier_ms) / 1000.0;
}

TEST(DemoRun, CaptionMusicBothPhasesAndThePrompt)
{
    DemoRun demo;
    ASSERT_NO_FATAL_FAILURE(demo.start({}, DemoAudio::wave_file));

    long long caption_at = wait_for_caption(demo);
    ASSERT_GE(caption_at, 0) << "caption never shown: " << caption_fault(read_caption(demo));
    FrameArea paused = read_frame(*demo.x);
    EXPECT_EQ(caption_fault(paused), "");
    EXPECT_EQ(black_outside_caption(paused, frame_height), "");

    // The caption stays through the pause; phase 1 follows it.
    FrameArea frame;
    std::string faults;
    long long green_at = poll_until(
        [&] {
            frame = read_frame(*demo.x);
            if (green_background_pixels(frame) != 0) {
                faults += phase1_fault(frame);
                return true;
            }
            faults += caption_fault(frame) + black_outside_caption(frame, frame_height);
            return false;
        },
        10000, 10);
    ASSERT_GE(green_at, 0) << "no phase-1 frame";
    EXPECT_EQ(faults, "");
    // The window is made and switched to full screen beside the script, so
    // the caption can reach the screen a good while after the pause began on
    // a busy machine: only the program's start bounds the pause from below.
    // Its exact length is the recorder's to check, on the virtual clock.
    EXPECT_GE(seconds_between(demo.started_ms, green_at), 2.0) << "the pause was cut short";
    EXPECT_LE(seconds_between(caption_at, green_at), 6.0);

    // About 349 frames later phase 2 clears the green away.
    long long phase2_at = poll_until(
        [&] {
            frame = read_frame(*demo.x);
            if (green_background_pixels(frame) * 100 > frame_width * frame_height)
                faults += phase1_fault(frame);
            else
                return true;
            return false;
        },
        60000, 20);
    ASSERT_GE(phase2_at, 0) << "phase 2 never came";
    EXPECT_EQ(faults, "");
    // 349 frames take 5.8 s at 60 a second, and longer where frames are
    // drawn late.
    double phase1_length = seconds_between(green_at, phase2_at);
    EXPECT_GE(phase1_length, 5.3);
    EXPECT_LE(phase1_length, 30.0);
    EXPECT_EQ(phase2_fault(frame), "");
    usleep(500 * 1000);
    frame = read_frame(*demo.x);
    EXPECT_EQ(phase2_fault(frame), "");

    // A typed key ends the animation: the prompt comes over the last frame.
    demo.x->type_key("a");
    long long prompt_at =
        poll_until([&] { return prompt_fault(read_prompt_row(demo)).empty(); }, 5000, 10);
    ASSERT_GE(prompt_at, 0) << prompt_fault(read_prompt_row(demo));
    frame = read_frame(*demo.x);
    EXPECT_EQ(prompt_fault(frame), "");
    EXPECT_EQ(phase2_fault(frame, true), "") << "the frame above the prompt must stay";
    usleep(300 * 1000);
    EXPECT_TRUE(demo.child.running()) << "the key that ended the loop must not answer the prompt";
    demo.x->type_key("b");
    int code = -1;
    ASSERT_TRUE(demo.ended_within(exit_timeout_ms, &code));
    EXPECT_EQ(code, 0) << demo.child.stderr_text();

    // The music starts as the pause ends, before the first animation frame
    // reaches the screen. The wave writer's clock and the screen are read
    // apart, each late by what a busy machine makes it: the bounds say only
    // that the music came with the end of the pause, not with its start.
    WaveSound sound = demo.sound();
    ASSERT_TRUE(sound.ok) << sound.error;
    long music_frame = first_sound_frame(sound, 0.0f);
    ASSERT_GE(music_frame, 0) << "the music never played";
    long long music_at = demo.wave_time_ms(static_cast<double>(music_frame) / sound.rate);
    std::string timeline = "caption at " + std::to_string(caption_at - demo.started_ms) +
                           " ms, music at " + std::to_string(music_at - demo.started_ms) +
                           " ms, animation at " + std::to_string(green_at - demo.started_ms) +
                           " ms";
    EXPECT_GE(seconds_between(demo.started_ms, music_at), 1.5) << timeline;
    EXPECT_LE(seconds_between(caption_at, music_at), 6.0) << timeline;
    EXPECT_GE(seconds_between(music_at, green_at), -0.5) << timeline;
    EXPECT_LE(seconds_between(music_at, green_at), 6.0) << timeline;
}

TEST(DemoRun, KeyDuringThePauseShowsThePromptWithoutAnimation)
{
    // The key is typed as soon as the caption is seen. A machine busy enough
    // to show the caption late, or to deliver the key late, may have ended
    // the pause already and begun the animation: then the key was not typed
    // during the pause, and the run is tried again, a few times at most.
    for (int attempt = 1;; ++attempt) {
        DemoRun demo;
        ASSERT_NO_FATAL_FAILURE(demo.start({}, DemoAudio::silent));
        long long caption_at = wait_for_caption(demo);
        ASSERT_GE(caption_at, 0) << caption_fault(read_caption(demo));

        demo.x->type_key("a");
        long greens = 0;
        FrameArea frame;
        long long prompt_at = poll_until(
            [&] {
                frame = read_frame(*demo.x);
                greens += green_background_pixels(frame);
                return prompt_fault(frame).empty();
            },
            5000, 10);
        ASSERT_GE(prompt_at, 0) << prompt_fault(frame);
        if (greens != 0 && attempt < 3) {
            std::printf("attempt %d: the animation began before the key came; again\n", attempt);
            continue;
        }
        // Before the caption could have stood its two seconds; how soon
        // exactly is the recorder's to check, on the virtual clock.
        EXPECT_LT(seconds_between(caption_at, prompt_at), 2.0) << "the key must end the pause";
        // The prompt stands on the caption screen: no animation frame came
        // between, and none comes after.
        EXPECT_EQ(caption_fault(frame), "");
        EXPECT_EQ(black_outside_caption(frame, prompt_top), "");
        for (long long until = monotonic_ms() + 500; monotonic_ms() < until; usleep(20 * 1000))
            greens += green_background_pixels(read_frame(*demo.x));
        EXPECT_EQ(greens, 0) << "an animation frame was shown";

        // Closing the window answers the prompt.
        demo.x->request_close(demo.window);
        int code = -1;
        ASSERT_TRUE(demo.ended_within(exit_timeout_ms, &code));
        EXPECT_EQ(code, 0) << demo.child.stderr_text();
        return;
    }
}

TEST(DemoRun, ShiftDuringThePauseStartsTheAnimationEarly)
{
    DemoRun demo;
    ASSERT_NO_FATAL_FAILURE(demo.start({}, DemoAudio::silent));
    long long caption_at = wait_for_caption(demo);
    ASSERT_GE(caption_at, 0) << caption_fault(read_caption(demo));

    demo.x->type_key("Shift_L");
    FrameArea frame;
    long long green_at = poll_until(
        [&] {
            frame = read_frame(*demo.x);
            return green_background_pixels(frame) != 0;
        },
        5000, 10);
    ASSERT_GE(green_at, 0);
    // Before the caption could have stood its two seconds, with all the
    // room a busy machine needs; the exact moment is the recorder's test,
    // on the virtual clock.
    EXPECT_LT(seconds_between(caption_at, green_at), 2.0) << "the pause was not cut short";
    // Shift alone makes no key entry: no prompt, the animation goes on.
    EXPECT_EQ(phase1_fault(frame), "");
    usleep(500 * 1000);
    frame = read_frame(*demo.x);
    EXPECT_EQ(phase1_fault(frame), "") << "still animating, without a prompt";

    demo.x->request_close(demo.window);
    int code = -1;
    ASSERT_TRUE(demo.ended_within(exit_timeout_ms, &code));
    EXPECT_EQ(code, 0) << demo.child.stderr_text();
}

TEST(DemoRun, ClosingTheWindowDuringThePauseEndsIt)
{
    DemoRun demo;
    ASSERT_NO_FATAL_FAILURE(demo.start({}, DemoAudio::silent));
    long long caption_at = wait_for_caption(demo);
    ASSERT_GE(caption_at, 0) << caption_fault(read_caption(demo));

    demo.x->request_close(demo.window);
    int code = -1;
    ASSERT_TRUE(demo.ended_within(exit_timeout_ms, &code));
    EXPECT_EQ(code, 0) << demo.child.stderr_text();
}

}  // namespace
