// Xlib ends the process with exit() when a connection to the X server breaks
// or the server refuses a request. The window library, the keyboard
// connection and the graphics driver all talk to the server from their own
// threads, so that exit would run the static destructors while the others
// still use what they destroy. Both handlers end the process the runtime's
// way instead, after the line Xlib would have written.
//
// Threads: the handlers run on any thread with a connection of its own (the
// main thread's window library, the housekeeping thread's keyboard state).
#include "runtime/platform/platform.h"
#include "runtime/platform/window_system.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// What ends the process; exit_process until window_system_prepare.
std::atomic<void (*)(int code)> end_process{exit_process};

int on_connection_lost(Display* display)
{
    int error_number = errno;
    write_error_line("XIO: fatal IO error " + std::to_string(error_number) + " (" +
                     std::strerror(error_number) + ") on X server \"" +
                     DisplayString(display) + "\"");
    end_process.load()(1);
    return 0;
}

int on_request_refused(Display* display, XErrorEvent* error)
{
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    write_error_line(std::string("X Error of failed request: ") + text + " (major opcode " +
                     std::to_string(error->request_code) + ", minor " +
                     std::to_string(error->minor_code) + ")");
    end_process.load()(1);
    return 0;
}

}  // namespace

void window_system_prepare(void (*end)(int code))
{
    end_process = end;
    XSetIOErrorHandler(on_connection_lost);
    XSetErrorHandler(on_request_refused);
}
