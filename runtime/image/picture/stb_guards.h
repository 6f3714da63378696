// What the general decoder calls before stb_image reads bytes: the format it
// will read them as, and the inputs on which the packaged stb_image (2.27)
// reads or writes outside its own blocks, never ends, or hands back pixels
// that its data ended before (TGA and PNM files cut short). The decoders
// refuse those before stb_image sees them, so that no file, however damaged,
// reaches the faults. Each format's guard is in its stb_guard_*.h.
//
// Threads: any thread; no state.
#pragma once

#include <cstdint>

// True when stb_image must not be given these bytes.
bool stb_would_misread(const uint8_t* bytes, int32_t length);

// The pixels one byte can carry at most in the format stb_image will read
// the bytes as (size_limits.h), which stb_image tells by signature in a
// fixed order, TGA last.
int32_t stb_pixels_per_byte(const uint8_t* bytes, int32_t length);

// The width and height stb_image will decode the bytes to, from its header
// reader; false when it finds no picture. stb_image reports a top-down BMP's
// height as negative there and decodes it by the magnitude, so the magnitude
// is given.
bool stb_claimed_size(const uint8_t* bytes, int32_t length, int* width, int* height);

// True when the claimed width x height may be decoded from these bytes: sides
// the image record can hold, no more pixels than largest_picture_pixels, and
// no more coded pixels than the densest coding of the format stb_image will
// read puts in a file of this length. The coded pixels are the whole
// picture, except in a GIF, where they are its first frame (the one
// stb_image decodes) and its logical screen is held to the ceiling alone.
bool stb_claim_allowed(const uint8_t* bytes, int32_t length, int width, int height);
