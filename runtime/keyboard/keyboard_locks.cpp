// The lock and modifier keys taken over from the system at start-up, and the
// lock keys kept in line with it afterwards.
//
// Threads: take_keyboard_state on the main thread before the runtime threads
// start; sync_lock_keys on the housekeeping thread. The system's state is
// read before the held-key lock is taken, so a slow query never holds up the
// main thread's key handlers.
#include "runtime/keyboard/key_held.h"
#include "runtime/keyboard/key_press.h"
#include "runtime/keyboard/key_ring.h"
#include "runtime/platform/platform.h"

void take_keyboard_state()
{
    KeyboardSnapshot system;
    if (!read_keyboard_state(&system))
        system = KeyboardSnapshot{};  // no window system: nothing on, nothing held
    {
        HeldKeysLock lock;
        if (system.scroll_lock_on)
            add_held_key(lock, state_scroll_lock_on);
        const struct {
            bool held;
            KeyCode code;
        } held_keys[] = {
            {system.scroll_lock_held, key_scroll_lock}, {system.left_shift_held, key_left_shift},
            {system.right_shift_held, key_right_shift}, {system.left_ctrl_held, key_left_ctrl},
            {system.right_ctrl_held, key_right_ctrl},   {system.left_alt_held, key_left_alt},
            {system.right_alt_held, key_right_alt},
        };
        for (const auto& key : held_keys)
            if (key.held)
                press_key(lock, key.code);
        if (system.caps_lock_on)
            press_key(lock, key_caps_lock);
        if (system.num_lock_on)
            press_key(lock, key_num_lock);
        write_status_bytes(lock);
    }
    // Nothing the take-over pressed stays in the ring.
    empty_key_ring();
}

void sync_lock_keys()
{
    KeyboardSnapshot system;
    if (!read_keyboard_state(&system))
        return;
    HeldKeysLock lock;
    if (system.scroll_lock_on != is_held(lock, state_scroll_lock_on)) {
        if (system.scroll_lock_on)
            add_held_key(lock, state_scroll_lock_on);
        else
            remove_held_key(lock, state_scroll_lock_on);
        write_status_bytes(lock);
    }
    // Caps and Num Lock go through the key handlers, so switching them counts
    // as a key press (it wakes a timed wait, and Num Lock with Ctrl pauses).
    const struct {
        bool on;
        KeyCode code;
    } locks[] = {{system.caps_lock_on, key_caps_lock}, {system.num_lock_on, key_num_lock}};
    for (const auto& key : locks) {
        if (key.on == is_held(lock, key.code))
            continue;
        if (key.on)
            press_key(lock, key.code);
        else
            release_key(lock, key.code);
        write_status_bytes(lock);
    }
}
