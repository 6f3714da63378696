// The window library behind one narrow seam: the window, its event loop and
// callbacks, timers, and the few drawing calls the presenter makes. The
// decisions (when to draw, where, which key does what) stay with the display
// and keyboard code; a backend only makes the library calls. platform/glut
// serves every desktop build; platform/headless has no window at all.
//
// Threads: main thread only, inside or around the event loop, unless a
// function says otherwise.
//
// The main thread: the program gives it to the window library once the
// window is set up (window_run_loop). Who keeps it from then on is the
// backend's to say (window_main_thread_owner): a desktop library runs its
// loop on it for the life of the process, while a host such as a browser
// owns it and only calls in, one event or frame at a time, so that nothing
// on the main thread may block or sleep. Either way redisplay is paced by
// the presenter's timer (window_start_timer), about 60 times a second, and
// the program ends through its exit sequence on another thread, never
// through the main thread.
#pragma once

#include <cstdint>

// Keys the window library reports apart from characters.
enum class WindowKey {
    none,  // a key the runtime ignores
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    left, up, right, down, page_up, page_down, home, end, insert,
    left_shift, right_shift, left_ctrl, right_ctrl, left_alt, right_alt,
};

// Modifier bits handed to the character callback with each key.
constexpr int window_modifier_shift = 1;
constexpr int window_modifier_ctrl = 2;
constexpr int window_modifier_alt = 4;

// What the window library calls back; every pointer must be set.
struct WindowCallbacks {
    void (*display)();
    void (*reshape)(int width, int height);
    void (*character_key)(unsigned char character, int modifiers, bool down);
    void (*special_key)(WindowKey key, bool down);
    // The mouse feeds only facilities this runtime does not have; the
    // backend registers no-op handlers for it.
    void (*close)();
};

// Starts the window library and opens a double-buffered window of
// width x height at the top-left corner of the screen, multisampled if asked.
// 0 when the library says the display mode is not possible (no window then),
// else the window's number. An error of the library ends the process with
// code 1 after its line on standard error.
int32_t window_open(const char* title, int32_t width, int32_t height, bool multisample);

// Loads the graphics extensions for the current window. Null when that
// worked, else the library's text for the failure. fbo_supported tells
// whether "GL_EXT_framebuffer_object" is there.
const char* window_load_extensions(bool* fbo_supported);

void window_set_callbacks(const WindowCallbacks& callbacks);

// Calls callback(value) once after about ms milliseconds, from the loop.
void window_start_timer(unsigned ms, void (*callback)(int value), int value);

enum class MainThreadOwner {
    window_loop,  // window_run_loop keeps it until the window is gone
    host,         // window_run_loop returns at once; the host calls in
};

// Who keeps the main thread once window_run_loop is called.
MainThreadOwner window_main_thread_owner();

// Runs the event loop: until the window is closed, or, where the host owns
// the main thread, hands the loop to the host and returns at once.
void window_run_loop();

// Requests carried out from the loop.
void window_resize(int32_t width, int32_t height);
void window_full_screen();
void window_post_redisplay();                  // the current window
void window_post_redisplay_of(int32_t window);  // a window by number
void window_swap_buffers();

// Makes window (when non-zero) the drawing target; with framebuffer objects
// also binds the window's own framebuffer.
void window_select_target(int32_t window, bool fbo_supported);

// Where the presenter puts the whole frame: the window rectangle it covers
// (inclusive corners) and whether it is smoothed. A window system that
// scales pictures itself (a browser's compositor) takes the placement and
// answers true: the presenter then draws the frame 1:1 into a drawing
// surface of the frame's size, nothing more, and the system scales it. A
// backend that answers false has the presenter draw the scaled frame and its
// bars into the whole window.
bool window_place_frame(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        int32_t frame_width, int32_t frame_height, bool smooth);

// True where the screen is a page that a visitor may give any shape (a
// browser): there a request to stretch the frame over the screen keeps its
// pixels square, and stretching stays one Alt+Enter step away.
bool window_stretch_keeps_square_pixels();

// Drawing in window pixels, y growing downwards from the top-left corner,
// untextured colour white, no lighting, depth test, culling or
// multisampling. The clear is of the colour buffer only.
void graphics_set_window_projection(int32_t width, int32_t height);
void graphics_clear_black();

// A new texture, bound, clamped at its edges. Its name is never 0.
uint32_t graphics_new_texture();
void graphics_delete_texture(uint32_t name);
// Uploads level 0 of the bound texture from blue-green-red-alpha bytes.
// False when the graphics library refused it.
bool graphics_upload_texture(const uint8_t* pixels, int32_t width, int32_t height);
// Builds every level of the bound texture from those bytes; 0 on success,
// else the library's error code.
int graphics_build_mipmaps(const uint8_t* pixels, int32_t width, int32_t height);
// Binds name for opaque textured drawing with nearest or linear filtering.
void graphics_use_texture(uint32_t name, bool linear);
// Draws two triangles: six (x, y) window points and their six (u, v)
// texture coordinates.
void graphics_draw_triangles(const float vertices[12], const float coords[12]);
