// Capturing a program instead of showing it: the runtime run without a
// window on a virtual clock that moves only when the script sleeps, every
// frame the program would show and every sample it would play handed to the
// caller. A recorder is built on this (the recorder library's
// record_program); programs themselves never call it.
//
// The order: capture_open_sound, then capture_run, which becomes the program
// thread. From then on the runtime calls the hooks, and the hooks move the
// time: each of the script's sleeps has already moved the clock when on_sleep
// runs, and on_sleep makes the housekeeping passes, key presses and sound
// that fall inside the sleep, setting the clock back to each one's time
// (capture_set_clock_ms) and forward to the sleep's end after the last.
// capture_end finishes the process.
//
// Threads: everything on the one thread that calls capture_run; no other
// thread runs the script, builds frames or mixes sound, so two captures
// given the same keys at the same times are alike to the byte.
#pragma once

#include <vazizuvo/statements.h>

#include <cstdint>

// A frame as the program's screen would show it: bytes blue, green, red,
// alpha per pixel, rows from the top. pixels is null for a screen that shows
// black at width x height (a text page, or no 32-bit screen).
struct CapturedFrame {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* pixels = nullptr;
};

struct CaptureHooks {
    // Every frame the frame builder is asked for, built or unchanged: the
    // frame the window would present at the clock's time. The pixels last
    // until the hook returns.
    void (*on_frame)(const CapturedFrame& frame) = nullptr;
    // After each of the script's sleeps, with the clock already at its end
    // (now_ms). Sleeps made inside a housekeeping pass call it too.
    void (*on_sleep)(int32_t now_ms) = nullptr;
};

// The time between housekeeping passes, as the housekeeping thread makes
// them in a program shown in a window.
constexpr int32_t capture_pass_period_ms = 16;

// Opens the sound device as one that mixes into memory at rate samples per
// second, stereo, instead of playing. Before capture_run; false, with
// nothing opened, when OpenAL Soft offers no such device here.
bool capture_open_sound(int32_t rate);

// Starts the runtime as a program without arguments and runs script on the
// calling thread, which becomes the program thread: its pictures and sounds
// are found beside program_path, as the program finds them beside itself;
// the first error dialog is answered No, so an error in the script ends the
// capture (capture_script_error) instead of waiting for an answer. Ends the
// process through capture_end, never by returning.
[[noreturn]] void capture_run(const char* program_path, ScriptFunction script,
                              const CaptureHooks& hooks);

// The virtual clock in milliseconds since the runtime started.
int32_t capture_clock_ms();
// Sets the clock inside on_sleep to the time of what runs next.
void capture_set_clock_ms(int32_t now_ms);

// One housekeeping pass at the clock's time: timer ticks, sound upkeep, and
// frame building or lock-key upkeep by turns (*build_pass flips on every
// pass; the first pass, with *build_pass false, builds). A request to end
// (Alt+F4, Break) calls end_now instead, which must not return.
void capture_housekeeping_pass(bool* build_pass, void (*end_now)());

// A key pressed and released, as the window reports it: a character by its
// code (' ' for Space), or one of the keys below. On the program thread
// inside on_sleep.
constexpr int32_t capture_key_left_shift = 100304;
void capture_key_down(int32_t key);
void capture_key_up(int32_t key);

// Mixes the next frames sample frames into out as signed 16-bit pairs, left
// first: the sound of that much time. After capture_open_sound succeeded.
void capture_mix_sound(int16_t* out, int32_t frames);

// The error the script stopped at when its error dialog was answered No: its
// code, line and message. False while the script has stopped at none.
struct CapturedError {
    ErrorCode code = 0;
    uint32_t line = 0;
    const char* text = "";
};
bool capture_script_error(CapturedError* error);

// Ends the capture: the script runs no further statement, the runtime's exit
// sequence closes the sound device and the process ends with exit_code.
[[noreturn]] void capture_end(int exit_code);
