// Printing onto the destination image the way a character terminal would,
// with the built-in code page 437 fonts: the text cursor, the text viewport,
// printing with wrap and scrolling. On a destination that is not a graphics
// image with a built-in font these operations do nothing.
//
// Threads: the program thread only.
#pragma once

#include <vazizuvo/strings.h>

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

// A print statement that prints text followed by a line end: fitted onto the
// line, printed without a line end, then the empty string with a line end.
void print_line(const TextString& text);

// With passed: text rows top to bottom (1 <= top <= bottom <= rows, else
// ErrorCode 5); without: the whole image. The cursor goes to column 1 of the
// viewport's top row.
void set_text_viewport(int32_t top, int32_t bottom, bool passed);
