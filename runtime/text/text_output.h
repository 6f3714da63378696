// Printing onto graphics images the way a character terminal would: the text
// cursor, the text viewport, printing with wrap and scrolling, and glyph
// drawing with the built-in fonts. Everything works on the destination image
// of the image store; the cursor, viewport and pending wrap belong to each
// image, so this subsystem keeps no process-wide state besides the fonts.
//
// Threads: program thread only. The frame builder may read the display image
// meanwhile and show a partly printed string.
//
// On a destination that is not a graphics image with a built-in font (a text
// page, a loaded font, an image too small for one cell) these operations do
// nothing.
#pragma once

#include "runtime/core/text_string.h"

#include <cstdint>

// Bits of locate_cursor's passed.
constexpr uint32_t locate_row_given = 1;
constexpr uint32_t locate_column_given = 2;
constexpr uint32_t locate_cursor_given = 4;
constexpr uint32_t locate_start_given = 8;
constexpr uint32_t locate_stop_given = 16;

// Moves the text cursor (1-based row and column). A row outside the text
// viewport (except the image's last row), a column outside the image, a
// cursor value other than 0 or 1, or start or stop outside 0-31 raises
// ErrorCode 5 and changes nothing.
void locate_cursor(int32_t row, int32_t column, int32_t cursor, int32_t start, int32_t stop,
                   uint32_t passed);

// Prints the bytes of text at the cursor, honouring the control characters
// 7 and 9-13 and 28-31, then a line end when line_end is set.
void print_text(const TextString& text, bool line_end);

// Starts a new line first when text would not fit on the rest of this one.
void fit_text_on_line(const TextString& text);

// Line end: column 1 of the next row, scrolling the text viewport up by one
// text row when the cursor leaves its bottom row.
void new_text_line();

// With passed: text rows top to bottom (1 <= top <= bottom <= rows, else
// ErrorCode 5); without: the whole image. The cursor goes to column 1 of the
// viewport's top row.
void set_text_viewport(int32_t top, int32_t bottom, bool passed);

// Draws glyph code in the cell under the cursor by the print mode; the cursor
// does not move.
void draw_glyph(uint8_t code);

// A print statement that prints text followed by a line end: fitted onto the
// line, printed without a line end, then the empty string with a line end.
void print_line(const TextString& text);
