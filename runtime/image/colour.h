// Colour values of 32-bit and palette images and the one rule by which a
// translucent colour is laid over a pixel: two lookup tables built once plus
// a half-average path for alphas 127 and 128.
//
// Threads: program thread. The tables are written once, before the first
// 32-bit image exists, and only read afterwards.
#pragma once

#include <vazizuvo/image.h>

#include "runtime/image/image_store.h"

#include <cstdint>

// [a][s][d]: one blended channel for source alpha a, source value s and
// destination value d.
struct BlendTable {
    uint8_t entry[256][256][256];
};
// [i][j]: the alpha of alpha i laid over alpha j (symmetric).
struct AlphaTable {
    uint8_t entry[256][256];
};

// Process-wide tables: built by build_blend_tables, never freed, survive
// every reset.
struct BlendTables {
    const BlendTable* blend = nullptr;  // 16 MB
    const AlphaTable* alpha = nullptr;
    // Whether rows of pixels are blended by the vector kernels, which give
    // the same bytes; false keeps every pixel on the tables, which tests and
    // benchmarks hold the kernels against.
    bool vector_rows = true;
};
extern BlendTables blend_tables;

// Builds both tables unless they exist. false when the memory cannot be had.
bool build_blend_tables();

// Source colour s laid over destination pixel d by s's alpha. The tables
// must exist (any 32-bit image guarantees that).
inline uint32_t blend_pixel(uint32_t d, uint32_t s)
{
    uint32_t a = s >> 24;
    if (a == 255)
        return s;
    if (a == 0)
        return d;
    const uint8_t* alpha_row = blend_tables.alpha->entry[a];
    if (a == 127 || a == 128)
        return ((((s & 0xFEFEFEu) + (d & 0xFEFEFEu)) >> 1) |
                (uint32_t(alpha_row[d >> 24]) << 24));
    const uint8_t(*channel)[256] = blend_tables.blend->entry[a];
    uint32_t red = channel[(s >> 16) & 0xFF][(d >> 16) & 0xFF];
    uint32_t green = channel[(s >> 8) & 0xFF][(d >> 8) & 0xFF];
    uint32_t blue = channel[s & 0xFF][d & 0xFF];
    return (uint32_t(alpha_row[d >> 24]) << 24) | (red << 16) | (green << 8) | blue;
}

// The lowest palette index nearest to the colour (sum of channel distances).
int32_t nearest_palette_index(int32_t red, int32_t green, int32_t blue,
                              const ImageRecord& image);

// Writes one pixel of the destination image; x and y are already clipped.
void put_pixel(int32_t x, int32_t y, uint32_t colour);
