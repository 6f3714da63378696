// One character cell: a built-in glyph drawn through put_pixel, so printed
// text blends like any other single-pixel drawing.
//
// Threads: program thread only.
#include "runtime/core/errors.h"
#include "runtime/image/colour.h"
#include "runtime/text/builtin_font.h"
#include "runtime/text/text_geometry.h"
#include "runtime/text/text_output.h"

namespace {

// The print mode is chosen once per cell: set pixels, unset pixels or both.
template <bool draw_set, bool draw_unset>
void draw_cell(const uint8_t* glyph, int32_t x0, int32_t y0, int32_t cell_height,
               uint32_t foreground, uint32_t background)
{
    for (int32_t r = 0; r < cell_height; ++r) {
        const uint8_t* row = glyph + r * 8;
        for (int32_t k = 0; k < 8; ++k) {
            if (row[k] != 0) {
                if (draw_set)
                    put_pixel(x0 + k, y0 + r, foreground);
            } else if (draw_unset) {
                put_pixel(x0 + k, y0 + r, background);
            }
        }
    }
}

}  // namespace

void draw_glyph(uint8_t code)
{
    TextGeometry geometry;
    ImageRecord* image = printable_destination(&geometry);
    if (image == nullptr)
        return;

    int32_t x0 = (image->cursor_column - 1) * geometry.cell_width;
    int32_t y0 = (image->cursor_row - 1) * geometry.cell_height;
    // The cursor rules keep the cell inside the image; a record whose
    // viewport does not fit its font would not, and must not write past the
    // pixels.
    if (x0 < 0 || y0 < 0 || x0 + geometry.cell_width > image->width ||
        y0 + geometry.cell_height > image->height)
        return;

    const uint8_t* glyph = builtin_glyph(image->font, code);
    switch (image->print_mode) {
    case 1:
        draw_cell<true, false>(glyph, x0, y0, geometry.cell_height, image->foreground,
                               image->background);
        break;
    case 2:
        draw_cell<false, true>(glyph, x0, y0, geometry.cell_height, image->foreground,
                               image->background);
        break;
    case 3:
        draw_cell<true, true>(glyph, x0, y0, geometry.cell_height, image->foreground,
                              image->background);
        break;
    default:
        break;  // other modes draw nothing
    }
}
