// Small pictures made at test time by the libraries' own encoders, and the
// same libraries' decoders run on their own, giving the pixels a route of
// load_image must reproduce byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint32_t>;  // 0xAARRGGBB, rows from the top

// A deterministic pattern with sharp colour steps (so that chroma
// up-sampling filters differ visibly), channels bytes per pixel.
Bytes pattern_pixels(int width, int height, int channels);

// PNG of colour type grey (1), RGB (3) or RGBA (4) from pattern-like raw
// bytes with that many channels, written exactly in that colour type.
Bytes make_png(int width, int height, int channels, const Bytes& raw);
// 8-bit palette PNG: raw holds indices into palette (0xAARRGGBB entries),
// entries with alpha below 255 go into the transparency chunk.
Bytes make_palette_png(int width, int height, const Bytes& indices, const Words& palette);

// BMP of 24 bits (channels 3) or 32 bits with an alpha mask (channels 4),
// rows stored bottom-up, from red, green, blue (alpha) bytes.
Bytes make_bmp(int width, int height, int channels, const Bytes& pixels);

enum class JpegKind {
    baseline,     // SOF0, Huffman
    extended,     // SOF1: 16-bit quantisation tables
    progressive,  // SOF2
    arithmetic,   // SOF9
};
// JPEG from grey (channels 1) or red, green, blue (channels 3) bytes, with
// libjpeg's default 2x2 chroma sub-sampling for colour.
Bytes make_jpeg(int width, int height, int channels, const Bytes& pixels, JpegKind kind);

// A decoder on its own, as 0xAARRGGBB words; empty when it fails.
Words lodepng_pixels(const Bytes& file);
Words stb_pixels(const Bytes& file, bool opaque, int* width = nullptr, int* height = nullptr);
Words libjpeg_pixels(const Bytes& file);

// The PNG chunk of the given type: offset of its length field, or -1.
long find_png_chunk(const Bytes& file, const char type[4]);
// Recomputes the CRC of the PNG chunk whose length field starts at offset.
void fix_png_crc(Bytes* file, long offset);

Bytes read_file_bytes(const std::string& path);
void write_file_bytes(const std::string& path, const Bytes& bytes);
