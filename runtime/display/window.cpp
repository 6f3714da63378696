// Window size and full-screen bookkeeping: the requests, Alt+Enter's cycle
// and the adjustments the presenter makes on every draw. No window library
// calls here; the presenter carries out what adjust_window asks for.
#include "runtime/display/frames.h"
#include "runtime/display/presenter.h"
#include "runtime/display/window.h"

#include "runtime/core/errors.h"
#include "runtime/platform/window_backend.h"

#include <memory>

WindowState window_state;

// Rebuilt from the members' own initializers, so that each default is
// written once, beside its member.
void WindowState::reset()
{
    std::destroy_at(this);
    std::construct_at(this);
}

WindowActions adjust_window(int32_t frame_width, int32_t frame_height)
{
    WindowState& w = window_state;
    WindowActions actions;
    // The request is taken in one read; it is cleared below only if no newer
    // one replaced it meanwhile.
    int32_t request = w.fullscreen_request.load();
    int32_t mode = w.fullscreen_mode.load();

    if (mode == 0 && request == -1) {
        bool frame_size_changed =
            frame_width != w.last_frame_width || frame_height != w.last_frame_height;
        w.last_frame_width = frame_width;
        w.last_frame_height = frame_height;
        if ((w.window_width != frame_width || w.window_height != frame_height) &&
            (w.window_follows_frame != 0 || frame_size_changed)) {
            actions.resize = true;
            actions.resize_width = frame_width;
            actions.resize_height = frame_height;
            actions.redisplay = true;
            w.reshape_pending = 1;
        }
    }
    if (w.reshape_pending == 0 && request != -1) {
        if (request == 0) {
            if (mode != 0) {
                // Asking for the frame size also leaves full screen.
                w.reshape_pending = 1;
                actions.resize = true;
                actions.resize_width = frame_width;
                actions.resize_height = frame_height;
                actions.redisplay = true;
            }
        } else if (mode == 0) {
            actions.full_screen = true;
        }
        w.fullscreen_mode.store(request);
        w.fullscreen_request.compare_exchange_strong(request, -1);
    }
    return actions;
}

void on_reshape(int width, int height)
{
    window_state.window_width = width;
    window_state.window_height = height;
    window_state.reshape_pending = 0;
    window_state.window_reshaped = 1;
    invalidate_drawing_state();
}

void set_fullscreen(int32_t kind, uint32_t passed)
{
    if (error_pending())
        return;
    int32_t mode = 1;
    switch (kind) {
    case 1: mode = 0; break;
    case 3: mode = 2; break;
    default: mode = 1; break;  // 0 (no option) and 2 (stretch)
    }
    if (mode == 1 && window_stretch_keeps_square_pixels())
        mode = 2;
    window_state.fullscreen_smooth.store((passed & set_fullscreen_smooth_given) != 0 ? 1 : 0);
    // A request for the mode in force also withdraws any other request still
    // pending, so the last statement wins.
    window_state.fullscreen_request.store(
        mode != window_state.fullscreen_mode.load() ? mode : -1);
    presentation.force_new_frame.store(1);
}

void cycle_fullscreen()
{
    WindowState& w = window_state;
    int32_t request = w.fullscreen_request.load();
    int32_t mode = request != -1 ? request : w.fullscreen_mode.load();
    bool smooth = w.fullscreen_smooth.load() != 0;
    // Steps: 0 window, 1 stretch, 2 stretch smoothed, 3 square pixels,
    // 4 square pixels smoothed.
    int32_t step = mode == 0 ? 0 : (mode == 1 ? 1 : 3) + (smooth ? 1 : 0);
    step = (step + 1) % 5;
    static constexpr int32_t step_mode[5] = {0, 1, 1, 2, 2};
    static constexpr int32_t step_smooth[5] = {0, 0, 1, 0, 1};
    w.fullscreen_smooth.store(step_smooth[step]);
    int32_t next = step_mode[step];
    w.fullscreen_request.store(next != w.fullscreen_mode.load() ? next : -1);
    presentation.force_new_frame.store(1);
}
