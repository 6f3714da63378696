// Process-wide state of the program lifecycle: the control flags through which
// the four threads talk, the time base and the start-up facts.
//
// Threads: each flag says who writes it and who reads it. Every flag is one
// indivisible access; no lock guards any of them.
#pragma once

#include <vazizuvo/statements.h>

#include <atomic>
#include <cstdint>
#include <string>

struct CoreState {
    // Error raised by the current statement, 0 for none. Program thread (and
    // the floating-point exception handler of the thread that faulted).
    std::atomic<ErrorCode> pending_error{0};
    // The script must run check_statement after the current statement. Set by
    // any thread, cleared by the program thread.
    std::atomic<uint32_t> event_pending{0};
    // Bit 0: paused by the pause key. Main thread writes, program thread reads.
    std::atomic<uint8_t> suspend_flags{0};
    // Set once by run_exit_sequence; never cleared.
    std::atomic<uint8_t> shutting_down{0};
    // The program asks to end now. Program thread and key handlers write,
    // housekeeping thread reads.
    std::atomic<uint8_t> stop_requested{0};
    // Bit 0: the window's close button was used (window handler writes,
    // housekeeping reads). Bit 1 only while exit_trapping is on.
    std::atomic<uint32_t> exit_request{0};
    // Bit 0: program thread stopped; bit 1: event-timer thread stopped. Each
    // thread sets its own bit with an atomic OR.
    std::atomic<uint32_t> threads_finished{0};
    // Code run_exit_sequence hands to exit: 0, or 1 once the window system
    // failed under the program (any thread writes, housekeeping reads).
    std::atomic<int32_t> exit_code{0};
    // Set by every key_down (main thread); cleared and polled by sleep_wait.
    std::atomic<uint32_t> key_wake{0};
    // When on, a close request is left to the script instead of ending it.
    // Never switched on in this system.
    std::atomic<uint8_t> exit_trapping{0};

    // From start-up on, select_screen holds the frame builder across a
    // screen change. Written once by the main thread before the housekeeping
    // thread starts.
    std::atomic<bool> presentation_running{false};

    // Time base, taken once at start-up: clock_ms at the base moment and the
    // milliseconds from local midnight to it.
    int32_t clock_base_ms = 0;
    int32_t day_base_ms = 0;

    // The arguments after the program name joined by single spaces.
    std::string command_line;

    // The last error reported in a dialog and the script line it named; 0
    // and 0 before the first. Program thread writes; read by whoever looks
    // back once the program thread has stopped (the recorder's summary).
    ErrorCode last_reported_error = 0;
    uint32_t last_reported_line = 0;

    // Time in ms of the last pass limit_rate let through; 0 until the first.
    // Program thread only.
    double limit_last_ms = 0;

    // The script the program thread runs.
    ScriptFunction script = nullptr;

    void reset();
};

extern CoreState core;
