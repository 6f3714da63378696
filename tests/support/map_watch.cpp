/*
 * Watches an X server's top-level windows on a connection of its own, which listens for the root
 * window's substructure notifications. next_mapped first drains the events already queued,
 * comparing the title of each mapped window. Between drains it waits on the connection's socket
 * for at most 50 ms at a time, until the deadline.
 */
#include "tests/support/map_watch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include "tests/support/process.h"
#include "tests/support/x_client.h"

namespace {

int ignore_errors(Display*, XErrorEvent*)
{
    return 0;  // a window may be gone by the time we ask its title
}

}  // namespace

MapWatch::MapWatch(const std::string& display_name)
{
    display = XOpenDisplay(display_name.c_str());
    if (display) {
        // Xlib's error handler applies to the whole process, so from here on X errors on every
        // connection are ignored.
        XSetErrorHandler(ignore_errors);
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        // The sync makes the server apply the selection before the constructor returns, so every
        // mapping after construction is reported.
        XSync(display, False);
    }
}

MapWatch::~MapWatch()
{
    if (display)
        XCloseDisplay(display);
}

XWindowId MapWatch::next_mapped(const std::string& title, int timeout_ms)
{
    if (!display)
        return 0;
    long long deadline = monotonic_ms() + timeout_ms;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // Events for other windows are consumed here and lost, so a later call sees only
            // mappings that come after them.
            if (event.type == MapNotify && window_title(display, event.xmap.window) == title)
                return event.xmap.window;
        }
        long long left = deadline - monotonic_ms();
        if (left <= 0)
            return 0;
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left < 50 ? left : 50));
    }
}
