// Picture decoding from bytes in memory: the format is recognised by its
// first bytes and handed to that format's decoder, with the general decoder
// as the fallback. The limits every result meets are in size_limits.h.
//
// Threads: any thread; no state.
#pragma once

#include "runtime/image/picture/decoded_picture.h"

#include <cstdint>

enum class PictureFormat { none, png, bmp, jpeg };

// The format the first bytes announce; a BMP counts only when its file-size
// field equals length.
PictureFormat recognise_picture(const uint8_t* bytes, int32_t length);

// The decoder of the recognised format, then the general decoder when that
// one was not possible or failed.
void decode_picture(const uint8_t* bytes, int32_t length, DecodedPicture* out);
