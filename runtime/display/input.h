// Keyboard events from the window library, turned into KeyCodes for the key
// handlers (keyboard.h).
//
// Threads: main thread (the window library's input callbacks).
#pragma once

#include "runtime/display/keyboard.h"

// Modifier bits as the window library reports them.
constexpr int modifier_shift = 1;
constexpr int modifier_ctrl = 2;
constexpr int modifier_alt = 4;

// The KeyCode of a character from the keyboard callbacks with modifiers held.
KeyCode char_key_code(int character, int modifiers);

// The KeyCode of one of the window library's special keys; 0 for a key the
// runtime ignores.
KeyCode special_key_code(int key);

// Keyboard and keyboard-up callbacks: the character, with the modifiers the
// window library reports, goes to key_down (down) or key_up.
void translate_char_key(unsigned char character, bool down);

// Special and special-up callbacks.
void translate_special_key(int key, bool down);
