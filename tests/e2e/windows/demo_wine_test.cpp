// The Windows build of the demo under Wine, on a real X server: started from a
// folder whose path has spaces and letters outside ASCII, it shows the same
// screens as the recorder writes, plays the music after the whole pause, reads
// keys as the native build does, and ends with code 0 at each request to end,
// its window standing until the process is gone.
#include "tests/support/demo_program.h"
#include "tests/support/demo_screens.h"
#include "tests/support/recording_files.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>

namespace {

// Generous: a start under Wine takes one to three seconds on an idle
// machine, and two shared cores make it much longer.
constexpr int start_timeout_ms = 45000;
// "About a second" on an idle machine; the bound only tells an end from a
// hang.
constexpr int exit_timeout_ms = 15000;

double seconds_between(long long earlier_ms, long long later_ms)
{
    return (later_ms - earlier_ms) / 1000.0;
}

// The screen as a frame of the recorder's, when it shows one whole frame at
// twice its size; width 0 otherwise.
RgbFrame frame_on_screen(XClient& x)
{
    FrameArea area = read_frame(x);
    if (area.empty() || area.uneven_blocks != 0)
        return RgbFrame{};
    return RgbFrame{frame_width, frame_height, area.pixels};
}

// FNV-1a over a frame's pixels.
uint64_t frame_hash(const RgbFrame& frame)
{
    uint64_t hash = 14695981039346656037ull;
    for (uint32_t pixel : frame.pixels)
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (pixel >> shift) & 0xFF;
            hash *= 1099511628211ull;
        }
    return hash;
}

// The recorder's frames of the caption and one cycle, looked up by picture;
// a screen found here is then compared pixel for pixel with the frame read
// again.
struct RecordedScreens {
    static constexpr int count = 701;
    Recording recording;
    std::map<uint64_t, int> numbers;  // the first frame of each picture

    void record()
    {
        ASSERT_TRUE(recording.run({"--frames", std::to_string(count)}));
        ASSERT_EQ(recording.exit_code, 0) << recording.errors;
        for (int number = count; number >= 1; --number) {
            RgbFrame frame = recording.frame(number);
            ASSERT_EQ(frame.width, frame_width) << "frame " << number << " unreadable";
            numbers[frame_hash(frame)] = number;
        }
    }

    // The first recorded frame that screen is, or 0.
    int find(const RgbFrame& screen) const
    {
        auto found = numbers.find(frame_hash(screen));
        if (found == numbers.end() || recording.frame(found->second) != screen)
            return 0;
        return found->second;
    }
};

FrameArea read_prompt_row(DemoRun& demo)
{
    return read_frame_area(*demo.x, 0, prompt_top, frame_width, prompt_height);
}

long long wait_for_prompt(DemoRun& demo)
{
    return poll_until([&] { return prompt_fault(read_prompt_row(demo)).empty(); }, 5000, 10);
}

// The monotonic time at which most of the screen is phase 1's green.
long long wait_for_phase1(DemoRun& demo)
{
    return poll_until(
        [&] { return green_background_pixels(read_frame(*demo.x)) * 2 > frame_width * frame_height; },
        start_timeout_ms, 20);
}

TEST(DemoUnderWine, FullScreenShowsTheRecordedScreensAndTheMusicFollowsTheWholePause)
{
    RecordedScreens recorded;
    ASSERT_NO_FATAL_FAILURE(recorded.record());

    // Caps Lock is on when the program starts: taken over then, it is no key
    // press, which would end the pause early.
    XClient keyboard(private_display());
    CapsLockSet caps_lock(keyboard, true);
    ASSERT_TRUE(keyboard.caps_lock_on());
    DemoRun demo(DemoBuild::windows);
    ASSERT_NO_FATAL_FAILURE(demo.start({}, DemoAudio::wave_file));

    // Full screen: the window covers the whole display.
    ASSERT_GE(poll_until(
                  [&] {
                      int left = -1, top = -1, width = 0, height = 0;
                      return demo.x->window_geometry(demo.window, &left, &top, &width, &height) &&
                             left == 0 && top == 0 && width == 2 * frame_width &&
                             height == 2 * frame_height;
                  },
                  start_timeout_ms, 20),
              0)
        << "the window never covered the display";

    // Screens are read until one of each stage was found among the recorded
    // frames: the caption (frame 1), phase 1 (frames 3 to 351) and phase 2
    // (frames 352 to 701), each caught past its first frame.
    struct Stage {
        const char* name;
        int first, last;
        long long at = -1;
        int frame = 0;
    } stages[] = {{"caption", 1, 1}, {"phase 1", 4, 351}, {"phase 2", 353, 701}};
    std::string timeline;
    long long all_found = poll_until(
        [&] {
            RgbFrame screen = frame_on_screen(*demo.x);
            // When the screen was read, not when it was found among the
            // recorded frames: on a busy machine the search takes long.
            long long looked = monotonic_ms();
            if (screen.width == 0)
                return false;
            int number = recorded.find(screen);
            for (Stage& stage : stages)
                if (stage.at < 0 && number >= stage.first && number <= stage.last) {
                    stage.at = looked;
                    stage.frame = number;
                    timeline += std::string(stage.name) + ": frame " + std::to_string(number) +
                                " at " + std::to_string(stage.at - demo.started_ms) + " ms\n";
                }
            return stages[2].at >= 0;
        },
        start_timeout_ms + 30000, 5);
    std::printf("%s", timeline.c_str());
    for (const Stage& stage : stages)
        EXPECT_GE(stage.at, 0) << "no " << stage.name << " screen among the recorded frames\n"
                               << timeline;
    ASSERT_GE(all_found, 0);
    EXPECT_LT(stages[0].at, stages[1].at) << timeline;
    EXPECT_LT(stages[1].at, stages[2].at) << timeline;

    // A typed key ends the animation: the prompt comes over the last frame,
    // and only the next key ends the program.
    demo.x->type_key("a");
    ASSERT_GE(wait_for_prompt(demo), 0) << prompt_fault(read_prompt_row(demo));
    EXPECT_EQ(phase2_fault(read_frame(*demo.x), true), "") << "the frame above the prompt must stay";
    usleep(300 * 1000);
    int code = -1;
    EXPECT_FALSE(demo.ended_within(0, &code)) << "the key that ended the loop answered the prompt";
    demo.x->type_key("b");
    ASSERT_TRUE(demo.ended_within(exit_timeout_ms, &code));
    EXPECT_EQ(code, 0) << demo.child.stderr_text();

    // The music in the wave writer's file: 44.1 kHz 16-bit stereo as
    // configured, completed by the device's closing at the end. Its onset
    // comes after the whole pause, counted in the file's own samples from
    // the device's opening, which comes before the pause begins.
    WaveSound sound = demo.sound();
    ASSERT_TRUE(sound.ok) << sound.error;
    EXPECT_EQ(sound.rate, 44100);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_TRUE(sound.header_complete);
    long music_frame = first_sound_frame(sound, 0.0f);
    ASSERT_GE(music_frame, 0) << "the music never played";
    double onset_seconds = static_cast<double>(music_frame) / sound.rate;
    long long music_at = demo.wave_time_ms(onset_seconds);
    timeline += "music at " + std::to_string(music_at - demo.started_ms) + " ms, " +
                std::to_string(onset_seconds) + " s into the file\n";
    EXPECT_GE(onset_seconds, 1.95) << "the pause was cut short\n" << timeline;
    // The order a user sees and hears: the caption, the music with the end
    // of the pause, then the animation. Both clocks are read late on a busy
    // machine, so the bounds allow for it.
    EXPECT_GE(seconds_between(stages[0].at, music_at), -0.5) << timeline;
    EXPECT_GE(seconds_between(music_at, stages[1].at), -0.5) << timeline;
    EXPECT_LE(seconds_between(music_at, stages[1].at), 8.0) << timeline;
}

TEST(DemoUnderWine, PauseFreezesThePictureAndTheNextKeyResumesWithoutAnEntry)
{
    DemoRun demo(DemoBuild::windows);
    ASSERT_NO_FATAL_FAILURE(demo.start({}, DemoAudio::silent));
    ASSERT_GE(wait_for_phase1(demo), 0) << "no phase-1 screen";

    demo.x->type_key("Pause");
    // Held at the program's next check, the picture stops.
    FrameArea frozen;
    ASSERT_GE(poll_until(
                  [&] {
                      frozen = read_frame(*demo.x);
                      usleep(300 * 1000);
                      return read_frame(*demo.x).pixels == frozen.pixels;
                  },
                  5000, 0),
              0)
        << "the picture never stopped";
    EXPECT_EQ(phase1_fault(frozen), "");
    usleep(1000 * 1000);
    EXPECT_EQ(read_frame(*demo.x).pixels, frozen.pixels) << "the picture moved during the pause";

    // The next key resumes the animation and makes no entry: no prompt.
    demo.x->type_key("x");
    ASSERT_GE(poll_until([&] { return read_frame(*demo.x).pixels != frozen.pixels; }, 5000, 20), 0)
        << "the key did not end the pause";
    EXPECT_LT(poll_until([&] { return prompt_fault(read_prompt_row(demo)).empty(); }, 1000, 20), 0)
        << "the key that ended the pause was read as a typed key";
    int code = -1;
    EXPECT_FALSE(demo.ended_within(0, &code));

    // Keys are read again afterwards.
    demo.x->type_key("a");
    ASSERT_GE(wait_for_prompt(demo), 0) << prompt_fault(read_prompt_row(demo));
    demo.x->type_key("b");
    ASSERT_TRUE(demo.ended_within(exit_timeout_ms, &code));
    EXPECT_EQ(code, 0) << demo.child.stderr_text();
}

// Each way a user ends the program, during the animation: the process ends
// with code 0, and its window stands until then (the close request is taken,
// not passed on to destroy the window).
TEST(DemoUnderWine, EachRequestToEndEndsWithZeroAndTheWindowStaysToTheEnd)
{
    struct Ending {
        const char* name;
        std::function<void(DemoRun&)> act;
    } endings[] = {
        {"close request", [](DemoRun& d) { d.x->request_close(d.window); }},
        {"Alt+F4", [](DemoRun& d) { d.x->type_key("F4", {"Alt_L"}); }},
        {"Break", [](DemoRun& d) { d.x->type_key("Pause", {"Control_L"}); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        DemoRun demo(DemoBuild::windows);
        ASSERT_NO_FATAL_FAILURE(demo.start({}, DemoAudio::silent));
        ASSERT_GE(wait_for_phase1(demo), 0) << "no phase-1 screen";

        long long sent = monotonic_ms();
        ending.act(demo);
        // The window is looked at first and the process after, so a window
        // seen gone while the process runs was gone before the end. The
        // server learns of the end only after the process is gone.
        int code = -1;
        bool ended = false;
        long long gone_at = -1;
        while (!ended && monotonic_ms() - sent < exit_timeout_ms) {
            int left, top, width, height;
            bool present = demo.x->window_geometry(demo.window, &left, &top, &width, &height);
            ended = demo.ended_within(0, &code);
            if (!present && !ended && gone_at < 0)
                gone_at = monotonic_ms();
            usleep(2 * 1000);
        }
        ASSERT_TRUE(ended) << "still running";
        long long ended_at = monotonic_ms();
        EXPECT_EQ(code, 0) << demo.child.stderr_text();
        // Ending a process, Wine destroys its windows first and the loader
        // exits after: a few milliseconds (more on a busy machine) in which
        // the window is gone and the process not yet reaped.
        if (gone_at >= 0) {
            EXPECT_LT(ended_at - gone_at, 1000) << "the window went " << ended_at - gone_at
                                                << " ms before the process ended";
        }
        std::printf("%s: ended %lld ms after the request\n", ending.name, ended_at - sent);
    }
}

}  // namespace
