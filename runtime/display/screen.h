// The screen: which image the program draws on and the window shows, and the
// hand-over by which a screen change holds the frame builder, so that the
// builder never copies a display image that is being replaced.
//
// Threads: select_screen on the program thread; grant_screen_change on the
// frame builder's (housekeeping) thread. They meet through
// PresentationState::screen_change_state (frames.h) alone.
#pragma once

#include <cstdint>

// Bits of select_screen's passed.
constexpr uint32_t select_screen_first_given = 1;
constexpr uint32_t select_screen_active_given = 4;
constexpr uint32_t select_screen_visual_given = 8;

// Makes the image named by mode_or_handle (a negative image handle) the
// screen. Mode numbers and page switching build multi-page screens, which
// this system does not offer: 5 is raised for them, 258 for a handle that
// names no image.
void select_screen(int32_t mode_or_handle, int32_t colour_switch, int32_t active_page,
                   int32_t visual_page, int32_t fifth, uint32_t passed);

// Frame builder: a screen change waiting for it may go ahead.
void grant_screen_change();
