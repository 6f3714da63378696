// The limits every decoded picture must meet, whatever its format: sides the
// image record can hold, a ceiling on the pixels, and no more pixels than the
// file's length can carry in its format.
//
// Threads: any thread; no state.
#pragma once

#include <cstdint>

// The image record keeps 16-bit sizes.
constexpr int64_t largest_picture_side = 65535;

// The most pixels one byte of file can carry in each format, at its densest
// legitimate coding. A header that claims more pixels for the file's length
// is damaged; refusing it keeps a few bytes from driving a huge allocation or
// a long decode of filler.
constexpr int32_t png_pixels_per_byte = 8256;  // deflate at 1032:1 over 1-bit pixels
constexpr int32_t jpeg_pixels_per_byte = 512;  // at least one bit for each 8x8 block
constexpr int32_t gif_pixels_per_byte = 2728;  // a 12-bit code for up to 4,092 pixels
constexpr int32_t pic_pixels_per_byte = 9362;  // one 7-byte run for a 65,535-pixel row
constexpr int32_t bmp_pixels_per_byte = 8;     // 1-bit pixels, no compression
// TGA and PSD: a 2-byte run of 128 one-byte pixels; Radiance and PNM less.
constexpr int32_t run_length_pixels_per_byte = 64;

// The most pixels a picture of any format may decode to (8192 x 8192, or
// 256 MiB of 32-bit pixels). The densities above still let a small file carry
// gigabytes of pixels (a valid 48 KB PNG holds 20000 x 20000 1-bit pixels),
// so the size itself has a ceiling, checked from the header before any pixel
// is decoded.
constexpr int64_t largest_picture_pixels = int64_t{1} << 26;

// A GIF codes only its frames; the rest of its logical screen is background
// that no byte of the file carries, so the file's length bounds the frames
// but not the screen, which is held to the ceiling alone.
constexpr int64_t largest_gif_screen_pixels = largest_picture_pixels;

// True when a width x height picture decoded from a file of file_length bytes
// may be allocated: both sides 1..65,535, at most largest_picture_pixels, and
// no more pixels than pixels_per_byte for each byte of the file.
bool picture_size_allowed(int64_t width, int64_t height, int32_t file_length,
                          int32_t pixels_per_byte);
