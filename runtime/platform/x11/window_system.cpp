// Pause, Break and Shift+Tab on X11. They reach the window as key events
// that the window library drops (Shift+Tab comes as the keysym ISO_Left_Tab,
// which gives no character), so a second connection selects key events on
// the same window and picks them out. The window library's own connection is
// asked for detectable auto-repeat, so a held key repeats as presses only.
// The renderer query asks the GLX driver before any drawing context exists.
#include "runtime/platform/window_system.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>

namespace {

struct PauseWatch {
    Display* connection = nullptr;
    Window window = 0;
    // Whether the Pause key's press was reported as Break, so its release is
    // reported as the same key whatever Ctrl does in between.
    bool pressed_as_break = false;
    // A Tab press was reported as Shift+Tab and its release is still due.
    bool shift_tab_held = false;
};

PauseWatch watch;

}  // namespace

bool window_system_attach()
{
    Display* own = glXGetCurrentDisplay();
    Window window = glXGetCurrentDrawable();
    if (own == nullptr || window == 0)
        return false;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(own, True, &supported);

    watch.connection = XOpenDisplay(DisplayString(own));
    if (watch.connection == nullptr)
        return false;
    watch.window = window;
    XkbSetDetectableAutoRepeat(watch.connection, True, &supported);
    XSelectInput(watch.connection, window, KeyPressMask | KeyReleaseMask);
    XFlush(watch.connection);
    return true;
}

void window_system_poll(void (*handler)(WindowSystemKey key, bool down))
{
    if (watch.connection == nullptr)
        return;
    while (XPending(watch.connection) > 0) {
        XEvent event;
        XNextEvent(watch.connection, &event);
        if (event.type != KeyPress && event.type != KeyRelease)
            continue;
        bool down = event.type == KeyPress;
        if (XLookupKeysym(&event.xkey, 1) == XK_ISO_Left_Tab) {
            // Only with Shift does the window library lose the key; the
            // release ends what the press began, whatever Shift does between.
            if (down && (event.xkey.state & ShiftMask) != 0)
                watch.shift_tab_held = true;
            else if (down || !watch.shift_tab_held)
                continue;
            else
                watch.shift_tab_held = false;
            handler(WindowSystemKey::shift_tab, down);
            continue;
        }
        if (XLookupKeysym(&event.xkey, 0) != XK_Pause)
            continue;
        if (down)
            watch.pressed_as_break = (event.xkey.state & ControlMask) != 0;
        handler(watch.pressed_as_break ? WindowSystemKey::break_key : WindowSystemKey::pause, down);
    }
}

// The window library's close callback reports the close on X11.
bool window_system_take_close_request()
{
    return false;
}

void window_system_detach()
{
    if (watch.connection != nullptr)
        XCloseDisplay(watch.connection);
    watch = PauseWatch{};
}

bool window_system_software_renderer()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    int screen = DefaultScreen(display);
    const char* extensions = glXQueryExtensionsString(display, screen);
    auto query = reinterpret_cast<PFNGLXQUERYRENDERERINTEGERMESAPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
    unsigned accelerated = 1;
    bool known = extensions != nullptr && std::strstr(extensions, "GLX_MESA_query_renderer") &&
                 query != nullptr &&
                 query(display, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated);
    XCloseDisplay(display);
    return known && accelerated == 0;
}
