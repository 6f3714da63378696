// Operations on the held-key list for code that holds its lock. Each takes
// the held lock as a witness, so none can be called without it.
//
// Threads: main thread (key handlers) and housekeeping thread (lock keys).
#pragma once

#include "runtime/keyboard/keyboard.h"

#include <mutex>

struct HeldKeysLock {
    std::lock_guard<std::mutex> guard{keyboard.held_keys_lock};
};

bool is_held(const HeldKeysLock&, KeyCode code);
void add_held_key(const HeldKeysLock&, KeyCode code);     // no change if held already
void remove_held_key(const HeldKeysLock&, KeyCode code);  // closes the gap
bool shift_held(const HeldKeysLock&);
bool ctrl_held(const HeldKeysLock&);
bool alt_held(const HeldKeysLock&);

// The status bytes from the held keys.
void write_status_bytes(const HeldKeysLock&);

// The body of key_up (key_press.h has key_down's).
void release_key(const HeldKeysLock&, KeyCode code);
