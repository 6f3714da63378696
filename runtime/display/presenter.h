// The frame presenter: the window's display callback takes the newest ready
// frame slot, makes a texture of it and draws it scaled into the window; a
// self-rearming timer asks for a redisplay about 60 times a second.
//
// Threads: main thread only (inside the window library's event loop), except
// take_frame_for_display, which the tests also run on a thread of their own
// as the one presenter.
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

// Display callback: draws the newest frame if anything changed and swaps
// buffers unless the program is paused.
void present_frame();

// Timer callback: asks for a redisplay and re-arms itself about 60 times a
// second, on a cadence that makes up for late timers. It never sleeps.
void request_redisplay(int value);

// The next draw sets its projection and viewport afresh (window size changed).
void invalidate_drawing_state();
