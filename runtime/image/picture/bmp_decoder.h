// The BMP decoder, which reads through the general decoder's stb_image and
// keeps every pixel opaque.
//
// Threads: any thread; no state.
#pragma once

#include "runtime/image/picture/decoded_picture.h"

#include <cstdint>

// Clears out first, then sets width, height, pixels and success bit 0 only
// when the whole picture decoded within size_limits.h.
void decode_bmp_picture(const uint8_t* bytes, int32_t length, DecodedPicture* out);
