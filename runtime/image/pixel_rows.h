// The pixel work shared by filling and copying: the blended fill, the blended
// and the gathered copies of a rectangle's rows (read contiguously or through
// a column list) and the fill rule for one rectangle. The blended functions
// are the only places that blend many pixels; they run on the vector kernels
// unless blend_tables.vector_rows is off, and either way give the same bytes
// as blend_pixel.
//
// Threads: program thread.
#pragma once

#include "runtime/image/blend_kernels.h"
#include "runtime/image/image_store.h"

#include <cstddef>
#include <cstdint>

// Lays colour over every pixel of rows rows of count pixels, rows stride
// pixels apart. colour's alpha is neither 0 nor 255.
void blend_fill(uint32_t* first, size_t stride, int32_t count, int32_t rows, uint32_t colour);

// Lays each source pixel of a copy's rows over its destination pixel; the
// column list, when given, is how scaled and mirrored copies read their
// source.
void blend_rows(const RowCopy& copy);
// Stores each source pixel of a copy's rows, alpha included, into its
// destination pixel; the column list is given.
void copy_gathered_rows(const RowCopy& copy);

// The fill rule over the inclusive pixel rectangle (x1, y1)-(x2, y2), which
// lies inside image: replace (or an opaque colour) overwrites, alpha 0 leaves
// the pixels, anything else blends; palette images take the masked index.
// Text pages are left alone.
void fill_pixels(ImageRecord& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 uint32_t colour, bool replace);
