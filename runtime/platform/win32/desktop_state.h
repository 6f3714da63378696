// What the Win32 backend shares between its files: the program's window (the
// owner of the error boxes), the keys and the close request taken from the
// window's messages, and the lock and modifier keys as the window's thread
// last saw them.
//
// Threads: each field says who writes and who reads it. The window procedure
// and window_system_poll both run on the main thread, the thread that sets up
// and owns the window.
#pragma once

#include "runtime/platform/platform.h"
#include "runtime/platform/window_system.h"

#include <atomic>
#include <cstdint>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

struct TakenKey {
    WindowSystemKey key;
    bool down;
};

struct Win32Desktop {
    // The program's window; null until window_system_attach and again after
    // window_system_detach. Written by the main thread, read by any thread
    // that shows a message box.
    std::atomic<HWND> window{nullptr};
    // The window library's procedure, which gets every message not taken
    // here. Main thread.
    WNDPROC library_procedure = nullptr;
    // Keys taken from the window's messages and not yet polled, in order.
    // Main thread.
    std::vector<TakenKey> taken_keys;
    // Whether the Pause key's press came as Break (Ctrl+Pause), so that its
    // release is reported as the same key whatever Ctrl does in between.
    // Main thread.
    bool pressed_as_break = false;
    // A close request taken from the window's messages and not yet polled.
    // Main thread.
    bool close_requested = false;
    // The thread whose input state tells the lock and modifier keys: the one
    // that sets up and then serves the window. Windows keeps that state per
    // thread, updated as the thread takes input messages, so the
    // housekeeping thread reads what this thread last sampled. 0 until
    // window_setup_began; written once by the main thread.
    std::atomic<DWORD> input_thread{0};
    // KeyboardSnapshot packed one flag a bit; written by the input thread at
    // each sample, read by any thread.
    std::atomic<uint32_t> keyboard_sample{0};
    std::atomic<bool> keyboard_sampled{false};
};

extern Win32Desktop win32_desktop;

// Reads the lock and modifier keys on the input thread and keeps them for
// the other threads. Input thread only.
void sample_keyboard_state();
