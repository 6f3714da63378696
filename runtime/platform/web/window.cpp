// The window in a browser: the page's canvas with a WebGL 2 context, paced by
// the browser's animation frames. The page owns the main thread, so
// window_run_loop only registers the frame callback and returns; every
// callback then runs as one browser event and must never wait.
//
// The page's screen (#screen) covers the whole viewport and is what the
// program sees as its window: its size in device pixels is what the reshape
// callback reports, whatever size the program asks for. The canvas inside it
// holds only the frame, at the frame's own size; the browser's compositor
// scales it to the place the presenter gives it, so each frame costs one
// upload and one unscaled draw of its own pixels. A place a few device
// pixels larger than a whole multiple of the frame shows it at that
// multiple, so that its pixels are all one size.
#include "runtime/platform/window_backend.h"

#include "runtime/platform/platform.h"
#include "runtime/platform/web/web_backend.h"

#include <emscripten/em_js.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The canvas at its place on the screen, in CSS pixels, scaled by the
// browser with the nearest pixel or smoothly.
EM_JS(void, web_place_canvas, (double left, double top, double width, double height, int smooth), {
    var style = document.querySelector('#canvas').style;
    style.left = left + 'px';
    style.top = top + 'px';
    style.width = width + 'px';
    style.height = height + 'px';
    style.imageRendering = smooth ? 'auto' : 'pixelated';
});

// Marked once, when the first frame reaches the canvas, in the page's own
// timeline (milliseconds from navigation), where a benchmark or a test can
// read it.
EM_JS(void, web_mark_first_frame, (), {
    if (performance.getEntriesByName('demo-first-frame').length === 0)
        performance.mark('demo-first-frame');
});

namespace {

// How much larger than a whole multiple of the frame, in device pixels each
// way, a place with square pixels may be and still show the frame at that
// multiple. A page's size is seldom a multiple to the pixel, and a border of
// a few black pixels shows far less than a column of frame pixels one wider
// than the rest.
constexpr int whole_multiple_slack = 4;

struct WebWindow {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    WindowCallbacks callbacks{};
    bool callbacks_set = false;
    bool first_frame_marked = false;
    // The size last reported through the reshape callback; 0 before the first.
    int reported_width = 0;
    int reported_height = 0;
    // The program asked for a size: the next frame reports the size there is,
    // changed or not, as a window library answers every resize.
    bool resize_asked = false;
    // The frame's size and place as last given to the canvas; the page is
    // touched only when one of them changes.
    int frame_width = 0;
    int frame_height = 0;
    int place[4] = {0, 0, 0, 0};
    bool smooth = false;
    bool placed = false;
};

WebWindow window;

struct Timer {
    void (*callback)(int value);
    int value;
};

void on_timer(void* data)
{
    Timer timer = *static_cast<Timer*>(data);
    delete static_cast<Timer*>(data);
    if (!web_program_ended())
        timer.callback(timer.value);
}

// The screen's displayed size in device pixels; at least one pixel each way.
void displayed_size(int* width, int* height)
{
    double css_width = 0.0;
    double css_height = 0.0;
    emscripten_get_element_css_size(web_screen, &css_width, &css_height);
    double ratio = emscripten_get_device_pixel_ratio();
    *width = std::max(1, static_cast<int>(std::lround(css_width * ratio)));
    *height = std::max(1, static_cast<int>(std::lround(css_height * ratio)));
}

// Reports a new screen size (or any size after a resize request) through the
// reshape callback; the presenter redraws on the same animation frame.
void follow_displayed_size()
{
    if (!window.callbacks_set)
        return;
    int width = 0;
    int height = 0;
    displayed_size(&width, &height);
    if (width == window.reported_width && height == window.reported_height &&
        !window.resize_asked)
        return;
    window.reported_width = width;
    window.reported_height = height;
    window.resize_asked = false;
    window.callbacks.reshape(width, height);
}

EM_BOOL on_animation_frame(double, void*)
{
    if (web_program_ended())
        return EM_FALSE;  // the loop stops here
    follow_displayed_size();
    // Every animation frame asks the presenter, which draws only when a new
    // frame is ready: waiting for the redisplay timer, whose calls drift
    // against the browser's frames, would hold a ready frame back by one
    // and let the next overtake it.
    if (window.callbacks_set)
        window.callbacks.display();
    return EM_TRUE;
}

// Leaving or reloading the page closes the window.
const char* on_leaving_page(int, const void*, void*)
{
    if (window.callbacks_set && !web_program_ended())
        window.callbacks.close();
    return nullptr;  // no question to the user
}

// Mouse events feed nothing in this runtime; they are left to the page.

// The place (inclusive corners, device pixels) shrunk to the largest whole
// multiple of the frame within whole_multiple_slack of it, centred in it,
// when its pixels are square: its sizes are the frame's times one scale, to
// within the pixel either side may have been rounded by. Any other place
// stays as it is.
void snap_to_whole_multiple(int place[4], int frame_width, int frame_height)
{
    if (frame_width <= 0 || frame_height <= 0)
        return;
    long long width = place[2] - place[0] + 1;
    long long height = place[3] - place[1] + 1;
    if (std::llabs(width * frame_height - height * frame_width) >= frame_width + frame_height)
        return;
    long long multiple = std::min(width / frame_width, height / frame_height);
    long long spare_x = width - multiple * frame_width;
    long long spare_y = height - multiple * frame_height;
    if (multiple < 1 || spare_x > whole_multiple_slack || spare_y > whole_multiple_slack)
        return;
    place[0] += static_cast<int>(spare_x / 2);
    place[1] += static_cast<int>(spare_y / 2);
    place[2] = place[0] + static_cast<int>(multiple * frame_width) - 1;
    place[3] = place[1] + static_cast<int>(multiple * frame_height) - 1;
}

}  // namespace

// The title stays the page's, which names the program. Multisampling is never
// asked of the browser: the frame is one axis-aligned quad on whole pixels,
// which it does not change, and a software renderer would pay for every
// sample. Nothing reads depth, and the page behind the canvas must not show
// through the frame's alpha.
int32_t window_open(const char*, int32_t, int32_t, bool)
{
    web_note_sound();

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    window.context = emscripten_webgl_create_context(web_canvas, &attributes);
    if (window.context <= 0) {
        write_error_line("This browser cannot draw with WebGL 2 on the page's canvas.");
        return 0;
    }
    emscripten_webgl_make_context_current(window.context);
    return 1;
}

void window_set_callbacks(const WindowCallbacks& given)
{
    window.callbacks = given;
    window.callbacks_set = true;
    web_listen_to_keys(given);
    emscripten_set_beforeunload_callback(nullptr, on_leaving_page);
}

void window_start_timer(unsigned ms, void (*callback)(int value), int value)
{
    emscripten_set_timeout(on_timer, static_cast<double>(ms), new Timer{callback, value});
}

MainThreadOwner window_main_thread_owner()
{
    return MainThreadOwner::host;
}

void window_run_loop()
{
    emscripten_request_animation_frame_loop(on_animation_frame, nullptr);
}

// The view stays the page's: the size asked for is answered with the size
// there is. A size is asked for when the program goes back to a window,
// which in a browser means leaving full screen.
void window_resize(int32_t, int32_t)
{
    window.resize_asked = true;
    web_leave_full_screen();
}

// The canvas already fills the page. The browser's own full screen needs a
// gesture this call does not come with; the Alt+Enter key handler asks for it.
void window_full_screen() {}

// Every animation frame already asks the presenter (on_animation_frame).
void window_post_redisplay() {}
void window_post_redisplay_of(int32_t) {}

// The browser shows what was drawn when the frame callback returns; there is
// no back buffer to swap.
void window_swap_buffers()
{
    if (!window.first_frame_marked) {
        window.first_frame_marked = true;
        web_mark_first_frame();
    }
}

bool window_place_frame(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        int32_t frame_width, int32_t frame_height, bool smooth)
{
    if (frame_width != window.frame_width || frame_height != window.frame_height) {
        emscripten_set_canvas_element_size(web_canvas, frame_width, frame_height);
        window.frame_width = frame_width;
        window.frame_height = frame_height;
    }
    int place[4] = {left, top, right, bottom};
    snap_to_whole_multiple(place, frame_width, frame_height);
    if (!window.placed || smooth != window.smooth ||
        !std::equal(place, place + 4, window.place)) {
        double ratio = emscripten_get_device_pixel_ratio();
        web_place_canvas(place[0] / ratio, place[1] / ratio, (place[2] - place[0] + 1) / ratio,
                         (place[3] - place[1] + 1) / ratio, smooth ? 1 : 0);
        std::copy(place, place + 4, window.place);
        window.smooth = smooth;
        window.placed = true;
    }
    return true;
}

// A page can take any shape, so the frame keeps square pixels unless the
// visitor picks stretching.
bool window_stretch_keeps_square_pixels()
{
    return true;
}

// One canvas, drawn straight into.
void window_select_target(int32_t, bool) {}
