// The screen a program draws on and what the window shows of it: the choice
// of the screen image, showing a frame, full screen.
//
// Threads: the program thread only.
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

// Shows the screen as it is now. Until the first call the runtime shows it by
// itself about 60 times a second; from then on only this call shows it.
void display_frame();

// Bit of set_fullscreen's passed.
constexpr uint32_t set_fullscreen_smooth_given = 1;

// Full-screen statement: kind 0 no option, 1 off, 2 stretch, 3 square
// pixels; bit 0 of passed asks for smoothing.
void set_fullscreen(int32_t kind, uint32_t passed);
