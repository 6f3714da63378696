// Line end and the one-text-row scroll of the text viewport.
//
// Threads: program thread only.
#include "runtime/core/errors.h"
#include "runtime/text/text_geometry.h"
#include "runtime/text/text_output.h"

#include <algorithm>
#include <cstring>

namespace {

// Moves text rows top + 1 to bottom up by one text row as a single block and
// fills the freed bottom text row with the background, stored as it is. The
// rows are limited to those that lie in the image, so a viewport that does
// not fit the font never touches memory past the pixels.
void scroll_text_viewport(ImageRecord& image, const TextGeometry& geometry)
{
    int32_t top = std::max<int32_t>(image.top_row, 1);
    int32_t bottom = std::min<int32_t>(image.bottom_row, geometry.rows);
    if (top > bottom)
        return;
    size_t row_bytes = size_t(image.width) * image.bytes_per_pixel;
    size_t text_row_bytes = row_bytes * size_t(geometry.cell_height);
    uint8_t* top_pixels = image.pixels + size_t(top - 1) * text_row_bytes;
    std::memmove(top_pixels, top_pixels + text_row_bytes, size_t(bottom - top) * text_row_bytes);

    uint8_t* bottom_pixels = image.pixels + size_t(bottom - 1) * text_row_bytes;
    if (image.bytes_per_pixel == 4) {
        uint32_t* words = reinterpret_cast<uint32_t*>(bottom_pixels);
        std::fill(words, words + text_row_bytes / 4, image.background);
    } else {
        std::memset(bottom_pixels, static_cast<int>(image.background & image.colour_mask & 0xFF),
                    text_row_bytes);
    }
}

}  // namespace

void new_text_line()
{
    TextGeometry geometry;
    ImageRecord* image = printable_destination(&geometry);
    if (image == nullptr)
        return;

    image->cursor_column = 1;
    if (image->cursor_row + 1 <= image->bottom_row) {
        image->cursor_row = static_cast<int16_t>(image->cursor_row + 1);
        return;
    }
    // Rows below the viewport (such as the image's last row) stay where they
    // are: only the viewport scrolls.
    scroll_text_viewport(*image, geometry);
    image->cursor_row = image->bottom_row;
}
