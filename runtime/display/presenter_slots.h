// The presenter's half of the frame hand-over: which slot it shows next.
//
// Threads: the presenter's (the main thread); the tests also run it on a
// thread of their own as the one presenter.
#pragma once

#include <cstdint>

// The slot the presenter shows after take_frame_for_display.
struct FrameTake {
    int32_t slot = -1;     // slot now in state 4, or -1 when no frame exists yet
    bool changed = false;  // a newer ready slot replaced the one on display
};

// The slot-taking half of present_frame, without any graphics calls: the
// newest ready slot newer than the one on display becomes the displayed slot
// and every older ready or displayed slot becomes empty.
FrameTake take_frame_for_display();
