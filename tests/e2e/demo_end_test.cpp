// How the demo ends when it cannot run, or when it is asked to from outside
// its window. Without a display, or on a server without OpenGL, every run
// ends with code 1 and the window library's line, never with a crash. A
// signal from the desktop, a terminal or a service manager ends it as closing
// the window does: through the exit sequence, which closes the audio device,
// with code 0. A second signal, or a program held in a dialog for the whole
// grace period, ends it at once with 128 plus the signal's number.
#include "tests/support/demo_program.h"
#include "tests/support/demo_screens.h"
#include "tests/support/map_watch.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int start_timeout_ms = 30000;
// Bounds for the end after a signal; the exit code, not the time, tells which
// way the process ended.
constexpr int end_timeout_ms = 20000;
// How long an end request may take before the process is ended without the
// exit sequence; the program's own figure.
constexpr double grace_seconds = 5.0;

// Runs the copy in folder on display runs times, batch at a time side by
// side, and describes every run that did not end with code 1 and a line
// containing expected_line on standard error.
std::string runs_not_ending_with_code_one(const std::string& folder, const std::string& display,
                                          int runs, int batch, const std::string& expected_line)
{
    std::string faults;
    for (int first = 0; first < runs; first += batch) {
        std::vector<ChildProcess> children;
        for (int run = first; run < first + batch && run < runs; ++run)
            children.push_back(ChildProcess::start(
                folder + "/demo", {}, {{"DISPLAY", display}, {"ALSOFT_DRIVERS", "null"}}, "/"));
        for (size_t i = 0; i < children.size(); ++i) {
            int code = -1;
            std::string run = "run " + std::to_string(first + static_cast<int>(i) + 1) + ": ";
            if (!children[i].wait_for_exit(start_timeout_ms, &code))
                faults += run + "still running\n";
            else if (code != 1)
                faults += run + "exit code " + std::to_string(code) + "\n";
            else if (children[i].stderr_text().find(expected_line) == std::string::npos)
                faults += run + "no \"" + expected_line + "\" in: " + children[i].stderr_text();
        }
    }
    return faults;
}

TEST(DemoEnd, WithoutADisplayOrOpenGLEveryRunEndsWithCodeOneAndTheLibraryLine)
{
    DemoRun demo;
    ASSERT_NO_FATAL_FAILURE(demo.copy_program({}));
    std::string no_glx = private_display({.glx = false});
    struct Case {
        const char* server;
        std::string display;
        int runs;
        std::string line;
    } cases[] = {
        {"no server", missing_display(), 30, "failed to open display"},
        {"a server without GLX", no_glx, 10, "GLX"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runs_not_ending_with_code_one(demo.folder, c.display, c.runs, 5, c.line), "")
            << "on " << c.server << " (" << c.display << ")";
}

// Sends signal_number to the demo.
void send(DemoRun& demo, int signal_number)
{
    ASSERT_EQ(kill(demo.child.pid, signal_number), 0);
}

TEST(DemoEnd, EndSignalsDuringTheAnimationEndLikeAClose)
{
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        DemoRun demo;
        ASSERT_NO_FATAL_FAILURE(demo.start({}, DemoAudio::wave_file));
        ASSERT_GE(poll_until([&] { return green_background_pixels(read_frame(*demo.x)) != 0; },
                             start_timeout_ms, 20),
                  0)
            << "no animation";

        ASSERT_NO_FATAL_FAILURE(send(demo, signal_number));
        int code = -1;
        ASSERT_TRUE(demo.ended_within(end_timeout_ms, &code));
        EXPECT_EQ(code, 0) << demo.child.stderr_text();
        // The device was closed: the writer finished its header, after the
        // music it played.
        WaveSound sound = demo.sound();
        ASSERT_TRUE(sound.ok) << sound.error;
        EXPECT_TRUE(sound.header_complete);
        EXPECT_GE(first_sound_frame(sound, 0.0f), 0) << "the music never played";
    }
}

// Held in the error dialog, the program thread cannot reach the exit
// sequence: the grace period or a second signal ends the process. Ctrl+C in
// a terminal reaches the dialog's helper process too: it ends, which answers
// the dialog as failed (counted as Yes), and is no second request. The
// program then goes on to its end, unless its next statement opened another
// dialog before the exit sequence began; the grace period ends that one.
TEST(DemoEnd, HeldInADialogASecondSignalOrTheGracePeriodEndsItAtOnce)
{
    struct Case {
        const char* what;
        int first_signal;
        bool to_group;      // to the demo's process group, as a terminal does
        int second_signal;  // 0: none
        int code;
        double earliest_seconds;  // after the first signal
        bool or_after_grace;      // code may also be the grace period's end
    } cases[] = {
        {"the grace period", SIGTERM, false, 0, 128 + SIGTERM, grace_seconds - 0.5, false},
        {"a second signal", SIGTERM, false, SIGINT, 128 + SIGINT, 0, false},
        {"Ctrl+C in a terminal", SIGINT, true, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapWatch dialogs(private_display());
        DemoRun demo;
        // Without the star, its first drawing asks in the error dialog.
        ASSERT_NO_FATAL_FAILURE(demo.start({.trail_picture = false}, DemoAudio::silent));
        ASSERT_NE(dialogs.next_mapped("Unhandled Error #258", start_timeout_ms), 0u)
            << demo.child.stderr_text();

        long long first_at = monotonic_ms();
        if (c.to_group)
            ASSERT_EQ(kill(-demo.child.group, c.first_signal), 0);
        else
            ASSERT_NO_FATAL_FAILURE(send(demo, c.first_signal));
        if (c.second_signal != 0) {
            usleep(300 * 1000);
            ASSERT_NO_FATAL_FAILURE(send(demo, c.second_signal));
        }
        int code = -1;
        ASSERT_TRUE(demo.ended_within(end_timeout_ms, &code)) << "still running";
        double seconds = (monotonic_ms() - first_at) / 1000.0;
        if (c.or_after_grace && code == 128 + c.first_signal)
            EXPECT_GE(seconds, grace_seconds - 0.5) << "the helper's signal was taken for a second";
        else
            EXPECT_EQ(code, c.code) << demo.child.stderr_text();
        EXPECT_GE(seconds, c.earliest_seconds) << "the exit sequence was given no time";
    }
}

}  // namespace
