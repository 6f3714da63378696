// The built-in glyph tables: the packed sets are the IBM character sets they
// stand for, and the unpacked tables that drawing reads say the same.
#include "runtime/text/builtin_font.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace {

uint32_t crc32(std::span<const uint8_t> bytes)
{
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

// Packs rows glyph rows of each of the 256 glyphs of `font` from the
// byte-per-pixel tables, as draw_glyph sees them.
std::vector<uint8_t> repack(uint32_t font, int rows)
{
    std::vector<uint8_t> packed;
    for (int code = 0; code < 256; ++code) {
        const uint8_t* glyph = builtin_glyph(font, static_cast<uint8_t>(code));
        for (int r = 0; r < rows; ++r) {
            uint8_t byte = 0;
            for (int k = 0; k < 8; ++k) {
                EXPECT_TRUE(glyph[r * 8 + k] == 0 || glyph[r * 8 + k] == 255);
                if (glyph[r * 8 + k] != 0) byte |= 0x80 >> k;
            }
            packed.push_back(byte);
        }
    }
    return packed;
}

TEST(BuiltinFont, PackedSetsGiveTheirChecksums)
{
    EXPECT_EQ(crc32(builtin_font_16_packed), 0x818760CFu);
    EXPECT_EQ(crc32(builtin_font_8_packed), 0x91B60651u);
}

TEST(BuiltinFont, UnpackedTablesMatchThePackedSets)
{
    EXPECT_EQ(crc32(repack(16, 16)), 0x818760CFu);
    EXPECT_EQ(crc32(repack(8, 8)), 0x91B60651u);
}

TEST(BuiltinFont, CapitalAOfTheSixteenRowSet)
{
    const std::array<uint8_t, 16> want = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                          0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(builtin_font_16_packed[0x41 * 16 + r], want[r]) << "row " << r;
    }
    // Third row: 0x10, one pixel in the fourth column.
    const uint8_t* a = builtin_glyph(16, 'A');
    const std::array<uint8_t, 8> row2 = {0, 0, 0, 255, 0, 0, 0, 0};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(a[2 * 8 + k], row2[k]) << "column " << k;
}

TEST(BuiltinFont, FourteenRowFontIsTheMiddleOfTheSixteenRowGlyph)
{
    for (int code : {0x00, 0x41, 0xDB, 0xFF}) {
        const uint8_t* g16 = builtin_glyph(16, static_cast<uint8_t>(code));
        const uint8_t* g14 = builtin_glyph(14, static_cast<uint8_t>(code));
        EXPECT_EQ(g14, g16 + 8) << "code " << code;
    }
    EXPECT_EQ(builtin_glyph(8, 1), builtin_font.rows_8.data() + 64);
    for (uint32_t other : {0u, 9u, 15u, 17u, 32u}) EXPECT_EQ(builtin_glyph(other, 'A'), nullptr);
}

}  // namespace
