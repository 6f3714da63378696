// key_down: the runtime's own key combinations (Break, Alt+F4, Pause,
// Alt+Enter), then the translation of a key press into a key-ring entry.
//
// Threads: the main thread for window keys; the housekeeping thread for the
// Caps and Num Lock presses of sync_lock_keys, which never make ring entries,
// so the ring's tail keeps its one writer. Both hold keyboard.held_keys_lock
// throughout, so one press sees one consistent set of held keys.
#include "runtime/core/core_state.h"
#include "runtime/keyboard/key_press.h"
#include "runtime/keyboard/key_ring.h"
#include "runtime/keyboard/key_translation.h"
#include "runtime/display/window.h"

namespace {

KeyModifier modifier_in_force(const HeldKeysLock& lock)
{
    if (alt_held(lock))
        return KeyModifier::alt;
    if (ctrl_held(lock))
        return KeyModifier::ctrl;
    if (shift_held(lock))
        return KeyModifier::shift;
    return KeyModifier::none;
}

// Alt+F4 (close_bit 0) and Break (close_bit 1) end the program unless the
// script traps exit requests, which it never does in this system.
void request_end(uint32_t close_bit)
{
    if (core.exit_trapping.load() != 0)
        core.exit_request.fetch_or(close_bit);
    else
        core.stop_requested = 1;
}

void append_translated(int32_t result, int32_t scan_code)
{
    if (result == 0)
        return;  // the combination gives no key
    if (result >= 256)
        append_key_entry(0, static_cast<uint8_t>(result / 256));
    else
        append_key_entry(static_cast<uint8_t>(result), static_cast<uint8_t>(scan_code));
}

void press_character(const HeldKeysLock& lock, KeyCode code)
{
    const KeyTranslation& row = key_translations[code];
    if (row.scan_code == 0) {
        append_key_entry(static_cast<uint8_t>(code), 0);
        return;
    }
    append_translated(translation_result(row, modifier_in_force(lock)), row.scan_code);
}

void press_extended(const HeldKeysLock& lock, KeyCode code, bool insert_was_held)
{
    const KeyTranslation& row = key_translations[256 + code / 256];
    if (row.plain == 0) {
        append_key_entry(0, static_cast<uint8_t>(code / 256));
        return;
    }
    KeyModifier modifier = modifier_in_force(lock);
    // Auto-repeat of a held Insert key keeps storing entries but toggles the
    // insert mode only once.
    if (code == key_insert && !insert_was_held && modifier == KeyModifier::none) {
        if (is_held(lock, state_insert_on))
            remove_held_key(lock, state_insert_on);
        else
            add_held_key(lock, state_insert_on);
        write_status_bytes(lock);
    }
    append_translated(translation_result(row, modifier), row.scan_code);
}

void press_lock_or_modifier(const HeldKeysLock& lock, KeyCode code, bool scroll_was_held)
{
    if (code == key_num_lock || code == key_caps_lock ||
        (code >= key_right_shift && code <= key_left_alt)) {
        write_status_bytes(lock);
    } else if (code == key_scroll_lock) {
        if (!scroll_was_held && !ctrl_held(lock)) {
            if (is_held(lock, state_scroll_lock_on))
                remove_held_key(lock, state_scroll_lock_on);
            else
                add_held_key(lock, state_scroll_lock_on);
        }
        write_status_bytes(lock);
    }
}

void handle_press(const HeldKeysLock& lock, KeyCode code)
{
    if (code == 0)
        code = key_character_zero;
    bool was_held = (code == key_insert || code == key_scroll_lock) && is_held(lock, code);
    add_held_key(lock, code);

    if (code == key_break || (code == key_scroll_lock && ctrl_held(lock))) {
        request_end(2);
        return;
    }
    if (code == key_f4 && alt_held(lock)) {
        request_end(1);
        return;
    }
    if (code == key_pause || (code == key_num_lock && ctrl_held(lock))) {
        core.suspend_flags.fetch_or(1);
        core.event_pending = 1;
        return;
    }
    if ((core.suspend_flags.load() & 1) != 0) {
        core.suspend_flags.fetch_and(static_cast<uint8_t>(~1u));
        return;  // the key that ends a pause is consumed
    }
    if (code == 13 && alt_held(lock)) {
        cycle_fullscreen();
        return;
    }
    // The key-event queue and key traps are not kept: nothing in this
    // system reads the queue or arms a trap.
    if (code == key_character_zero)
        code = 0;
    if (code >= 0 && code <= 255)
        press_character(lock, code);
    else if (code >= 256 && code <= 65535)
        press_extended(lock, code, was_held);
    else
        press_lock_or_modifier(lock, code, was_held);  // no ring entry
}

}  // namespace

void press_key(const HeldKeysLock& lock, KeyCode code)
{
    handle_press(lock, code);
    // Whatever became of the key, a press ends a timed wait.
    core.key_wake = 1;
}

void key_down(KeyCode code)
{
    HeldKeysLock lock;
    press_key(lock, code);
}
