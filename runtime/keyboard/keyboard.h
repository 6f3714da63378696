// The keyboard as the script sees it: the list of held keys, the key handlers
// that turn key presses into two-byte entries of the key ring in low memory,
// the status bytes beside the ring, and the lock keys mirrored from the system.
//
// Threads: key_down and key_up run on the main thread (window input handlers)
// and, for the lock keys only, on the housekeeping thread (sync_lock_keys);
// read_key runs on the program thread. See KeyboardState and key_ring.h for
// who owns which byte.
//
// A key's way through this folder, in order:
//   input.cpp            window events to KeyCodes
//   key_press.cpp        key_down (key_press.h): the runtime's own combinations, then a ring entry
//   key_translation.cpp  the table of two-byte entries per key and modifier
//   keyboard.cpp         key_up, the held-key list and the status bytes
//   keyboard_locks.cpp   take_keyboard_state and sync_lock_keys: the system's lock keys
//   key_ring.cpp         the ring in low memory and read_key
#pragma once

#include <vazizuvo/keyboard.h>

#include "runtime/core/text_string.h"

#include <cstdint>
#include <mutex>
#include <vector>

// KeyCode (vazizuvo/keyboard.h), from the window's input handlers to the key
// handlers: 1-255 characters, scan code x 256 for extended keys, 100000 + n
// for keys with neither, 200000 + n for states kept among the held keys.

constexpr KeyCode key_insert = 0x5200;
constexpr KeyCode key_delete = 0x5300;
constexpr KeyCode key_f4 = 0x3E00;
constexpr KeyCode key_pause = 100019;
constexpr KeyCode key_num_lock = 100300;   // also the Num-Lock-on state
constexpr KeyCode key_caps_lock = 100301;  // also the Caps-Lock-on state
constexpr KeyCode key_scroll_lock = 100302;
constexpr KeyCode key_right_shift = 100303;
constexpr KeyCode key_left_shift = 100304;
constexpr KeyCode key_right_ctrl = 100305;
constexpr KeyCode key_left_ctrl = 100306;
constexpr KeyCode key_right_alt = 100307;
constexpr KeyCode key_left_alt = 100308;
constexpr KeyCode key_break = 100318;
constexpr KeyCode state_scroll_lock_on = 200011;
constexpr KeyCode state_insert_on = 200012;
// Character 0 inside the handlers, so that it can sit in the held-key list.
constexpr KeyCode key_character_zero = 200013;

struct KeyboardState {
    // Codes of the keys held down and of the four lock and insert states, in
    // the order they were added, each at most once. Changed by the main
    // thread's key handlers and by the housekeeping thread's sync_lock_keys,
    // read by both and by is_key_held on any thread: every access holds
    // held_keys_lock. A lock rather than handing the lock-key changes to the
    // main thread: the main thread sits in the window library's event loop,
    // and a lock held for a few list operations never waits long, whereas a
    // hand-over would make the Caps and Num Lock changes wait for the next
    // window event or timer.
    std::vector<KeyCode> held_keys;
    std::mutex held_keys_lock;

    void reset();  // no key held; the ring and status bytes live in low_memory
};

extern KeyboardState keyboard;

// A key was released.
void key_up(KeyCode code);

// Recomputes the keyboard status bytes 0x417, 0x418 and 0x496 from the held keys.
void update_status_bytes();

// Start-up, main thread, before the runtime threads start: takes over the lock
// and modifier keys from the system and empties the key ring.
void take_keyboard_state();

// Housekeeping: brings Scroll, Caps and Num Lock in line with the system's.
void sync_lock_keys();
