// The guard for JPEG files (baseline, extended and progressive) before
// stb_image reads them.
//
// Threads: any thread; no state.
#pragma once

#include <cstdint>

namespace stb_guard {

// Walks a JPEG's markers as stb_image does, through the entropy-coded data of
// every scan, up to the end of the image: true when a Huffman table would
// overrun stb_image's table or a scan uses a table the file never defined.
bool jpeg_would_misread(const uint8_t* bytes, int32_t length);

}  // namespace stb_guard
