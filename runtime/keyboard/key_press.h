// A key press: the runtime's own key combinations (Break, Alt+F4, Pause,
// Alt+Enter), then the key-ring entry the press makes.
//
// Threads: key_down on the main thread (window input handlers); press_key
// also on the housekeeping thread for the lock keys (sync_lock_keys).
#pragma once

#include "runtime/keyboard/key_held.h"
#include "runtime/keyboard/keyboard.h"

// A key was pressed or auto-repeated.
void key_down(KeyCode code);

// The body of key_down, for code that holds the held-key lock already.
void press_key(const HeldKeysLock&, KeyCode code);
