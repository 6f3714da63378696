// starcatch's Windows build under Wine, played as a user plays it: copied
// with its DLLs and media into a folder whose path has spaces and letters
// outside ASCII, it shows in a window of its frame's size the title screen
// the recorder draws; Space turns it to play, a held Right arrow walks the
// owl right, and Escape ends it at once with code 0, no end prompt asked.
#include "tests/support/demo_program.h"
#include "tests/support/windowed_wine_program.h"
#include "tests/support/recording_files.h"
#include "tests/support/starcatch_screens.h"
#include "tests/support/wine.h"
#include "tests/support/window_frames.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>


namespace {

using starcatch::find_owl;
using starcatch::owl_area;
using starcatch::owl_start_x;
using starcatch::score_fault;
using starcatch::text_fault;

// Generous: a start under Wine takes one to three seconds on an idle
// machine, and two shared cores make it much longer.
constexpr int start_timeout_ms = 45000;
// The bounds only tell a change that came late from one that never comes.
constexpr int screen_timeout_ms = 15000;
constexpr int exit_timeout_ms = 15000;
// Deep in the sky, left of where the title's owl stood: no star has fallen
// that far when play has just begun.
constexpr int sky_x = 100;
constexpr int sky_y = 200;
// The bottom text row, where the end prompt would ask for a key.
constexpr int prompt_row = 30;

TEST(StarcatchUnderWine, ShowsTheRecordedTitleThenSpacePlaysRightWalksTheOwlAndEscapeEndsWithZero)
{
    // The title screen (frame 1) and, from the first frame of play after a
    // key half a second in, the owl as it stands at the start.
    Recording recording;
    ASSERT_TRUE(recording.run({"--seconds", "1", "--key", "0.5"}, 90000, {},
                              built_program("starcatch-record")));
    ASSERT_EQ(recording.exit_code, 0) << recording.errors;
    const RgbFrame title = recording.frame(1);
    ASSERT_EQ(title.width, frame_width);
    RgbFrame owl;
    for (int number = 2; owl.width == 0; ++number) {
        RgbFrame frame = recording.frame(number);
        ASSERT_EQ(frame.width, frame_width) << "the recorded play never started";
        if (frame.at(sky_x, sky_y) == starcatch::sky)
            owl = owl_area(frame, owl_start_x);
    }

    WindowsCopy copy("starcatch.exe", {"zqhoh.png", "zqvari.png", "starcatch.ogg", "chime.wav"});
    ASSERT_FALSE(copy.folder.empty());
    // Its sound goes to OpenAL Soft's wave writer: without a device that
    // opens, the game would not start at all.
    WindowedWineProgram started;
    ASSERT_NO_FATAL_FAILURE(started.start(copy, "starcatch.exe", start_timeout_ms));
    XClient& x = started.x;
    const XWindowId window = started.window;
    ChildProcess& program = started.program;

    // The title is drawn before its first hand-over, and the key ring,
    // empty since start-up, is read at every frame after it: a key typed
    // once the title shows waits there to be read.
    RgbFrame screen;
    ASSERT_GE(poll_until([&] { return (screen = window_on_screen(x, window)) == title; },
                         start_timeout_ms, 20),
              0)
        << "the title never showed as recorded: " << frame_difference(screen, title) << "\n"
        << program.stderr_text();

    x.type_key("space");
    ASSERT_GE(poll_until(
                  [&] {
                      screen = window_on_screen(x, window);
                      return screen.width != 0 && screen.at(sky_x, sky_y) == starcatch::sky &&
                             find_owl(screen, owl) == owl_start_x;
                  },
                  screen_timeout_ms, 20),
              0)
        << "Space did not start the play: " << frame_difference(screen, title);
    EXPECT_EQ(score_fault(screen, 0), "");

    // Held down, Right walks the owl right a step each frame, still facing
    // right; the key goes up as soon as the owl is seen to have moved.
    int owl_x = -1;
    x.key_down("Right");
    long long walked = poll_until(
        [&] {
            screen = window_on_screen(x, window);
            owl_x = screen.width != 0 ? find_owl(screen, owl) : -1;
            return owl_x > owl_start_x;
        },
        screen_timeout_ms, 20);
    x.key_up("Right");
    ASSERT_GE(walked, 0) << "the owl did not walk right; last seen at " << owl_x;
    EXPECT_EQ((owl_x - owl_start_x) % 7, 0) << "at " << owl_x;

    // Escape ends the game at once: the screens until the end never show
    // the end prompt, and no further key is needed.
    x.type_key("Escape");
    bool ended = false, prompted = false;
    int code = -1;
    for (long long until = monotonic_ms() + exit_timeout_ms; !ended && monotonic_ms() < until;
         ended = program.wait_for_exit(5, &code)) {
        RgbFrame now = window_on_screen(x, window);
        prompted = prompted || (now.width != 0 && text_fault(now, 0, starcatch::text_y(prompt_row),
                                                             "Press any key")
                                                      .empty());
    }
    ASSERT_TRUE(ended) << "Escape did not end the game";
    EXPECT_EQ(code, 0) << program.stderr_text();
    EXPECT_FALSE(prompted) << "Escape showed the end prompt";
}

}  // namespace
