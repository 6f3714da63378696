// The frame presenter: the window's display callback takes the newest ready
// frame slot, makes a texture of it and draws it scaled into the window; a
// self-rearming timer asks for a redisplay about 60 times a second.
//
// Threads: main thread only (inside the window library's event loop).
#pragma once

#include <cstdint>

// Display callback: draws the newest frame if anything changed and swaps
// buffers unless the program is paused.
void present_frame();

// Timer callback: asks for a redisplay and re-arms itself about 60 times a
// second, on a cadence that makes up for late timers. It never sleeps.
void request_redisplay(int value);

// The next draw sets its projection and viewport afresh (window size changed).
void invalidate_drawing_state();
