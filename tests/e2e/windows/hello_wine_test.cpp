// hello's Windows build under Wine, as a user meets it: copied with its DLLs
// and media into a folder whose path has spaces and letters outside ASCII, it
// shows in a window of its frame's size exactly the frame the recorder draws
// and plays its music; a key then brings the end prompt over that frame, and
// only the next key ends it, with code 0 and its window gone.
#include "tests/support/demo_program.h"
#include "tests/support/windowed_wine_program.h"
#include "tests/support/recording_files.h"
#include "tests/support/wave_file.h"
#include "tests/support/wine.h"
#include "tests/support/window_frames.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>


namespace {

// Generous: a start under Wine takes one to three seconds on an idle
// machine, and two shared cores make it much longer.
constexpr int start_timeout_ms = 45000;
// The bounds only tell a change that came late from one that never comes.
constexpr int screen_timeout_ms = 15000;
constexpr int exit_timeout_ms = 15000;

TEST(HelloUnderWine, ShowsTheRecordedFrameAndPlaysThenAKeyPromptsAndTheNextEndsWithZero)
{
    // hello's screen (frame 1) and, after a key half a second in, the prompt
    // over it (frame 2).
    Recording recording;
    ASSERT_TRUE(recording.run({"--seconds", "1", "--key", "0.5"}, 90000, {},
                              built_program("hello-record")));
    ASSERT_EQ(recording.exit_code, 0) << recording.errors;
    const RgbFrame hello_screen = recording.frame(1);
    const RgbFrame prompted_screen = recording.frame(2);
    ASSERT_EQ(hello_screen.width, frame_width);
    ASSERT_EQ(prompted_screen.width, frame_width);
    ASSERT_NE(hello_screen, prompted_screen);

    WindowsCopy copy("hello.exe", {"zqhoh.png", "vornak2.mp3"});
    ASSERT_FALSE(copy.folder.empty());
    // The music goes to OpenAL Soft's wave writer, where the test hears it.
    WindowedWineProgram started;
    ASSERT_NO_FATAL_FAILURE(started.start(copy, "hello.exe", start_timeout_ms));
    const std::string& wave_path = started.wave_path;
    XClient& x = started.x;
    const XWindowId window = started.window;
    ChildProcess& program = started.program;

    RgbFrame screen;
    ASSERT_GE(poll_until([&] { return (screen = window_on_screen(x, window)) == hello_screen; },
                         start_timeout_ms, 20),
              0)
        << "hello's frame never showed: " << frame_difference(screen, hello_screen) << "\n"
        << program.stderr_text();

    // From the start of the music hello's wait is one frame hand-over away;
    // half a second of music leaves it that time on a busy machine too.
    long music_frame = -1;
    long long heard = poll_until(
        [&] {
            WaveSound sound = read_wave_file(wave_path);
            music_frame = first_sound_frame(sound, 0.0f);
            return music_frame >= 0 && sound.frames() - music_frame >= sound.rate / 2;
        },
        screen_timeout_ms, 20);
    ASSERT_GE(heard, 0) << (music_frame < 0 ? "the music never started" : "the music stopped");

    x.type_key("a");
    ASSERT_GE(poll_until([&] { return (screen = window_on_screen(x, window)) == prompted_screen; },
                         screen_timeout_ms, 20),
              0)
        << "no prompt after the key: " << frame_difference(screen, prompted_screen);
    int code = -1;
    EXPECT_FALSE(program.wait_for_exit(500, &code))
        << "the key that ended the wait answered the prompt";

    x.type_key("b");
    ASSERT_TRUE(program.wait_for_exit(exit_timeout_ms, &code))
        << "still running after the second key";
    EXPECT_EQ(code, 0) << program.stderr_text();
    int left, top, width, height;
    EXPECT_GE(poll_until([&] { return !x.window_geometry(window, &left, &top, &width, &height); },
                         exit_timeout_ms, 20),
              0)
        << "the window stayed after the end";
}

}  // namespace
