// The screen: which image the program draws on and the window shows, and the
// hand-over by which a screen change holds the frame builder, so that the
// builder never copies a display image that is being replaced.
//
// Threads: select_screen on the program thread; grant_screen_change on the
// frame builder's (housekeeping) thread. They meet through
// PresentationState::screen_change_state (frames.h) alone.
#pragma once

#include <vazizuvo/display.h>

#include <cstdint>

// Frame builder: a screen change waiting for it may go ahead.
void grant_screen_change();
