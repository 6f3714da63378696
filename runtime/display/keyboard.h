// Keyboard state: held keys, the key ring in low memory and the lock keys.
#pragma once

// Start-up: takes over the lock and modifier keys and empties the key ring.
void take_keyboard_state();

// Housekeeping: brings Scroll, Caps and Num Lock in line with the system's.
void sync_lock_keys();
