/*
 * Holds one Xlib connection, opened by the constructor and closed by the destructor; every method
 * uses that display pointer, so callers check it is non-null before use. Windows are found by
 * walking the window tree from the root and comparing WM_NAME. The waiting methods poll every 20
 * ms until a monotonic deadline. Keys and clicks are XTEST fake events, flushed or synced so the
 * server has them before the method returns. Several methods install an error handler that
 * discards X errors, because a window can be destroyed between being found and being queried; the
 * handler stays installed for the whole process.
 */
#include "tests/support/x_client.h"

#include <X11/Xlib.h>

#include "tests/support/process.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstring>
#include <thread>

XClient::XClient(const std::string& display_name)
{
    // XOpenDisplay returns null when no server answers; the object is still built, with display
    // left null.
    display = XOpenDisplay(display_name.c_str());
}

XClient::~XClient()
{
    if (display)
        XCloseDisplay(display);
}

std::string window_title(Display* display, XWindowId window)
{
    // WM_NAME may be STRING or UTF8_STRING (XFetchName reads only the
    // former); the titles we look for are ASCII, so the raw bytes serve.
    XTextProperty property{};
    std::string title;
    // nitems is the byte count of an 8-bit text property, so the title keeps its exact length
    // without relying on a terminator.
    if (XGetWMName(display, window, &property) && property.value) {
        title.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return title;
}

namespace {

// Depth-first and pre-order: a window is compared before its children, so an outer match wins over
// a nested one, and the loop stops at the first hit.
Window search(Display* display, Window window, const std::string& title)
{
    if (window_title(display, window) == title)
        return window;
    Window root_return, parent_return;
    Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree fails when the window has vanished meanwhile; that subtree then counts as holding
    // no match.
    if (!XQueryTree(display, window, &root_return, &parent_return, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = search(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

// Returning 0 drops the error; Xlib's default handler would end the test program instead.
int ignore_errors(Display*, XErrorEvent*)
{
    return 0;  // windows may vanish while we look at them
}

}  // namespace

XWindowId XClient::find_window(const std::string& title)
{
    XSetErrorHandler(ignore_errors);
    return search(display, DefaultRootWindow(display), title);
}

XWindowId XClient::wait_for_window(const std::string& title, int timeout_ms)
{
    long long deadline = monotonic_ms() + timeout_ms;
    // do-while, so even a timeout of 0 searches once; with 100 ms there are about five or six
    // passes.
    do {
        Window window = find_window(title);
        if (window)
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (monotonic_ms() < deadline);
    return 0;
}

void XClient::key_down(const std::string& keysym)
{
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
}

void XClient::key_up(const std::string& keysym)
{
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

void XClient::type_key(const std::string& keysym, const std::vector<std::string>& modifiers)
{
    // Modifiers go down in order and come up in reverse: {"Control_L", "Alt_L"} gives Control
    // down, Alt down, key, Alt up, Control up.
    for (const std::string& modifier : modifiers)
        key_down(modifier);
    key_down(keysym);
    key_up(keysym);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        key_up(*it);
    // XSync waits until the server has processed every fake event, not just received it.
    XSync(display, False);
}

void XClient::click(int x, int y)
{
    // Screen -1 moves the pointer on the screen it is currently on.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

void XClient::focus(XWindowId window)
{
    // RevertToParent hands focus to the parent if the window later becomes unviewable.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

std::vector<uint32_t> XClient::screenshot(int* width, int* height)
{
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    *width = attributes.width;
    *height = attributes.height;
    // Reads pixel by pixel with XGetPixel; screenshot_area is the fast path for polling.
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes,
                              ZPixmap);
    std::vector<uint32_t> pixels(static_cast<size_t>(attributes.width) * attributes.height);
    // A failed grab still returns a full-size vector of zeros, with width and height already set.
    if (!image)
        return pixels;
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            pixels[static_cast<size_t>(y) * attributes.width + x] =
                static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixels;
}

std::vector<uint32_t> XClient::screenshot_area(int left, int top, int width, int height)
{
    XSetErrorHandler(ignore_errors);
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top,
                              static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.resize(static_cast<size_t>(width) * height);
    // A 32-bit little-endian image can be read word by word instead of through XGetPixel per
    // pixel.
    bool plain_words = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < height; ++y) {
        // bytes_per_line, not width × 4, because rows may be padded.
        const char* row = image->data + static_cast<size_t>(y) * image->bytes_per_line;
        for (int x = 0; x < width; ++x) {
            uint32_t pixel;
            if (plain_words)
                std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, 4);
            else
                pixel = static_cast<uint32_t>(XGetPixel(image, x, y));
            // The mask drops the top byte, leaving 0xRRGGBB as screenshot gives it.
            pixels[static_cast<size_t>(y) * width + x] = pixel & 0xFFFFFF;
        }
    }
    XDestroyImage(image);
    return pixels;
}

void XClient::fill_root(int left, int top, int width, int height, uint32_t rgb)
{
    Window root = DefaultRootWindow(display);
    GC gc = XCreateGC(display, root, 0, nullptr);
    // rgb is used directly as the server's pixel value.
    XSetForeground(display, gc, rgb);
    XFillRectangle(display, root, gc, left, top, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
    XFreeGC(display, gc);
    XSync(display, False);
}

void XClient::request_close(XWindowId window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // False creates the atoms if they do not exist yet.
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, as a window
    // manager's close request would.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

bool XClient::window_geometry(XWindowId window, int* x, int* y, int* width, int* height)
{
    XSetErrorHandler(ignore_errors);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    Window child;
    // Translating the window's origin (0, 0) to the root gives its position on the screen even
    // when it is nested inside other windows.
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child))
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

void XClient::hold_key(const std::string& keysym, int hold_ms)
{
    // key_down flushes, so the press reaches the server before the hold begins.
    key_down(keysym);
    std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
    key_up(keysym);
    XSync(display, False);
}

bool XClient::caps_lock_on()
{
    Window root_return, child_return;
    int root_x, root_y, x, y;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root_return, &child_return, &root_x,
                  &root_y, &x, &y, &mask);
    // The lock modifier bit in the pointer state is set while Caps Lock is on.
    return (mask & LockMask) != 0;
}

bool XClient::wait_until_viewable(XWindowId window, int timeout_ms)
{
    XSetErrorHandler(ignore_errors);
    long long deadline = monotonic_ms() + timeout_ms;
    do {
        XWindowAttributes attributes;
        // IsViewable needs the window and all its ancestors mapped; a failed query (window not
        // there yet) counts as not viewable.
        if (XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (monotonic_ms() < deadline);
    return false;
}
