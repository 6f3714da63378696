// Vector forms of the blended row work: the fill, the row copy and the
// gathered row of a scaled or mirrored copy. Each gives, pixel for pixel,
// the bytes blend_pixel gives, computed in exact 16-bit integer arithmetic
// that equals the tables entry for entry:
//   BlendTable[a][s][d] = (s * a + d * (255 - a) + 127) div 255
//   AlphaTable[a][d]    = BlendTable[a][255][d]
// so alpha is one more channel whose source value is 255. Alpha 0 and 255
// fall out of the same arithmetic; 127 and 128 take the half average.
//
// One binary carries a version per instruction set (SSE4, AVX2, AVX-512 and
// a portable one; WASM SIMD128 alone in the browser build); the first call
// picks the best the processor has.
//
// Threads: program thread. Nothing here touches the tables.
#pragma once

#include <cstddef>
#include <cstdint>

// The rows of one copy from a 32-bit image into another. Destination row k
// starts at destination + k * destination_stride and is fed by source row
// rows[k], which starts at source + rows[k] * source_stride: its pixel x
// comes from source column columns[x], or first_column + x when columns is
// null. Every column lies in [0, source_width); the images are distinct.
//
// The column list is looked at once per copy, not once per row: the rows are
// walked in bands, and within a band one vector position of every row at a
// time, so each vector's way of reading its columns is worked out once.
struct RowCopy {
    uint32_t* destination;
    size_t destination_stride;  // pixels from one destination row to the next
    const uint32_t* source;
    size_t source_stride;  // pixels from one source row to the next
    int32_t source_width;
    const int32_t* rows;
    int32_t height;
    const int32_t* columns;
    int32_t first_column;
    int32_t width;
};

// Lays each source pixel over its destination pixel, in every row.
void vector_blend_rows(const RowCopy& copy);

// Stores each source pixel, alpha included, into its destination pixel;
// columns is given.
void vector_copy_gathered_rows(const RowCopy& copy);

// Lays colour over count pixels of each of rows rows, stride pixels apart.
// Any alpha.
void vector_blend_fill_rows(uint32_t* first, size_t stride, int32_t count, int32_t rows,
                           uint32_t colour);

// The instruction-set target the calls above run on now (a Highway target
// bit), for tests and benchmarks that report it.
int64_t vector_blend_target();
