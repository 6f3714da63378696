// Character cell sizes of the destination image, shared by the cursor,
// printing and glyph drawing.
//
// Threads: program thread only.
#pragma once

#include "runtime/core/text_string.h"
#include "runtime/image/image_store.h"

#include <cstdint>
#include <string_view>

struct TextGeometry {
    int32_t cell_width = 8;   // pixels
    int32_t cell_height = 0;  // pixels: the font number
    int32_t columns = 0;      // width / cell_width
    int32_t rows = 0;         // height / cell_height
};

// The opening of every text operation: the destination image with its cell
// sizes when text can be printed on it (no error pending, a graphics image
// with a built-in font and room for at least one cell); null otherwise, and
// the operation then does nothing.
ImageRecord* printable_destination(TextGeometry* geometry);

// The bytes of a string; a negative length counts as empty.
inline std::string_view text_bytes(const TextString& text)
{
    if (text.length <= 0)
        return {};
    return text.view();
}
