// The recorder against the live demo: the demo shown full screen on a real X
// server, caught once in each animation phase, and each screen found pixel
// for pixel among the frames that demo-record writes for the same passes.
#include "tests/support/process.h"
#include "tests/support/recording_files.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

namespace {

constexpr int frame_width = 640;
constexpr int frame_height = 480;

// The frame the full-screen demo shows on the 1280x960 display, where every
// frame pixel is a 2x2 block; width 0 when the screen is not such a picture.
RgbFrame frame_on_screen(XClient& x)
{
    int width = 0, height = 0;
    std::vector<uint32_t> shot = x.screenshot(&width, &height);
    RgbFrame frame;
    if (width != 2 * frame_width || height != 2 * frame_height)
        return frame;
    frame.pixels.resize(static_cast<size_t>(frame_width) * frame_height);
    for (int y = 0; y < frame_height; ++y) {
        for (int fx = 0; fx < frame_width; ++fx) {
            size_t top = static_cast<size_t>(2 * y) * width + 2 * fx;
            size_t below = top + static_cast<size_t>(width);
            uint32_t pixel = shot[top];
            if (shot[top + 1] != pixel || shot[below] != pixel || shot[below + 1] != pixel)
                return RgbFrame{};
            frame.pixels[static_cast<size_t>(y) * frame_width + fx] = pixel & 0xFFFFFF;
        }
    }
    frame.width = frame_width;
    frame.height = frame_height;
    return frame;
}

// Phase 1's background: pure green of a level from 8 up.
long green_background(const RgbFrame& frame)
{
    long count = 0;
    for (uint32_t pixel : frame.pixels)
        count += (pixel & 0xFF00FF) == 0 && ((pixel >> 8) & 0xFF) >= 8;
    return count;
}

long lit(const RgbFrame& frame)
{
    long count = 0;
    for (uint32_t pixel : frame.pixels)
        count += pixel != 0;
    return count;
}

// Polls the screen until a frame satisfies condition; width 0 on timeout.
RgbFrame wait_for_frame(XClient& x, const std::function<bool(const RgbFrame&)>& condition,
                        int timeout_ms)
{
    long long end = monotonic_ms() + timeout_ms;
    while (monotonic_ms() < end) {
        RgbFrame frame = frame_on_screen(x);
        if (frame.width != 0 && condition(frame))
            return frame;
    }
    return RgbFrame{};
}

TEST(RecordLive, EachAnimationPhaseOnScreenIsARecordedFrame)
{
    // The caption, phase 1, phase 2 and the start of the next phase 1.
    constexpr int recorded = 760;
    Recording recording;
    ASSERT_TRUE(recording.run({"--frames", std::to_string(recorded)}));
    ASSERT_EQ(recording.exit_code, 0) << recording.errors;

    std::string display = private_display({2 * frame_width, 2 * frame_height});
    XClient x(display);
    ChildProcess demo = ChildProcess::start(built_program("demo"), {},
                                            {{"DISPLAY", display}, {"ALSOFT_DRIVERS", "null"}});
    ASSERT_NE(x.wait_for_window("Untitled", 30000), 0u) << demo.stderr_text();
    auto in_phase1 = [](const RgbFrame& f) {
        return green_background(f) > frame_width * frame_height / 2;
    };
    auto in_phase2 = [](const RgbFrame& f) { return green_background(f) == 0 && lit(f) > 5000; };
    // Each screen is caught well into its phase, after a hundred passes or
    // so have built up the swirl, the trails and the zoom.
    ASSERT_NE(wait_for_frame(x, in_phase1, 30000).width, 0) << "no phase-1 screen";
    usleep(2000 * 1000);
    RgbFrame phase1 = wait_for_frame(x, in_phase1, 1000);
    ASSERT_NE(phase1.width, 0) << "phase 1 ended early";
    ASSERT_NE(wait_for_frame(x, in_phase2, 30000).width, 0) << "no phase-2 screen";
    usleep(2000 * 1000);
    RgbFrame phase2 = wait_for_frame(x, in_phase2, 1000);
    ASSERT_NE(phase2.width, 0) << "phase 2 ended early";
    EXPECT_TRUE(demo.running()) << demo.stderr_text();
    demo.kill_now();

    int phase1_frame = 0, phase2_frame = 0;
    for (int number = 1; number <= recorded && (phase1_frame == 0 || phase2_frame == 0); ++number) {
        RgbFrame frame = recording.frame(number);
        ASSERT_EQ(frame.width, frame_width) << "frame " << number << " unreadable";
        if (phase1_frame == 0 && frame == phase1)
            phase1_frame = number;
        if (phase2_frame == 0 && frame == phase2)
            phase2_frame = number;
    }
    EXPECT_NE(phase1_frame, 0) << "the phase-1 screen is none of the recorded frames";
    EXPECT_NE(phase2_frame, 0) << "the phase-2 screen is none of the recorded frames";
    // Phase 1 shows in frames 3 to 351, phase 2 in frames 352 to 701; each
    // was caught past its first frame. How far in depends on how fast a busy
    // machine drew in those two seconds.
    if (phase1_frame != 0) {
        EXPECT_GT(phase1_frame, 3);
        EXPECT_LE(phase1_frame, 351);
    }
    if (phase2_frame != 0) {
        EXPECT_GT(phase2_frame, 352);
        EXPECT_LE(phase2_frame, 701);
    }
    std::printf("live screens: phase 1 = recorded frame %d, phase 2 = recorded frame %d\n",
                phase1_frame, phase2_frame);
}

}  // namespace
