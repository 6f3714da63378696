// Unpacks the committed glyph sets into the byte-per-pixel tables once, during
// static initialisation, so drawing a glyph never decodes bits.
//
// Threads: written before main runs, read-only afterwards.
#include "runtime/text/builtin_font.h"

#include <cstddef>

namespace {

template <size_t packed_size>
void unpack(const std::array<uint8_t, packed_size>& packed, std::array<uint8_t, packed_size * 8>& rows)
{
    for (size_t i = 0; i < packed_size; ++i) {
        for (int k = 0; k < 8; ++k) {
            rows[i * 8 + k] = (packed[i] & (0x80 >> k)) != 0 ? 255 : 0;
        }
    }
}

BuiltinFont unpack_builtin_fonts()
{
    // The packed arrays are constant-initialised, so they are ready before
    // this dynamic initialiser runs, whatever the order of translation units.
    BuiltinFont font;
    unpack(builtin_font_8_packed, font.rows_8);
    unpack(builtin_font_16_packed, font.rows_16);
    return font;
}

}  // namespace

const BuiltinFont builtin_font = unpack_builtin_fonts();

const uint8_t* builtin_glyph(uint32_t font, uint8_t code)
{
    switch (font) {
    case 8:
        return builtin_font.rows_8.data() + code * 64;
    case 14:
        return builtin_font.rows_16.data() + code * 128 + 8;
    case 16:
        return builtin_font.rows_16.data() + code * 128;
    default:
        return nullptr;
    }
}
