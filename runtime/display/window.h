// The program's one window: its size, full-screen modes and the requests
// that change them, and the reshape callback.
//
// Threads: the window library's callbacks, cycle_fullscreen and the presenter
// run on the main thread. set_fullscreen runs on the program thread and only
// writes fullscreen_request, fullscreen_smooth and force_new_frame; those and
// fullscreen_mode (which it reads) are atomic.
#pragma once

#include <vazizuvo/display.h>

#include <atomic>
#include <cstdint>

struct WindowState {
    // Client size last reported by the reshape callback. Main thread.
    int32_t window_width = 640;
    int32_t window_height = 400;
    // A size change was asked for and its reshape callback has not come yet.
    // Main thread.
    int32_t reshape_pending = 1;
    // Set by the reshape callback; cleared when the presenter draws. Main
    // thread.
    int32_t window_reshaped = 0;
    // While windowed, the client size is forced to the frame size. Main thread.
    int32_t window_follows_frame = 1;
    // Frame size seen by the previous presentation. Main thread.
    int32_t last_frame_width = 640;
    int32_t last_frame_height = 400;
    // Mode in force: 0 window, 1 stretch, 2 square pixels. Main thread
    // writes; the program thread's set_fullscreen reads.
    std::atomic<int32_t> fullscreen_mode{0};
    // Requested mode, -1 when none is pending. Program thread and main thread
    // write; the presenter takes it.
    std::atomic<int32_t> fullscreen_request{-1};
    // Full screen is drawn with linear filtering. Program thread and main
    // thread write; the presenter reads.
    std::atomic<int32_t> fullscreen_smooth{0};

    // The window library's window number; 0 before creation and after the
    // window was closed. Main thread.
    int32_t window_id = 0;
    // "GL_EXT_framebuffer_object" is supported: selecting the window as the
    // drawing target also binds framebuffer 0. Main thread.
    bool framebuffer_object_supported = false;

    void reset();
};

extern WindowState window_state;

// What the presenter must ask of the window library after the window
// adjustments.
struct WindowActions {
    bool resize = false;  // ask for a client size of resize_width x resize_height
    int32_t resize_width = 0;
    int32_t resize_height = 0;
    bool full_screen = false;  // make the window full screen
    bool redisplay = false;    // ask for another redisplay
};

// The window adjustments of every draw, for a frame of frame_width x
// frame_height: the window follows the frame size, and a pending full-screen
// request is carried out once no earlier size change is pending. Updates the
// window state; the caller makes the window library calls. Main thread.
WindowActions adjust_window(int32_t frame_width, int32_t frame_height);

// Reshape callback: stores the new client size.
void on_reshape(int width, int height);

// Alt+Enter: steps to the next full-screen mode. Main thread.
void cycle_fullscreen();
