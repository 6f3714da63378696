// The byte reordering the decoders share: their libraries hand back red,
// green, blue, alpha, where the runtime stores blue, green, red, alpha.
//
// Threads: any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>

// Turns count pixels stored red, green, blue, alpha into blue, green, red,
// alpha, in place.
void swap_red_blue(uint8_t* bytes, size_t count);
