// The blended fill, the blended row copy and the fill rule.
//
// Threads: program thread. The tables are read-only here.
#include "runtime/image/pixel_rows.h"

#include "runtime/image/colour.h"

#include <algorithm>
#include <cstring>

// Blends colour over count pixels in each of rows rows, stride words apart. When the tables enable
// the vector path, it does the whole fill instead.
void blend_fill(uint32_t* first, size_t stride, int32_t count, int32_t rows, uint32_t colour)
{
    if (blend_tables.vector_rows) {
        vector_blend_fill_rows(first, stride, count, rows, colour);
        return;
    }
    uint32_t a = colour >> 24;
    const uint8_t* alpha_row = blend_tables.alpha->entry[a];
    // At alpha 127 or 128 the colour channels are a plain average. Clearing each channel's low bit
    // lets a channel's carry land in the next channel's empty low bit and shift back, so channels
    // never bleed into each other: red 0xFF over 0x01 gives (0xFE + 0x00) >> 1 = 0x7F. The mask
    // leaves bits 24 and up at zero, so alpha comes only from the table.
    if (a == 127 || a == 128) {
        uint32_t half_source = colour & 0xFEFEFEu;
        for (int32_t y = 0; y < rows; ++y) {
            uint32_t* pixel = first + size_t(y) * stride;
            for (int32_t x = 0; x < count; ++x) {
                uint32_t d = pixel[x];
                pixel[x] = ((half_source + (d & 0xFEFEFEu)) >> 1) |
                           (uint32_t(alpha_row[d >> 24]) << 24);
            }
        }
        return;
    }
    // The colour fixes one table row per channel for the whole fill.
    const uint8_t* red_row = blend_tables.blend->entry[a][(colour >> 16) & 0xFF];
    const uint8_t* green_row = blend_tables.blend->entry[a][(colour >> 8) & 0xFF];
    const uint8_t* blue_row = blend_tables.blend->entry[a][colour & 0xFF];
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t* pixel = first + size_t(y) * stride;
        for (int32_t x = 0; x < count; ++x) {
            uint32_t d = pixel[x];
            // Each channel looks up the destination's value in the row its source value chose.
            // Alpha maps the destination alpha through the row picked by the colour's alpha.
            pixel[x] = uint32_t(alpha_row[d >> 24]) << 24 |
                       uint32_t(red_row[(d >> 16) & 0xFF]) << 16 |
                       uint32_t(green_row[(d >> 8) & 0xFF]) << 8 | blue_row[d & 0xFF];
        }
    }
}

namespace {

// Every pixel of the copy's rows through pixel(destination, source).
template <class Pixel>
void table_rows(const RowCopy& c, Pixel pixel)
{
    // rows[k] names the source row for output row k, so source rows may repeat or be skipped. When
    // columns is set it picks each source column the same way; otherwise columns run on from
    // first_column.
    for (int32_t k = 0; k < c.height; ++k) {
        uint32_t* out = c.destination + size_t(k) * c.destination_stride;
        const uint32_t* in = c.source + size_t(c.rows[k]) * c.source_stride;
        if (c.columns)
            for (int32_t x = 0; x < c.width; ++x)
                out[x] = pixel(out[x], in[c.columns[x]]);
        else
            for (int32_t x = 0; x < c.width; ++x)
                out[x] = pixel(out[x], in[c.first_column + x]);
    }
}

}  // namespace

void blend_rows(const RowCopy& copy)
{
    if (blend_tables.vector_rows) {
        vector_blend_rows(copy);
        return;
    }
    table_rows(copy, blend_pixel);
}

void copy_gathered_rows(const RowCopy& copy)
{
    if (blend_tables.vector_rows) {
        vector_copy_gathered_rows(copy);
        return;
    }
    // A plain copy that ignores the destination pixel.
    table_rows(copy, [](uint32_t, uint32_t s) { return s; });
}

void fill_pixels(ImageRecord& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 uint32_t colour, bool replace)
{
    if (image.text_mode)
        return;
    // Bounds are inclusive: x1 2 and x2 5 give four pixels.
    int32_t count = x2 - x1 + 1;
    int32_t rows = y2 - y1 + 1;
    size_t width = image.width;
    // Indexed images take the colour masked to an index and store one byte per pixel.
    if (!image.is_32bit()) {
        uint8_t index = uint8_t(colour & image.colour_mask);
        for (int32_t y = y1; y <= y2; ++y)
            std::memset(image.pixels + size_t(y) * width + size_t(x1), index, size_t(count));
        return;
    }
    uint32_t alpha = colour >> 24;
    uint32_t* first = image.words() + size_t(y1) * width + size_t(x1);
    // With no blending, the first row is filled once and then copied into each later row.
    if (replace || image.blend_off || alpha == 255) {
        std::fill(first, first + count, colour);
        for (int32_t y = 1; y < rows; ++y)
            std::memcpy(first + size_t(y) * width, first, size_t(count) * sizeof(uint32_t));
        return;
    }
    // A fully transparent colour leaves every pixel as it was.
    if (alpha == 0)
        return;
    blend_fill(first, width, count, rows, colour);
}
