// A Windows program of the build started under Wine as a user starts it, in
// a window of its own on the private display: from a copy in a folder of
// its own, launched from elsewhere (so it finds its media by its own path),
// its sound going to OpenAL Soft's wave writer in that folder (44.1 kHz,
// 16-bit stereo), and the keyboard's focus given to its window.
#pragma once

#include "tests/support/map_watch.h"
#include "tests/support/process.h"
#include "tests/support/wine.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <string>

struct WindowedWineProgram {
    std::string display = private_display();
    XClient x{display};
    MapWatch windows{display};
    ChildProcess program;
    XWindowId window = 0;
    std::string wave_path;  // the sound, as the wave writer writes it

    // Starts exe of copy and waits up to timeout_ms for its window "Untitled"
    // to be mapped and viewable. A fatal test failure when it is not:
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void start(const WindowsCopy& copy, const std::string& exe, int timeout_ms);
};
