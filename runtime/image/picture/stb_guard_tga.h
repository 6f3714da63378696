// The guard for TGA files before stb_image reads them.
//
// Threads: any thread; no state.
#pragma once

#include <cstdint>

namespace stb_guard {

// stb_image 2.27 reads a TGA's pixels without asking whether the file holds
// them: an uncompressed picture keeps whatever its block held where the data
// ran out, the others take zeros. True when the file ends before the last
// byte stb_image would read for the picture.
bool tga_data_ends_early(const uint8_t* bytes, int32_t length);

}  // namespace stb_guard
