// Where the frame lands in the window: the view mapping for the window's
// size and full-screen settings, and the mapping of frame rectangles into
// window pixels.
//
// Threads: pure functions; the presenter calls them on the main thread.
#pragma once

#include <cstdint>

struct ViewMapping {
    // Window rectangle (inclusive) that the whole frame covers.
    int32_t dest_x0 = 0, dest_y0 = 0, dest_x1 = 0, dest_y1 = 0;
    int32_t view_width = 0, view_height = 0;
    float scale_x = 1.0f, scale_y = 1.0f;
    int32_t smooth = 0;  // draw with linear filtering
    int32_t bars = 0;    // 0 none, 1 left and right, 2 above and below
};

// An inclusive rectangle in window pixels.
struct WindowRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The mapping of a frame_width x frame_height frame into a window of
// window_width x window_height in fullscreen_mode (0 window, 1 stretch,
// 2 square pixels) with the given smoothing.
ViewMapping compute_view(int32_t frame_width, int32_t frame_height, int32_t window_width,
                         int32_t window_height, int32_t fullscreen_mode, bool fullscreen_smooth);

// The window rectangle that the inclusive frame rectangle (x0, y0)-(x1, y1)
// covers under view.
WindowRect map_frame_rect(const ViewMapping& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The rectangle covers every pixel of a window_width x window_height window,
// so nothing drawn before it can show.
bool covers_window(const WindowRect& rect, int32_t window_width, int32_t window_height);
