// Printing a string at the text cursor: control characters, wrapping at the
// right edge with a held cursor, and the print statement built from them.
//
// Threads: program thread only.
#include "runtime/core/errors.h"
#include "runtime/image/draw.h"
#include "runtime/platform/platform.h"
#include "runtime/text/text_geometry.h"
#include "runtime/text/text_output.h"

namespace {

// Draws one printable byte and steps right. At the right edge the line ends
// at once when more output follows (more_follows); otherwise the cursor is
// held on the last column and the line end waits for the next print that has
// text, so a string that exactly fills a line ends it only once. True when
// this byte ended the line.
bool print_byte(ImageRecord& image, const TextGeometry& geometry, uint8_t code, bool more_follows)
{
    draw_glyph(code);
    image.cursor_column = static_cast<int16_t>(image.cursor_column + 1);
    if ((image.cursor_column - 1) * geometry.cell_width <= image.width - geometry.cell_width)
        return false;
    if (more_follows) {
        new_text_line();
        return true;
    }
    image.cursor_column = static_cast<int16_t>(geometry.columns);
    image.wrap_pending = 1;
    return false;
}

void move_right(ImageRecord& image, const TextGeometry& geometry)
{
    if (image.cursor_column < geometry.columns) {
        image.cursor_column = static_cast<int16_t>(image.cursor_column + 1);
    } else if (image.cursor_row < image.bottom_row) {
        image.cursor_row = static_cast<int16_t>(image.cursor_row + 1);
        image.cursor_column = 1;
    }
}

void move_left(ImageRecord& image, const TextGeometry& geometry)
{
    if (image.cursor_column > 1) {
        image.cursor_column = static_cast<int16_t>(image.cursor_column - 1);
    } else if (image.cursor_row > image.top_row && image.cursor_row <= image.bottom_row) {
        image.cursor_row = static_cast<int16_t>(image.cursor_row - 1);
        image.cursor_column = static_cast<int16_t>(geometry.columns);
    }
}

}  // namespace

void print_text(const TextString& text, bool line_end)
{
    TextGeometry geometry;
    ImageRecord* image = printable_destination(&geometry);
    if (image == nullptr)
        return;
    std::string_view bytes = text_bytes(text);

    if (image->wrap_pending != 0) {
        if (!bytes.empty()) {
            image->wrap_pending = 0;
            new_text_line();
        } else if (line_end) {
            image->wrap_pending = 0;
        }
    }

    bool wrapped = false;  // the last byte ended the line itself
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t code = static_cast<uint8_t>(bytes[i]);
        bool more_follows = line_end || i + 1 < bytes.size();
        wrapped = false;
        switch (code) {
        case 7:
            sleep_ms(250);
            break;
        case 10:
        case 13:
            new_text_line();
            break;
        case 11:
            image->cursor_row = image->top_row;
            image->cursor_column = 1;
            break;
        case 12:
            clear_screen(0, 0, 0);  // also homes the cursor
            break;
        case 9: {
            // Spaces up to the next tab stop (columns 9, 17, 25, ...). A
            // space that is not the tab's last counts as followed by more
            // output, so it never holds the cursor on the last column. A
            // line ended by any of its spaces counts for the whole tab, as
            // for any other byte. An image narrower than one tab stop never
            // reaches one: there the tab ends with its line.
            bool last_space;
            do {
                last_space = image->cursor_column % 8 == 0;
                const bool space_wrapped = print_byte(*image, geometry, ' ', more_follows || !last_space);
                wrapped = wrapped || space_wrapped;
                if (space_wrapped && geometry.columns < 8)
                    last_space = true;
            } while (!last_space);
            break;
        }
        case 28:
            move_right(*image, geometry);
            break;
        case 29:
            move_left(*image, geometry);
            break;
        case 30:
            if (image->cursor_row > image->top_row && image->cursor_row <= image->bottom_row)
                image->cursor_row = static_cast<int16_t>(image->cursor_row - 1);
            break;
        case 31:
            if (image->cursor_row >= image->top_row && image->cursor_row < image->bottom_row)
                image->cursor_row = static_cast<int16_t>(image->cursor_row + 1);
            break;
        default:
            wrapped = print_byte(*image, geometry, code, more_follows);
            break;
        }
    }
    if (line_end && !wrapped)
        new_text_line();
}

void fit_text_on_line(const TextString& text)
{
    TextGeometry geometry;
    ImageRecord* image = printable_destination(&geometry);
    if (image == nullptr)
        return;
    if (image->wrap_pending != 0 || image->cursor_column == 1)
        return;
    int64_t needed = int64_t(image->cursor_column - 1) * geometry.cell_width +
                     int64_t(text_bytes(text).size()) * geometry.cell_width;
    if (needed > image->width)
        new_text_line();
}

void print_line(const TextString& text)
{
    if (error_pending())
        return;
    fit_text_on_line(text);
    print_text(text, false);
    print_text(TextString{}, true);
}
