// A program's window read back as a recorded frame, for tests that compare
// what a windowed program shows with what its recorder draws.
#pragma once

#include "tests/support/recording_files.h"
#include "tests/support/x_client.h"

#include <string>

// What the screen shows over window's client area when that area has the
// frame's size (640 x 480): a window that is not full screen shows its frame
// one to one. Width 0 while the window has another size or is gone.
RgbFrame window_on_screen(XClient& x, XWindowId window);

// How a screen differs from the recorded frame, for a failure's message:
// the count of differing pixels and the first of them.
std::string frame_difference(const RgbFrame& screen, const RgbFrame& recorded);
