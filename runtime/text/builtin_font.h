// The built-in 8-pixel-wide code page 437 fonts of cell heights 8, 14 and 16:
// the packed sets as committed, and the one-byte-per-pixel tables that glyph
// drawing reads.
//
// Threads: all of it is constant after static initialisation, which runs
// before any runtime thread starts; any thread may read it.
#pragma once

#include <array>
#include <cstdint>

// One bit per pixel, most significant bit leftmost, one byte per glyph row,
// 256 glyphs in code order (builtin_font_data.cpp, generated).
extern const std::array<uint8_t, 256 * 8> builtin_font_8_packed;    // IBM CGA 8x8
extern const std::array<uint8_t, 256 * 16> builtin_font_16_packed;  // IBM VGA 8x16

// Every pixel one byte, 0 unset or 255 set, 8 bytes per glyph row from the top.
struct BuiltinFont {
    std::array<uint8_t, 256 * 8 * 8> rows_8{};    // glyph c at c * 64
    std::array<uint8_t, 256 * 16 * 8> rows_16{};  // glyph c at c * 128; the 14-row font at c * 128 + 8
};

extern const BuiltinFont builtin_font;

// The first pixel byte of glyph code in built-in font `font` (8, 14 or 16),
// or nullptr for any other font number.
const uint8_t* builtin_glyph(uint32_t font, uint8_t code);
