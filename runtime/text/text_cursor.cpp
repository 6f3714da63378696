// The text cursor and the text viewport of the destination image.
//
// Threads: program thread only.
#include "runtime/core/errors.h"
#include "runtime/text/text_geometry.h"
#include "runtime/text/text_output.h"

// With a 320×200 image and font 14, this gives 40 columns and 14 rows (200 / 14 rounds down).
ImageRecord* printable_destination(TextGeometry* geometry)
{
    if (error_pending())
        return nullptr;
    ImageRecord* image = destination_record();
    if (image == nullptr || image->in_use == 0 || image->text_mode != 0 || image->pixels == nullptr)
        return nullptr;
    if (image->font != 8 && image->font != 14 && image->font != 16)
        return nullptr;
    geometry->cell_width = 8;
    // The cell height equals the font number, so font 14 gives 14-pixel rows.
    geometry->cell_height = static_cast<int32_t>(image->font);
    geometry->columns = image->width / geometry->cell_width;
    geometry->rows = image->height / geometry->cell_height;
    // An image smaller than one cell has no printable position, so it is refused.
    if (geometry->columns == 0 || geometry->rows == 0)
        return nullptr;
    return image;
}

void locate_cursor(int32_t row, int32_t column, int32_t cursor, int32_t start, int32_t stop,
                   uint32_t passed)
{
    TextGeometry geometry;
    ImageRecord* image = printable_destination(&geometry);
    if (image == nullptr)
        return;

    // Every given argument is checked before any is stored, so one invalid value raises error 5
    // and changes nothing.
    bool valid = true;
    if ((passed & locate_row_given) != 0) {
        // The image's last row may always be chosen, even below the viewport,
        // so a bottom line can be written without scrolling.
        if (row < image->top_row)
            valid = false;
        else if (row > image->bottom_row && row != geometry.rows)
            valid = false;
    }
    if ((passed & locate_column_given) != 0 && (column < 1 || column > geometry.columns))
        valid = false;
    if ((passed & locate_cursor_given) != 0 && cursor != 0 && cursor != 1)
        valid = false;
    if ((passed & locate_start_given) != 0 && (start < 0 || start > 31))
        valid = false;
    if ((passed & locate_stop_given) != 0 && (stop < 0 || stop > 31))
        valid = false;
    if (!valid) {
        raise_error(5);
        return;
    }

    // Placing the row or column cancels a held wrap, so the next print does not first end the
    // line.
    if ((passed & locate_row_given) != 0) {
        image->cursor_row = static_cast<int16_t>(row);
        image->wrap_pending = 0;
    }
    if ((passed & locate_column_given) != 0) {
        image->cursor_column = static_cast<int16_t>(column);
        image->wrap_pending = 0;
    }
    // The cursor's look matters only to text pages; it is kept for them.
    if ((passed & locate_cursor_given) != 0)
        image->cursor_visible = static_cast<uint8_t>(cursor);
    if ((passed & locate_start_given) != 0)
        image->cursor_first_line = static_cast<uint8_t>(start);
    if ((passed & locate_stop_given) != 0)
        image->cursor_last_line = static_cast<uint8_t>(stop);
}

void set_text_viewport(int32_t top, int32_t bottom, bool passed)
{
    TextGeometry geometry;
    ImageRecord* image = printable_destination(&geometry);
    if (image == nullptr)
        return;

    if (passed) {
        // top == bottom is allowed and gives a one-row viewport; bottom may reach the last whole
        // text row.
        if (top < 1 || top > bottom || bottom > geometry.rows) {
            raise_error(5);
            return;
        }
        image->top_row = static_cast<int16_t>(top);
        image->bottom_row = static_cast<int16_t>(bottom);
        image->cursor_row = static_cast<int16_t>(top);
    } else {
        image->top_row = 1;
        image->bottom_row = static_cast<int16_t>(geometry.rows);
        image->cursor_row = 1;
    }
    // Both branches home the cursor to the first column of the viewport's top row and drop any
    // pending wrap.
    image->cursor_column = 1;
    image->wrap_pending = 0;
}
