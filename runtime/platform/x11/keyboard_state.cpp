#include "runtime/platform/platform.h"

// FIXME: read from the X server once the key ring is connected.
bool read_keyboard_state(KeyboardSnapshot*)
{
    return false;
}
