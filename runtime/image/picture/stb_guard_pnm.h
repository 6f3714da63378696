// The guard for binary PNM files (P5 and P6) before stb_image reads them.
//
// Threads: any thread; no state.
#pragma once

#include <cstdint>

namespace stb_guard {

// True when the packaged stb_image would overflow on the header's numbers,
// mishandle 16-bit samples, or hand back samples the file ends before.
bool pnm_would_misread(const uint8_t* bytes, int32_t length);

}  // namespace stb_guard
