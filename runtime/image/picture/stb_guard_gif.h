// The size check for GIF files, whose first frame, not their logical screen,
// is what the file's bytes code.
//
// Threads: any thread; no state.
#pragma once

#include <cstdint>

namespace stb_guard {

bool is_gif(const uint8_t* bytes, int32_t length);

// True when a GIF whose logical screen stb_image claims is width x height may
// be decoded: the screen within the sides and the ceiling of size_limits.h,
// and the first frame (the one stb_image decodes) no denser than a GIF can
// code in a file of this length.
bool gif_claim_allowed(const uint8_t* bytes, int32_t length, int width, int height);

}  // namespace stb_guard
