// Keyboard events from the window library, turned into KeyCodes for the key
// handlers (keyboard.h).
//
// Threads: main thread (the window library's input callbacks).
#pragma once

#include "runtime/keyboard/keyboard.h"
#include "runtime/platform/window_backend.h"
#include "runtime/platform/window_system.h"

// The KeyCode of a character from the keyboard callbacks with modifiers held.
KeyCode char_key_code(int character, int modifiers);

// The KeyCode of one of the window's special keys; 0 for a key the runtime
// ignores.
KeyCode special_key_code(WindowKey key);

// Character callback: the character, with the modifiers held (the window
// backend's modifier bits), goes to key_down (down) or key_up.
void translate_char_key(unsigned char character, int modifiers, bool down);

// Special-key callback.
void translate_special_key(WindowKey key, bool down);

// A key only the window system reports (window_system_poll's handler):
// Pause, Break, and Tab with Shift.
void translate_window_system_key(WindowSystemKey key, bool down);
