#include "runtime/display/keyboard.h"

// FIXME: the key ring arrives with the window's input handlers.
void take_keyboard_state() {}
void sync_lock_keys() {}
