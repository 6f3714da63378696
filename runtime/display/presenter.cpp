// present_frame and its redisplay timer: the newest frame becomes a texture
// and is drawn through the view mapping, with black bars in square-pixel
// mode; nothing is drawn or swapped when nothing changed.
#include "runtime/display/presenter.h"

#include "runtime/core/core_state.h"
#include "runtime/display/frames.h"
#include "runtime/display/redisplay_timing.h"
#include "runtime/display/texture.h"
#include "runtime/display/view.h"
#include "runtime/display/window.h"
#include "runtime/platform/platform.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

namespace {

// Frames per second the redisplay timer aims at.
constexpr int32_t display_rate = 60;

void set_drawing_state(int32_t width, int32_t height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Window pixels, y growing downwards from the top-left corner.
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The frame is one axis-aligned quad on whole pixels sampled once per
    // pixel, so multisampling adds nothing to the picture; a software
    // renderer would still rasterise every sample of it.
    glDisable(GL_MULTISAMPLE);
    presentation.drawing_state_valid = true;
}

void select_window_as_target()
{
    if (window_state.glut_window != 0)
        glutSetWindow(window_state.glut_window);
    if (window_state.framebuffer_object_supported)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void set_filter(bool linear)
{
    GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// Makes the texture of the slot on display unless it already exists. False
// when there is nothing to draw.
bool ensure_frame_texture(const FrameSlot& slot, int64_t order)
{
    PresentationState& p = presentation;
    if (p.current_texture != 0 && p.texture_order == order)
        return true;
    if (p.current_texture != 0) {
        GLuint old = p.current_texture;
        glDeleteTextures(1, &old);
        p.current_texture = 0;
    }
    if (!slot.pixels) {
        show_message_box("Alert", "Invalid software_screen_hardware_frame!", MessageBoxButtons::ok);
        return false;
    }
    FrameTexture texture;
    if (!make_frame_texture(slot.pixels.get(), slot.width, slot.height, &texture)) {
        show_message_box("Alert", "Invalid software_screen_hardware_frame!!",
                         MessageBoxButtons::ok);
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
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, p.current_texture);
    set_filter(view.smooth != 0 || p.texture_mipmapped);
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
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    if (p.bar_texture == 0) {
        static const uint8_t black[4] = {0, 0, 0, 0};
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, black);
        p.bar_texture = name;
    }
    glBindTexture(GL_TEXTURE_2D, p.bar_texture);
    set_filter(false);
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

void carry_out(const WindowActions& actions)
{
    if (actions.resize)
        glutReshapeWindow(actions.resize_width, actions.resize_height);
    if (actions.full_screen)
        glutFullScreen();
    if (actions.redisplay)
        glutPostRedisplay();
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

    select_window_as_target();
    if (!p.drawing_state_valid)
        set_drawing_state(w.window_width, w.window_height);
    bool have_texture = ensure_frame_texture(slot, order);
    // Only the window's pixels that the frame leaves free need clearing to
    // black; nothing reads the depth buffer. On a software renderer a clear
    // costs as much as drawing.
    if (!have_texture || !covers_window(frame_rect(view), w.window_width, w.window_height)) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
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
            glutSwapBuffers();
    }
    p.presenting = false;
    // The graphics driver is fully loaded once the window has been drawn.
    window_setup_finished();
}

void request_redisplay(int)
{
    if (window_state.glut_window == 0)
        return;  // the window was closed; nothing is left to draw into
    int32_t entry_ms = clock_ms();
    glutPostWindowRedisplay(window_state.glut_window);
    int32_t period = 1000 / display_rate;
    sleep_ms(4);
    int32_t delay =
        next_redisplay_delay(presentation.redisplay, entry_ms, clock_ms(), period);
    glutTimerFunc(static_cast<unsigned>(delay), request_redisplay, 0);
}
