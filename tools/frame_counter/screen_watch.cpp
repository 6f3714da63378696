/*
 * Watches an X screen for drawing and hashes the whole screen after each report. open connects,
 * subscribes to damage on the root window and sets up one XImage, in shared memory when the server
 * allows it and otherwise read through the socket. That image is reused by every grab_hash.
 * wait_for_update merges all queued damage reports into one update, empties the damage and then
 * grabs. open must succeed before either is called, and the destructor releases whatever open got
 * as far as creating.
 */
#include "tools/frame_counter/screen_watch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstring>
#include <ctime>

// The one image every grab writes into; shared means its data is the attached shared segment
// rather than memory owned by the image.
struct ScreenWatch::Grab {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool shared = false;
};

double monotonic_now_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Only the first width * 4 bytes of each row are read, so padding up to row_bytes is ignored. An
// odd width hashes its last pixel alone: width 5 gives pairs at x = 0 and 2, then x = 4. Masking
// the top byte makes 0x12ABCDEF and 0x00ABCDEF the same pixel.
uint64_t hash_screen(const uint8_t* rows, int width, int height, int row_bytes)
{
    // FNV-1a over two pixels at a time, each step followed by a shift that
    // brings high bits down; every step is invertible, so a picture that
    // differs from another in one pair of pixels always hashes differently.
    // The unused top byte of each pixel is not part of the picture.
    constexpr uint64_t pixel_bits = 0x00FFFFFF00FFFFFFull;
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rows + static_cast<size_t>(y) * row_bytes;
        int x = 0;
        for (; x + 2 <= width; x += 2) {
            uint64_t pair;
            // memcpy reads the pair whatever the row's alignment.
            std::memcpy(&pair, row + x * 4, 8);
            hash = (hash ^ (pair & pixel_bits)) * 0x100000001b3ull;
            hash ^= hash >> 29;
        }
        if (x < width) {
            uint32_t pixel;
            std::memcpy(&pixel, row + x * 4, 4);
            hash = (hash ^ (pixel & 0x00FFFFFFu)) * 0x100000001b3ull;
            hash ^= hash >> 29;
        }
    }
    return hash;
}

// The server detaches before the process does, and data is cleared so XDestroyImage does not free
// the shared segment as its own memory. This also runs after a failed open, so each step checks
// what exists.
ScreenWatch::~ScreenWatch()
{
    if (grab_) {
        if (grab_->shared) {
            XShmDetach(display_, &grab_->segment);
            shmdt(grab_->segment.shmaddr);
            grab_->image->data = nullptr;
        }
        if (grab_->image)
            XDestroyImage(grab_->image);
        delete grab_;
    }
    if (display_) {
        if (damage_)
            XDamageDestroy(display_, damage_);
        XCloseDisplay(display_);
    }
}

// Early false returns leave display_ and grab_ set for the destructor to release. The hash reads 4
// bytes per pixel, hence the final check of 32 bits per pixel even on a 24-bit screen.
bool ScreenWatch::open(const std::string& display_name, std::string* error)
{
    display_ = XOpenDisplay(display_name.c_str());
    if (!display_) {
        *error = "cannot open display " + display_name;
        return false;
    }
    int damage_error_base = 0;
    if (!XDamageQueryExtension(display_, &damage_event_base_, &damage_error_base)) {
        *error = "the X server has no DAMAGE extension";
        return false;
    }
    Window root = DefaultRootWindow(display_);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, root, &attributes);
    width_ = attributes.width;
    height_ = attributes.height;
    if (attributes.depth != 24 && attributes.depth != 32) {
        *error = "only 24- and 32-bit screens are watched";
        return false;
    }
    // One report each time the damage goes from nothing to something; the
    // damage is emptied before each grab, so drawing during a grab brings
    // the next report.
    damage_ = XDamageCreate(display_, root, XDamageReportNonEmpty);
    // Allocated before attach_shared_image, which fills its segment.
    grab_ = new Grab;
    if (!attach_shared_image()) {
        // Without shared memory, XGetImage reads the screen once to create the image that later
        // grabs copy into.
        grab_->image = XGetImage(display_, root, 0, 0, width_, height_, AllPlanes, ZPixmap);
        if (!grab_->image) {
            *error = "cannot read the screen";
            return false;
        }
    }
    if (grab_->image->bits_per_pixel != 32) {
        *error = "only 32 bits per pixel are read";
        return false;
    }
    // Waits until the server has handled every request sent so far, so the damage subscription is
    // in place before the first grab.
    XSync(display_, False);
    return true;
}

bool ScreenWatch::attach_shared_image()
{
    // Shared memory spares the copy of every grab through the socket.
    if (!XShmQueryExtension(display_))
        return false;
    int screen = DefaultScreen(display_);
    XShmSegmentInfo& segment = grab_->segment;
    XImage* image = XShmCreateImage(display_, DefaultVisual(display_, screen),
                                    static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap,
                                    nullptr, &segment, static_cast<unsigned>(width_),
                                    static_cast<unsigned>(height_));
    if (!image)
        return false;
    // The segment holds bytes_per_line * height bytes, the full image including row padding.
    segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height_,
                           IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    // XShmAttach is tried only when shmat succeeded (shmat returns -1 on failure); the XSync lets
    // the server finish its attach before the segment is marked for removal.
    bool attached = segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &segment);
    XSync(display_, False);
    // Removed now, the segment goes away with the last process detached.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (segment.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    grab_->image = image;
    grab_->shared = true;
    return true;
}

// The shared path fills the image in place through the segment; the other copies the screen into
// the existing image, so no image is created per grab.
uint64_t ScreenWatch::grab_hash()
{
    Window root = DefaultRootWindow(display_);
    XImage* image = grab_->image;
    if (grab_->shared) {
        XShmGetImage(display_, root, image, 0, 0, AllPlanes);
    } else {
        XGetSubImage(display_, root, 0, 0, static_cast<unsigned>(width_),
                     static_cast<unsigned>(height_), AllPlanes, ZPixmap, image, 0, 0);
    }
    return hash_screen(reinterpret_cast<const uint8_t*>(image->data), width_, height_,
                       image->bytes_per_line);
}

// Every queued event is drained each round and only damage reports count. When none has arrived,
// the loop sleeps in poll on the connection's socket until data or the deadline. A signal ends the
// wait with false, so the caller can look at its interrupt flag.
bool ScreenWatch::wait_for_update(int timeout_ms, ScreenUpdate* update)
{
    double deadline = monotonic_now_ms() + timeout_ms;
    bool damaged = false;
    double first_report_ms = 0;
    for (;;) {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            // Reports after the first in the same round are merged into this update, and its time
            // stays that of the first.
            if (event.type == damage_event_base_ + XDamageNotify && !damaged) {
                damaged = true;
                first_report_ms = monotonic_now_ms();
            }
        }
        if (damaged)
            break;
        double left = deadline - monotonic_now_ms();
        if (left <= 0)
            return false;
        pollfd ready{ConnectionNumber(display_), POLLIN, 0};
        // Adding 1 rounds the wait up, so 0.4 ms left waits 1 ms instead of 0 and does not spin
        // before the deadline.
        int got = poll(&ready, 1, static_cast<int>(left) + 1);
        if (got < 0 && errno == EINTR)
            return false;
    }
    // Emptying all damage before the grab means drawing during or after the grab raises a fresh
    // non-empty report for the next call.
    XDamageSubtract(display_, damage_, 0, 0);
    update->time_ms = first_report_ms;
    update->hash = grab_hash();
    return true;
}
