// The operating-system services the runtime needs, behind one narrow
// interface. An executable links one platform's backend folders, which
// between them implement every function declared here; each folder owes
// these seams:
//   glut/        window_backend.h (freeglut, GLEW, OpenGL: every desktop build)
//   x11/         window_system.h, and platform.h's lock keys on X11
//   sdl/         platform.h's message boxes on Linux, through SDL2
//   posix/       platform.h's processes, threads, clock, end signals and file
//                reading (its file reading also serves headless/ on Linux and web/)
//   win32/       platform.h on Windows, and the keys and close request of the
//                window's own messages
//   web/         window_backend.h, window_system.h and platform.h in a browser
//   headless/    window_backend.h and window_system.h without a window, and
//                platform.h's message boxes and lock keys, for tests and recording
//   standard_c/  platform.h's process end, error line and floating-point trap,
//                with the C runtime alone (every platform)
// cmake/platform.cmake says which folders each platform links.
//
// Threading: every function may be called from any thread unless it says
// otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Milliseconds since the process started, on a monotonic clock, as the signed
// 32-bit value the waits and sound timings compute with.
int32_t clock_ms();

// Sleeps at least ms milliseconds; 0 gives up the rest of the time slice.
void sleep_ms(int32_t ms);

// Gives up the rest of the current time slice.
void yield_thread();

// Blocks the calling thread for the rest of the process, doing nothing.
[[noreturn]] void block_thread_forever();

// Starts a detached thread at normal priority running body.
void start_thread(void (*body)());

// Milliseconds from local midnight to the current wall-clock second, or false
// when the calendar time or its local conversion is not to be had.
bool local_time_of_day_ms(int32_t* out_ms);

// Full path of the program's own file; empty when it cannot be found.
std::string program_file_path();

// Makes folder the current directory; false on failure.
bool change_directory(const std::string& folder);

// Reads a whole regular file (relative names against the current directory)
// into bytes. False at once, without waiting, when the name is missing or is
// not a regular file (a FIFO, device, socket or folder), when the file holds
// more bytes than a signed 32-bit count, when memory runs out, or when the
// read comes up short.
bool read_regular_file(const std::string& path, std::vector<uint8_t>* bytes);

enum class MessageBoxButtons { ok, yes_no };
// `dismissed`: taken down by dismiss_message_boxes, not answered.
enum class MessageBoxAnswer { ok, yes, no, failed, dismissed };

// Which window a box belongs to. The program's errors belong to its window
// (no window while it does not exist yet), which takes no input until the
// box is answered; the error dialog and the fatal boxes also stay above
// every other program's windows. The runtime's own "Alert" boxes belong to
// no window. A backend whose boxes cannot have an owner ignores it.
enum class MessageBoxOwner { none, program_window, program_window_system_modal };

// Shows a modal message box and waits for the answer. With yes_no, Return
// answers Yes and Escape answers No. Without a display the title and text go
// to standard error and the answer is `failed`.
MessageBoxAnswer show_message_box(const std::string& title, const std::string& text,
                                  MessageBoxButtons buttons, MessageBoxOwner owner);

// Takes down every message box on the screen, unanswered, for a program
// that is ending from outside: each show_message_box waiting on one returns
// `dismissed`, and every later call returns `dismissed` at once. A helper
// process a box may run is ended here, and never outlives the program
// however the program ends.
void dismiss_message_boxes();

// The lock and modifier keys as the window system sees them.
struct KeyboardSnapshot {
    bool scroll_lock_on = false, caps_lock_on = false, num_lock_on = false;
    bool scroll_lock_held = false;
    bool left_shift_held = false, right_shift_held = false;
    bool left_ctrl_held = false, right_ctrl_held = false;
    bool left_alt_held = false, right_alt_held = false;
};

// Reads the lock and modifier keys; false when the window system cannot say.
bool read_keyboard_state(KeyboardSnapshot* out);

// The main thread is setting up the window system (from before the runtime's
// threads start until the window has first been drawn). Message boxes asked
// for by other threads meanwhile wait for it to finish, however long it
// takes (or until dismiss_message_boxes): a box may start a helper process,
// and one started while the main thread is loading the graphics driver can
// inherit that driver's locks held and hang.
void window_setup_began();
void window_setup_finished();

// Asks the floating-point unit for extended (64-bit significand) precision.
// SSE arithmetic on x86-64 has no precision control, so this is a no-op there.
void set_extended_precision();

// Routes the floating-point exception signal of the calling process to handler.
void install_fpe_handler(void (*handler)(int));

// Ends the process at once with code: standard output and error are flushed,
// and neither static destructors nor exit handlers run, since other threads
// (the window library's, the audio mixer's) may still be using what they
// would destroy.
[[noreturn]] void exit_process(int code);

// Writes line and a line break to standard error.
void write_error_line(const std::string& line);

// From this call on, the requests to end that the desktop, a terminal or a
// service manager sends the process (on POSIX: SIGINT, SIGTERM and SIGHUP,
// unless the process was started with one ignored) no longer end it at once
// but are queued for wait_end_signal. Call once, before any other thread.
void watch_end_signals();

// Waits up to timeout_ms (negative: without limit) for a request queued by
// watch_end_signals; its signal number, or 0 when none came in time.
int wait_end_signal(int32_t timeout_ms);
