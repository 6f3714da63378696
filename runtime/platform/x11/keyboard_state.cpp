// The lock and modifier keys as the X server sees them, through a connection
// of our own: the lock states by indicator name (which indicator bit a lock
// uses depends on the keymap) and the held keys from the key map.
//
// Threads: the main thread at start-up, then the housekeeping thread; the
// connection is used under its own lock, so callers may overlap.
#include "runtime/platform/platform.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <mutex>

namespace {

struct X11KeyboardConnection {
    std::mutex lock;  // guards everything below
    Display* display = nullptr;
    // Set once opening has failed: a server that was not there at the first
    // look is not asked for again on every housekeeping pass.
    bool unavailable = false;
    Atom caps_lock = None, num_lock = None, scroll_lock = None;
    // Key codes of the keys whose held state is asked for; 0 when the
    // keymap has no such key.
    KeyCode scroll_lock_key = 0;
    KeyCode left_shift = 0, right_shift = 0;
    KeyCode left_ctrl = 0, right_ctrl = 0;
    KeyCode left_alt = 0, right_alt = 0;
};

X11KeyboardConnection x11_keyboard;

bool open_connection(X11KeyboardConnection& c)
{
    if (c.display)
        return true;
    if (c.unavailable)
        return false;
    c.display = XOpenDisplay(nullptr);
    if (!c.display) {
        c.unavailable = true;
        return false;
    }
    c.caps_lock = XInternAtom(c.display, "Caps Lock", False);
    c.num_lock = XInternAtom(c.display, "Num Lock", False);
    c.scroll_lock = XInternAtom(c.display, "Scroll Lock", False);
    c.scroll_lock_key = XKeysymToKeycode(c.display, XK_Scroll_Lock);
    c.left_shift = XKeysymToKeycode(c.display, XK_Shift_L);
    c.right_shift = XKeysymToKeycode(c.display, XK_Shift_R);
    c.left_ctrl = XKeysymToKeycode(c.display, XK_Control_L);
    c.right_ctrl = XKeysymToKeycode(c.display, XK_Control_R);
    c.left_alt = XKeysymToKeycode(c.display, XK_Alt_L);
    c.right_alt = XKeysymToKeycode(c.display, XK_Alt_R);
    return true;
}

// A keymap without the named indicator has that lock off.
bool indicator_on(Display* display, Atom name)
{
    Bool on = False;
    if (!XkbGetNamedIndicator(display, name, nullptr, &on, nullptr, nullptr))
        return false;
    return on != False;
}

bool key_down_in(const char (&keys)[32], KeyCode code)
{
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

}  // namespace

bool read_keyboard_state(KeyboardSnapshot* out)
{
    X11KeyboardConnection& c = x11_keyboard;
    std::lock_guard<std::mutex> guard(c.lock);
    if (!open_connection(c))
        return false;
    KeyboardSnapshot snapshot;
    snapshot.caps_lock_on = indicator_on(c.display, c.caps_lock);
    snapshot.num_lock_on = indicator_on(c.display, c.num_lock);
    snapshot.scroll_lock_on = indicator_on(c.display, c.scroll_lock);
    char keys[32] = {};
    XQueryKeymap(c.display, keys);
    snapshot.scroll_lock_held = key_down_in(keys, c.scroll_lock_key);
    snapshot.left_shift_held = key_down_in(keys, c.left_shift);
    snapshot.right_shift_held = key_down_in(keys, c.right_shift);
    snapshot.left_ctrl_held = key_down_in(keys, c.left_ctrl);
    snapshot.right_ctrl_held = key_down_in(keys, c.right_ctrl);
    snapshot.left_alt_held = key_down_in(keys, c.left_alt);
    snapshot.right_alt_held = key_down_in(keys, c.right_alt);
    *out = snapshot;
    return true;
}
