// The skeleton of the process: start-up in its fixed order, the program,
// event-timer and housekeeping threads, and every way the process ends.
#pragma once

#include <vazizuvo/program.h>

#include "runtime/core/core_state.h"
#include "runtime/core/thread_stop.h"

// The start-up steps before the window: prepare_runtime, then
// start_runtime_threads. Returns on the main thread.
void start_runtime(int argc, char** argv, ScriptFunction script);

// The start-up steps before any runtime thread exists: runtime state (the
// audio device through audio_open, which acts once), program folder, command
// line, time base, keyboard state and start-up images. Main thread.
void prepare_runtime(int argc, char** argv, ScriptFunction script);

// Starts the program and event-timer threads, marks the presentation
// machinery running, then starts the housekeeping thread. Main thread, after
// prepare_runtime.
void start_runtime_threads();

// Housekeeping thread: stops the other threads, closes the audio device and
// exits with exit_code. Never returns.
[[noreturn]] void run_exit_sequence();

// How long a request to end from outside may take before the process ends
// without the exit sequence.
constexpr int32_t end_signal_grace_ms = 5000;

// Body of the thread that answers requests to end from outside the window
// (watch_end_signals): the first is a close request, so the exit sequence
// ends the program; a second one, or the grace period passing without the
// exit sequence having ended the process, ends it at once with 128 plus the
// signal's number. Never returns.
[[noreturn]] void end_signal_watch();

// How long a thread that lost the window system waits for the exit sequence
// before it ends the process itself.
constexpr int32_t window_system_loss_grace_ms = 3000;

// The window system's failure (its connection lost): the exit sequence ends
// the process with code, so that the sound is closed as on every other end;
// on a thread other than the housekeeping thread, which runs that sequence,
// waits for it at most window_system_loss_grace_ms. Never returns.
[[noreturn]] void end_without_window_system(int code);

void program_thread_main();
void event_timer_loop();
void housekeeping_loop();

// One housekeeping pass, as the housekeeping thread makes it after each of
// its sleeps and the recorder at every 16 ms of its virtual clock: a close or
// stop request calls end_now (which does not return), then the timer ticks,
// sound upkeep, and frame building or lock-key sync by turns (*build_pass
// flips on every pass; the first pass builds).
void housekeeping_pass(bool* build_pass, void (*end_now)());

// The timer-tick count at 0x46C-0x46E for the clock value now.
void refresh_timer_ticks(int32_t now_ms);
