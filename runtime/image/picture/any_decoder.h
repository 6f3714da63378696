// The general decoder: every format stb_image reads, held back by the guards
// of stb_guards.h from the inputs that would make it go wrong.
//
// Threads: any thread; no state.
#pragma once

#include "runtime/image/picture/decoded_picture.h"

#include <cstdint>

// Clears out first, then sets width, height, pixels and success bit 0 only
// when the whole picture decoded within size_limits.h.
void decode_any_picture(const uint8_t* bytes, int32_t length, DecodedPicture* out);

enum class StbAlpha { as_stored, opaque };

// What the general and the BMP decoder share: stb_image's reading of the
// bytes, refused before it starts when stb_image would misread them or
// their header claims a size stb_claim_allowed refuses, and kept only when
// it decoded to the claimed size. With StbAlpha::opaque every alpha is 255.
void decode_with_stb(const uint8_t* bytes, int32_t length, StbAlpha alpha, DecodedPicture* out);
