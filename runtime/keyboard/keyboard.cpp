// The held-key list, the status bytes computed from it, and key releases.
//
// Threads: every function here takes or is given keyboard.held_keys_lock.
#include "runtime/keyboard/keyboard.h"

#include "runtime/core/low_memory.h"
#include "runtime/keyboard/key_held.h"

#include <algorithm>

KeyboardState keyboard;

// Takes held_keys_lock itself, so it must not run while the caller holds a HeldKeysLock:
// std::mutex is not recursive. Clearing also drops the Caps, Num, Scroll Lock and Insert states
// kept in the list.
void KeyboardState::reset()
{
    std::lock_guard<std::mutex> guard(held_keys_lock);
    held_keys.clear();
}

// A linear scan of the list, which holds only the few keys and states down at once.
bool is_held(const HeldKeysLock&, KeyCode code)
{
    return std::find(keyboard.held_keys.begin(), keyboard.held_keys.end(), code) !=
           keyboard.held_keys.end();
}

// Skipping a code already present keeps each code at most once, so a single remove_held_key always
// clears it.
void add_held_key(const HeldKeysLock& lock, KeyCode code)
{
    if (!is_held(lock, code))
        keyboard.held_keys.push_back(code);
}

// A code not in the list is ignored; erasing shifts later entries down.
void remove_held_key(const HeldKeysLock&, KeyCode code)
{
    auto found = std::find(keyboard.held_keys.begin(), keyboard.held_keys.end(), code);
    if (found != keyboard.held_keys.end())
        keyboard.held_keys.erase(found);
}

bool shift_held(const HeldKeysLock& lock)
{
    return is_held(lock, key_left_shift) || is_held(lock, key_right_shift);
}

bool ctrl_held(const HeldKeysLock& lock)
{
    return is_held(lock, key_left_ctrl) || is_held(lock, key_right_ctrl);
}

bool alt_held(const HeldKeysLock& lock)
{
    return is_held(lock, key_left_alt) || is_held(lock, key_right_alt);
}

// For example, left Shift and Caps Lock held gives status1 = 0x02 | 0x40 = 0x42. Either Ctrl or
// Alt sets its status1 bit, while status2 and status3 split them into left and right. Bit 4 of
// status3 is always set.
void write_status_bytes(const HeldKeysLock& lock)
{
    auto bit = [&](KeyCode code, int position) {
        return static_cast<uint8_t>(is_held(lock, code) ? 1u << position : 0u);
    };
    uint8_t status1 = bit(key_right_shift, 0) | bit(key_left_shift, 1) |
                      (ctrl_held(lock) ? 0x04 : 0) | (alt_held(lock) ? 0x08 : 0) |
                      bit(state_scroll_lock_on, 4) | bit(key_num_lock, 5) |
                      bit(key_caps_lock, 6) | bit(state_insert_on, 7);
    uint8_t status2 = bit(key_left_ctrl, 0) | bit(key_left_alt, 1) | bit(key_pause, 3) |
                      bit(key_scroll_lock, 4) | bit(key_insert, 7);
    uint8_t status3 = bit(key_right_ctrl, 0) | bit(key_right_alt, 1) | 0x10;
    low_memory_store(0x417, status1);
    low_memory_store(0x418, status2);
    low_memory_store(0x496, status3);
}

// 0 becomes key_character_zero as it does on press, so the entry the press added is found. Since
// key_num_lock and key_caps_lock double as the on states, releasing them turns those states off.
void release_key(const HeldKeysLock& lock, KeyCode code)
{
    if (code == 0)
        code = key_character_zero;
    remove_held_key(lock, code);
    // Key-event queue, key traps and the scan-code port are not kept: nothing
    // in this system reads them.
    if ((code >= key_num_lock && code <= key_left_alt) || code == key_insert)
        write_status_bytes(lock);
}

// Takes the lock for one release.
void key_up(KeyCode code)
{
    HeldKeysLock lock;
    release_key(lock, code);
}

// Returns 1 or 0 rather than bool, and takes the lock itself.
int32_t is_key_held(KeyCode code)
{
    HeldKeysLock lock;
    return is_held(lock, code) ? 1 : 0;
}

void update_status_bytes()
{
    HeldKeysLock lock;
    write_status_bytes(lock);
}
