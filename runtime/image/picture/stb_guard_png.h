// The guard for PNG files before stb_image reads them (when LodePNG could
// not, or the bytes were not recognised as a PNG).
//
// Threads: any thread; no state.
#pragma once

#include <cstdint>

namespace stb_guard {

// stb_image 2.27 grows its block for a PNG's compressed data to a data
// chunk's declared length before it reads the chunk, so a few bytes can claim
// gigabytes: true when a data chunk claims more bytes than follow it.
bool png_data_chunk_overruns(const uint8_t* bytes, int32_t length);

}  // namespace stb_guard
