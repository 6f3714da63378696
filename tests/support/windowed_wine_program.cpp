#include "tests/support/windowed_wine_program.h"

#include <gtest/gtest.h>

#include <fstream>

void WindowedWineProgram::start(const WindowsCopy& copy, const std::string& exe, int timeout_ms)
{
    ASSERT_NE(x.display, nullptr);
    wave_path = copy.path("out.wav");
    std::ofstream(copy.path("alsoft.ini"))
        << "[general]\ndrivers=wave\nfrequency=44100\nsample-type=int16\ndither=false\n"
           "[wave]\nfile="
        << windows_path(wave_path) << "\n";
    // The prefix first, so its making is no part of the program's start.
    ASSERT_TRUE(wine_prefix_ready());
    program = start_windows_program(copy.path(exe), {},
                                    {{"DISPLAY", display},
                                     {"ALSOFT_DRIVERS", "wave"},
                                     {"ALSOFT_CONF", windows_path(copy.path("alsoft.ini"))}},
                                    "/");
    window = windows.next_mapped("Untitled", timeout_ms);
    ASSERT_NE(window, 0u) << program.stderr_text();
    ASSERT_TRUE(x.wait_until_viewable(window, 10000));
    // Without a window manager keys reach only the focused window.
    x.focus(window);
}
