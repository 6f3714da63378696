// The pixel work shared by filling and copying: the blended fill, the blended
// row copies (contiguous or gathered by a column list) and the fill rule for
// one rectangle. The blended functions are the only places that blend many
// pixels; they run on the vector kernels unless blend_tables.vector_rows is
// off, and either way give the same bytes as blend_pixel.
//
// Threads: program thread.
#pragma once

#include "runtime/image/image_store.h"

#include <cstddef>
#include <cstdint>

// Lays colour over every pixel of rows rows of count pixels, rows stride
// pixels apart. colour's alpha is neither 0 nor 255.
void blend_fill(uint32_t* first, size_t stride, int32_t count, int32_t rows, uint32_t colour);

// Lays each of count source pixels over the destination pixel at the same
// position. The two rows do not overlap.
void blend_row(uint32_t* destination, const uint32_t* source, int32_t count);

// Lays source_row[columns[x]] over destination[x] for each of count pixels;
// the column list, each in [0, source_width), is how scaled and mirrored
// copies read their source.
void blend_gathered_row(uint32_t* destination, const uint32_t* source_row,
                        int32_t source_width, const int32_t* columns, int32_t count);
// Stores source_row[columns[x]] into destination[x], alpha included.
void copy_gathered_row(uint32_t* destination, const uint32_t* source_row,
                       int32_t source_width, const int32_t* columns, int32_t count);

// The fill rule over the inclusive pixel rectangle (x1, y1)-(x2, y2), which
// lies inside image: replace (or an opaque colour) overwrites, alpha 0 leaves
// the pixels, anything else blends; palette images take the masked index.
// Text pages are left alone.
void fill_pixels(ImageRecord& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 uint32_t colour, bool replace);
