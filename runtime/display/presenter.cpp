// present_frame and its redisplay timer: the newest frame becomes a texture
// and is drawn through the view mapping, with black bars in square-pixel
// mode; nothing is drawn or swapped when nothing changed.
#include "runtime/display/presenter.h"

#include "runtime/core/core_state.h"
#include "runtime/display/frames.h"
#include "runtime/display/presenter_slots.h"
#include "runtime/display/redisplay_timing.h"
#include "runtime/display/texture.h"
#include "runtime/display/view.h"
#include "runtime/display/window.h"
#include "runtime/platform/platform.h"
#include "runtime/platform/window_backend.h"

namespace {

// Frames per second the redisplay timer aims at.
constexpr int32_t display_rate = 60;

void set_drawing_state(int32_t width, int32_t height)
{
    graphics_set_window_projection(width, height);
    presentation.drawing_state_valid = true;
}

// Makes the texture of the slot on display unless it already exists. False
// when there is nothing to draw.
bool ensure_frame_texture(const FrameSlot& slot, int64_t order)
{
    PresentationState& p = presentation;
    if (p.current_texture != 0 && p.texture_order == order)
        return true;
    if (p.current_texture != 0) {
        graphics_delete_texture(p.current_texture);
        p.current_texture = 0;
    }
    if (!slot.pixels) {
        show_message_box("Alert", "Invalid software_screen_hardware_frame!", MessageBoxButtons::ok,
                         MessageBoxOwner::none);
        return false;
    }
    FrameTexture texture;
    if (!make_frame_texture(slot.pixels.get(), slot.width, slot.height, &texture)) {
        show_message_box("Alert", "Invalid software_screen_hardware_frame!!",
                         MessageBoxButtons::ok, MessageBoxOwner::none);
        return false;
    }
    p.current_texture = texture.name;
    p.texture_width = texture.width;
    p.texture_height = texture.height;
    p.texture_mipmapped = texture.mipmapped;
    p.texture_order = order;
    return true;
}

WindowRect frame_rect(const ViewMapping& view)
{
    return map_frame_rect(view, 0, 0, presentation.frame_width - 1,
                          presentation.frame_height - 1);
}

void draw_frame(const ViewMapping& view)
{
    PresentationState& p = presentation;
    graphics_use_texture(p.current_texture, view.smooth != 0 || p.texture_mipmapped);
    int32_t x1 = p.frame_width - 1;
    int32_t y1 = p.frame_height - 1;
    WindowRect rect = frame_rect(view);
    draw_textured_rect(rect.left, rect.top, rect.right, rect.bottom, 0.0f, 0.0f,
                       static_cast<float>(x1), static_cast<float>(y1), p.texture_width,
                       p.texture_height);
}

void draw_bars(const ViewMapping& view, int32_t window_width, int32_t window_height)
{
    PresentationState& p = presentation;
    if (p.bar_texture == 0) {
        static const uint8_t black[4] = {0, 0, 0, 0};
        p.bar_texture = graphics_new_texture();
        graphics_upload_texture(black, 1, 1);
    }
    graphics_use_texture(p.bar_texture, false);
    if (view.bars == 1) {
        if (view.dest_x0 > 0)
            draw_textured_rect(0, 0, view.dest_x0 - 1, window_height - 1, 0, 0, 0, 0, 1, 1);
        if (view.dest_x1 < window_width - 1)
            draw_textured_rect(view.dest_x1 + 1, 0, window_width - 1, window_height - 1, 0, 0, 0,
                               0, 1, 1);
    } else if (view.bars == 2) {
        if (view.dest_y0 > 0)
            draw_textured_rect(0, 0, window_width - 1, view.dest_y0 - 1, 0, 0, 0, 0, 1, 1);
        if (view.dest_y1 < window_height - 1)
            draw_textured_rect(0, view.dest_y1 + 1, window_width - 1, window_height - 1, 0, 0, 0,
                               0, 1, 1);
    }
}

// Hands the frame's place in the window to a window system that scales it
// itself; the frame is then drawn unscaled into a surface of its own size,
// and the window's projection is set again should the system stop scaling.
bool place_frame(const ViewMapping& view)
{
    PresentationState& p = presentation;
    WindowRect rect = frame_rect(view);
    bool smooth = view.smooth != 0 || p.texture_mipmapped;
    if (!window_place_frame(rect.left, rect.top, rect.right, rect.bottom, p.frame_width,
                            p.frame_height, smooth))
        return false;
    graphics_set_window_projection(p.frame_width, p.frame_height);
    p.drawing_state_valid = false;
    graphics_use_texture(p.current_texture, false);
    draw_textured_rect(0, 0, p.frame_width - 1, p.frame_height - 1, 0.0f, 0.0f,
                       static_cast<float>(p.frame_width - 1),
                       static_cast<float>(p.frame_height - 1), p.texture_width, p.texture_height);
    return true;
}

void carry_out(const WindowActions& actions)
{
    if (actions.resize)
        window_resize(actions.resize_width, actions.resize_height);
    if (actions.full_screen)
        window_full_screen();
    if (actions.redisplay)
        window_post_redisplay();
}

void present_taken_frame(const FrameTake& take)
{
    PresentationState& p = presentation;
    WindowState& w = window_state;
    const FrameSlot& slot = p.slots[take.slot];
    int64_t order = slot.order();
    p.frame_width = slot.width;
    p.frame_height = slot.height;
    w.window_reshaped = 0;

    carry_out(adjust_window(p.frame_width, p.frame_height));
    ViewMapping view = compute_view(p.frame_width, p.frame_height, w.window_width,
                                    w.window_height, w.fullscreen_mode.load(),
                                    w.fullscreen_smooth.load() != 0);

    window_select_target(w.window_id, w.framebuffer_object_supported);
    bool have_texture = ensure_frame_texture(slot, order);
    if (have_texture && place_frame(view))
        return;
    if (!p.drawing_state_valid)
        set_drawing_state(w.window_width, w.window_height);
    // Only the window's pixels that the frame leaves free need clearing to
    // black; nothing reads the depth buffer. On a software renderer a clear
    // costs as much as drawing.
    if (!have_texture || !covers_window(frame_rect(view), w.window_width, w.window_height)) {
        graphics_clear_black();
    }
    if (have_texture)
        draw_frame(view);
    if (view.bars != 0)
        draw_bars(view, w.window_width, w.window_height);
}

}  // namespace

void invalidate_drawing_state()
{
    presentation.drawing_state_valid = false;
}

void present_frame()
{
    PresentationState& p = presentation;
    if (p.presenting)
        return;
    p.presenting = true;
    FrameTake take = take_frame_for_display();
    int64_t last_order = p.last_frame_order.load(std::memory_order_acquire);
    bool unchanged = p.rendered_frame_order == last_order && !take.changed &&
                     window_state.fullscreen_request.load() == -1 &&
                     window_state.window_reshaped == 0;
    if (take.slot >= 0 && !unchanged) {
        present_taken_frame(take);
        p.rendered_frame_order = last_order;
        // While paused the window keeps the picture it had.
        if ((core.suspend_flags.load() & 1) == 0)
            window_swap_buffers();
    }
    p.presenting = false;
    // The graphics driver is fully loaded once the window has been drawn.
    window_setup_finished();
}

void request_redisplay(int)
{
    if (window_state.window_id == 0)
        return;  // the window was closed; nothing is left to draw into
    int32_t entry_ms = clock_ms();
    window_post_redisplay_of(window_state.window_id);
    // The main thread never sleeps here: it serves the window, and a host
    // that owns it (window_backend.h) cannot wait.
    int32_t period = 1000 / display_rate;
    int32_t delay =
        next_redisplay_delay(presentation.redisplay, entry_ms, clock_ms(), period);
    window_start_timer(static_cast<unsigned>(delay), request_redisplay, 0);
}
