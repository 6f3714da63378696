// Watching an X screen for new pictures: the DAMAGE extension reports
// drawing anywhere on the root window; after each report (all reports
// waiting at that moment taken as one) the whole screen is grabbed and
// hashed, so a picture drawn again unchanged can be told apart from a new
// one.
//
// Threads: one thread owns a ScreenWatch.
#pragma once

#include <cstdint>
#include <string>

struct _XDisplay;

struct ScreenUpdate {
    double time_ms = 0;  // when the first report of this update arrived
    uint64_t hash = 0;   // hash of the whole screen grabbed after it
};

class ScreenWatch {
public:
    ScreenWatch() = default;
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    // Connects to display_name and subscribes to the root window's damage.
    // False with a reason when the server or an extension is missing.
    bool open(const std::string& display_name, std::string* error);
    int width() const { return width_; }
    int height() const { return height_; }

    // Hash of the screen as it is now.
    uint64_t grab_hash();

    // Waits up to timeout_ms for drawing on the screen. True with the
    // update's time and the hash of the screen after it; false when nothing
    // was drawn in time or the wait was interrupted by a signal.
    bool wait_for_update(int timeout_ms, ScreenUpdate* update);

private:
    bool attach_shared_image();

    _XDisplay* display_ = nullptr;
    unsigned long damage_ = 0;
    int damage_event_base_ = 0;
    int width_ = 0;
    int height_ = 0;
    struct Grab;
    Grab* grab_ = nullptr;
};

// 64-bit hash of a screen image: rows of row_bytes bytes, the first
// width * 4 of each used, the byte above each 24-bit pixel ignored.
uint64_t hash_screen(const uint8_t* rows, int width, int height, int row_bytes);

// Milliseconds on a monotonic clock.
double monotonic_now_ms();
