// Holds back the message boxes other threads ask for while the main thread
// sets up the window (window_setup_began in platform.h says why), for the
// backends whose boxes need it. Each such backend keeps one.
//
// Threads: any; began on the thread that sets up the window.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class WindowSetupWait {
public:
    void began();
    // Called at every drawing of the window; only the first finds work.
    void finished();
    // Ends every wait, now and later: the boxes have been dismissed. A
    // backend marks its boxes dismissed first, so that a thread let through
    // here sees it.
    void release_for_good();
    // Returns once the set-up is over or released for good. The set-up's own
    // thread (a box about a failed driver start) returns at once: it would
    // wait for itself. There is no time limit, since a box started while the
    // driver loads could hang.
    void wait();

private:
    std::mutex lock;  // guards `released` and the waits
    std::condition_variable over;
    std::atomic<bool> in_progress{false};
    std::atomic<std::thread::id> setup_thread{};
    bool released = false;
};
