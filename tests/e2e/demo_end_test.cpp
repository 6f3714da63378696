// How the demo ends when it cannot run, or when it is asked to from outside
// its window. Without a display, or on a server without OpenGL, every run
// ends with code 1 and the window library's line, never with a crash. A
// signal from the desktop, a terminal or a service manager ends it as closing
// the window does: through the exit sequence, which closes the audio device,
// with code 0, also while it waits in a dialog, whose helper process never
// outlives it. A second signal ends it at once with 128 plus the signal's
// number. Losing the X server ends it with code 1, the sound closed.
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

// Every helper process of the demo's (the dialog's) is gone within
// timeout_ms; describes those still running.
std::string helpers_still_running(const std::vector<pid_t>& helpers, int timeout_ms)
{
    std::string left;
    poll_until(
        [&] {
            left.clear();
            for (pid_t helper : helpers)
                if (process_alive(helper))
                    left += std::to_string(helper) + " ";
            return left.empty();
        },
        timeout_ms, 20);
    return left;
}

// Starts the demo without the star, whose first drawing asks in the error
// dialog, and waits for the dialog and its helper process.
void start_held_in_dialog(DemoRun& demo, MapWatch& dialogs, std::vector<pid_t>* helpers)
{
    // With the sound written to a file, its header tells whether the audio
    // device was closed.
    ASSERT_NO_FATAL_FAILURE(demo.start({.trail_picture = false}, DemoAudio::wave_file));
    ASSERT_NE(dialogs.next_mapped("Unhandled Error #258", start_timeout_ms), 0u)
        << demo.child.stderr_text();
    *helpers = child_processes_of(demo.child.pid);
    ASSERT_FALSE(helpers->empty()) << "the dialog runs in no helper process";
}

// Held in the error dialog, the program takes a request to end as it would
// in the animation: the dialog goes unanswered, and the exit sequence closes
// the sound and ends with code 0, well within the grace period, leaving no
// helper behind. Ctrl+C in a terminal reaches the dialog's helper as well,
// with the same end. A second signal still ends it at once.
TEST(DemoEnd, HeldInADialogASignalEndsItThroughTheExitSequence)
{
    struct Case {
        const char* what;
        int first_signal;
        bool to_group;      // to the demo's process group, as a terminal does
        int second_signal;  // 0: none
    } cases[] = {
        {"SIGTERM", SIGTERM, false, 0},
        {"SIGHUP", SIGHUP, false, 0},
        {"Ctrl+C in a terminal", SIGINT, true, 0},
        {"a second signal", SIGINT, false, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapWatch dialogs(private_display());
        DemoRun demo;
        std::vector<pid_t> helpers;
        ASSERT_NO_FATAL_FAILURE(start_held_in_dialog(demo, dialogs, &helpers));

        // Both signals of a pair reach the program together, stopped, before
        // it can act on the first.
        if (c.second_signal != 0) {
            ASSERT_NO_FATAL_FAILURE(send(demo, SIGSTOP));
        }
        if (c.to_group) {
            ASSERT_EQ(kill(-demo.child.group, c.first_signal), 0);
        } else {
            ASSERT_NO_FATAL_FAILURE(send(demo, c.first_signal));
        }
        if (c.second_signal != 0) {
            ASSERT_NO_FATAL_FAILURE(send(demo, c.second_signal));
            ASSERT_NO_FATAL_FAILURE(send(demo, SIGCONT));
        }
        int code = -1;
        ASSERT_TRUE(demo.ended_within(end_timeout_ms, &code)) << "still running";
        if (c.second_signal != 0) {
            // Held signals reach the program in the kernel's order, not the
            // order sent: the code names whichever it took second.
            EXPECT_TRUE(code == 128 + c.first_signal || code == 128 + c.second_signal)
                << "exit code " << code << ": " << demo.child.stderr_text();
        } else {
            EXPECT_EQ(code, 0) << demo.child.stderr_text();
            WaveSound sound = demo.sound();
            ASSERT_TRUE(sound.ok) << sound.error;
            EXPECT_TRUE(sound.header_complete) << "the sound was not closed";
        }
        EXPECT_EQ(helpers_still_running(helpers, end_timeout_ms), "");
    }
}

// Killed outright, the demo runs no exit sequence, but its dialog's helper
// does not outlive it.
TEST(DemoEnd, KilledInADialogLeavesNoHelperBehind)
{
    MapWatch dialogs(private_display());
    DemoRun demo;
    std::vector<pid_t> helpers;
    ASSERT_NO_FATAL_FAILURE(start_held_in_dialog(demo, dialogs, &helpers));
    ASSERT_NO_FATAL_FAILURE(send(demo, SIGKILL));
    int code = -1;
    ASSERT_TRUE(demo.ended_within(end_timeout_ms, &code));
    EXPECT_EQ(code, 128 + SIGKILL);
    EXPECT_EQ(helpers_still_running(helpers, end_timeout_ms), "");
}

// When the X server goes away under the demo, it ends with code 1 after
// the window system's line, and closes its sound on the way.
TEST(DemoEnd, LosingTheXServerClosesTheSoundAndEndsWithCodeOne)
{
    DemoRun demo;
    ASSERT_NO_FATAL_FAILURE(demo.start({}, DemoAudio::wave_file));
    ASSERT_GE(poll_until([&] { return green_background_pixels(read_frame(*demo.x)) != 0; },
                         start_timeout_ms, 20),
              0)
        << "no animation";
    demo.x.reset();
    stop_private_display();
    int code = -1;
    ASSERT_TRUE(demo.ended_within(end_timeout_ms, &code)) << "still running";
    EXPECT_EQ(code, 1) << demo.child.stderr_text();
    EXPECT_NE(demo.child.stderr_text().find("X server"), std::string::npos)
        << demo.child.stderr_text();
    WaveSound sound = demo.sound();
    ASSERT_TRUE(sound.ok) << sound.error;
    EXPECT_TRUE(sound.header_complete) << "the sound was not closed";
}

}  // namespace
