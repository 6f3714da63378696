// What the browser backend's files share among themselves: the canvas, the
// browser's full screen, the keys the window system hands over, the message
// boxes that hold the keys, and the program's end. Nothing outside
// platform/web includes this.
//
// Threads: main thread unless a function says otherwise.
#pragma once

#include "runtime/platform/window_backend.h"
#include "runtime/platform/window_system.h"

// The page's screen, which is the program's window, and the canvas in it
// that holds the frame.
inline constexpr char web_screen[] = "#screen";
inline constexpr char web_canvas[] = "#canvas";

// The key a tap on the screen gives: Space.
inline constexpr unsigned char web_tap_character = ' ';

// Starts taking keys from the page, and taps on its screen, for the window's
// callbacks.
void web_listen_to_keys(const WindowCallbacks& callbacks);

// The browser's full screen: asked for from inside a key's own event (the
// only place the browser grants it), and left, also before it is granted.
void web_enter_full_screen();
void web_leave_full_screen();

// Queues a key for window_system_poll.
void web_queue_system_key(WindowSystemKey key, bool down);

// A message box is up on the page: its keys are not the program's.
bool web_message_box_showing();

// Notes the browser audio the sound plays through, which the program's end
// closes. After audio_open, while the sound is open.
void web_note_sound();

// The program has ended: nothing more is drawn, timed or answered. Any thread.
bool web_program_ended();
