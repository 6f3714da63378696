// A test's own connection to the X server: finding windows by title, typing
// real keys through XTEST, reading pixels from the screen and asking a window
// to close the way a window manager does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Xlib stays out of this header: its macros (None, Bool, Status) collide with
// GoogleTest's names in test files.
struct _XDisplay;
using XWindowId = unsigned long;

// The title (WM_NAME) of window; empty when it has none.
std::string window_title(_XDisplay* display, XWindowId window);

struct XClient {
    _XDisplay* display = nullptr;

    explicit XClient(const std::string& display_name);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // The first window whose title is title, or 0 when none exists (yet).
    XWindowId find_window(const std::string& title);
    // Waits up to timeout_ms for such a window; 0 when none appeared.
    XWindowId wait_for_window(const std::string& title, int timeout_ms);
    // Sends a key press and release (keysym name as in "Return", "a", "F4")
    // with modifier keysym names held around it ("Alt_L", "Control_L").
    void type_key(const std::string& keysym, const std::vector<std::string>& modifiers = {});
    void key_down(const std::string& keysym);
    void key_up(const std::string& keysym);
    // Moves the pointer to (x, y) on the screen and clicks the first button.
    void click(int x, int y);
    // Gives the keyboard focus to window.
    void focus(XWindowId window);
    // The root window's pixels as 0xRRGGBB words, rows from the top.
    std::vector<uint32_t> screenshot(int* width, int* height);
    // The pixels of one rectangle of the root window, as screenshot gives
    // them; cheap enough to poll a small area every few milliseconds. Empty
    // when the rectangle is not on the screen.
    std::vector<uint32_t> screenshot_area(int left, int top, int width, int height);
    // Paints the rectangle of the root window with colour rgb (0xRRGGBB) and
    // returns once the server has drawn it.
    void fill_root(int left, int top, int width, int height, uint32_t rgb);
    // Sends WM_PROTOCOLS / WM_DELETE_WINDOW to window.
    void request_close(XWindowId window);
    // The window's client area in root coordinates; false when the window is
    // gone.
    bool window_geometry(XWindowId window, int* x, int* y, int* width, int* height);
    // Waits up to timeout_ms until window is mapped and viewable (keyboard
    // focus can only go to such a window).
    bool wait_until_viewable(XWindowId window, int timeout_ms);
    // Whether the server's Caps Lock is on (its lock modifier is set).
    bool caps_lock_on();
    // Presses keysym, holds it for hold_ms, releases it.
    void hold_key(const std::string& keysym, int hold_ms);
};

// Caps Lock set on or off for the scope, off again afterwards.
struct CapsLockSet {
    XClient& x;
    CapsLockSet(XClient& client, bool on) : x(client)
    {
        if (x.caps_lock_on() != on)
            x.type_key("Caps_Lock");
    }
    ~CapsLockSet()
    {
        if (x.caps_lock_on())
            x.type_key("Caps_Lock");
    }
};
