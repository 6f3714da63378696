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

#include <vazizuvo/text.h>

#include "runtime/core/text_string.h"

#include <cstdint>

// Starts a new line first when text would not fit on the rest of this one.
void fit_text_on_line(const TextString& text);

// Line end: column 1 of the next row, scrolling the text viewport up by one
// text row when the cursor leaves its bottom row.
void new_text_line();

// Draws glyph code in the cell under the cursor by the print mode; the cursor
// does not move.
void draw_glyph(uint8_t code);

