// The guard for Radiance (HDR) files before stb_image reads them.
//
// Threads: any thread; no state.
#pragma once

#include <cstdint>

namespace stb_guard {

// stb_image 2.27 loops for ever on a run-length scanline of a Radiance
// picture when a count byte is 0 (also the value it reads past the end).
bool radiance_scanline_never_ends(const uint8_t* bytes, int32_t length);

}  // namespace stb_guard
