// Blend and alpha tables, blend_pixel, colour composition and components.
#include "image_test_support.h"

#include <cmath>

namespace {

using ColourTest = ImageStoreTest;

// The oracles are the real-valued construction of the tables, in single
// precision as it is stated, never the integer formula the runtime uses.

// Source value s at alpha a over destination value d.
uint32_t blend_oracle(uint32_t a, uint32_t s, uint32_t d)
{
    // Each stage is rounded to single precision as the table's definition states. For example,
    // a=100, s=200, d=50 gives part ≈ 78.43 and sum ≈ 78.43 + 30.39 = 108.82, which rounds to 109,
    // the value the table sample expects.
    float f = float(a) / 255.0f;
    float part = f * float(s);
    float sum = float(double(part) + double(d) * double(1.0f - f));
    return uint32_t(std::nearbyint(sum));
}

// The alpha of alpha i laid over alpha j.
uint32_t alpha_oracle(uint32_t i, uint32_t j)
{
    // The result is one minus the product of the two transparencies. For example, i=4 and j=64
    // give (251/255)(191/255) ≈ 0.7373, and 255 × 0.2627 ≈ 66.996 rounds to 67.
    float product = (1.0f - float(i) / 255.0f) * (1.0f - float(j) / 255.0f);
    float value = float(255.0 * (1.0 - double(product)));
    return uint32_t(std::nearbyint(value));
}

TEST_F(ColourTest, TableSamples)
{
    const BlendTable& blend = *blend_tables.blend;
    const AlphaTable& alpha = *blend_tables.alpha;
    // A black source at alpha 4 keeps d up to 31 because the loss rounds away. At d=32, 32 ×
    // 251/255 ≈ 31.498 rounds down to 31, while d=33 gives 32.48, which rounds to 32.
    for (uint32_t d = 0; d <= 31; ++d)
        EXPECT_EQ(blend.entry[4][0][d], d);
    EXPECT_EQ(blend.entry[4][0][32], 31);
    EXPECT_EQ(blend.entry[4][0][33], 32);
    // Here 255 × 128/255 is exactly 128.
    EXPECT_EQ(blend.entry[128][255][0], 128);
    EXPECT_EQ(blend.entry[100][200][50], 109);
    const uint32_t j[] = {0, 1, 4, 64, 128, 254, 255};
    const uint32_t expected[] = {4, 5, 8, 67, 130, 254, 255};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(alpha.entry[4][j[k]], expected[k]) << j[k];
    // An opaque layer gives 255 over any alpha, and a transparent layer leaves the other alpha as
    // it was. The table is also checked to be symmetric over all 65536 pairs.
    for (uint32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(alpha.entry[255][i], 255);
        EXPECT_EQ(alpha.entry[0][i], i);
        for (uint32_t k = 0; k < 256; ++k)
            ASSERT_EQ(alpha.entry[i][k], alpha.entry[k][i]);
    }
}

TEST_F(ColourTest, TablesMatchTheFloatingConstruction)
{
    const BlendTable& blend = *blend_tables.blend;
    // Stepping d by 3 still reaches both 0 and 255, since 255 = 3 × 85, and it cuts the checks to
    // a third.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t s = 0; s < 256; ++s)
            for (uint32_t d = 0; d < 256; d += 3)
                ASSERT_EQ(blend.entry[a][s][d], blend_oracle(a, s, d)) << a << " " << s << " " << d;
    for (uint32_t i = 0; i < 256; ++i)
        for (uint32_t j = 0; j < 256; ++j)
            ASSERT_EQ(blend_tables.alpha->entry[i][j], alpha_oracle(i, j)) << i << " " << j;
}

TEST_F(ColourTest, BlendExamples)
{
    struct Case {
        uint32_t source, destination, result;
    } cases[] = {
        {argb(4, 0, 0, 0), argb(255, 32, 64, 96), argb(255, 31, 63, 94)},
        {argb(4, 0, 0, 0), argb(255, 31, 31, 31), argb(255, 31, 31, 31)},
        {argb(4, 0, 0, 0), argb(0, 0, 0, 0), argb(4, 0, 0, 0)},
        {argb(128, 255, 0, 0), argb(255, 0, 0, 0), argb(255, 127, 0, 0)},
        {argb(127, 0, 255, 0), argb(0, 0, 0, 0), argb(127, 0, 127, 0)},
        {argb(0, 9, 9, 9), argb(17, 1, 2, 3), argb(17, 1, 2, 3)},
        {argb(255, 9, 8, 7), argb(17, 1, 2, 3), argb(255, 9, 8, 7)},
        {argb(100, 200, 200, 200), argb(255, 50, 50, 50), argb(255, 109, 109, 109)},
    };
    // blend_pixel takes the destination first and the source second.
    for (const Case& c : cases)
        EXPECT_EQ(blend_pixel(c.destination, c.source), c.result)
            << std::hex << c.source << " over " << c.destination;
}

// Every (alpha, source, destination) triple on every channel: red carries
// (s, d) itself, green and blue bijective shuffles of it, and the
// destination alpha runs through all values as well.
TEST_F(ColourTest, BlendPixelAgainstTheRuleForEveryTriple)
{
    // The whole rule is spelled out here: alpha 255 copies the source pixel, alpha included, and
    // alpha 0 keeps the destination. Alphas 127 and 128 add truncated halves of each channel, so
    // 255 over 0 gives 127. Every other alpha uses the oracles, with the result's alpha coming
    // from alpha_oracle(a, da).
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t s = 0; s < 256; ++s)
            for (uint32_t d = 0; d < 256; ++d) {
                uint32_t sc[3] = {s, (s + 1) & 255, (s * 7) & 255};
                uint32_t dc[3] = {d, d ^ 0x55, (d + 3) & 255};
                uint32_t da = (d + s) & 255;
                uint32_t source = argb(a, sc[0], sc[1], sc[2]);
                uint32_t destination = argb(da, dc[0], dc[1], dc[2]);
                uint32_t expected;
                if (a == 255) {
                    expected = source;
                } else if (a == 0) {
                    expected = destination;
                } else {
                    uint32_t ch[3];
                    for (int k = 0; k < 3; ++k)
                        ch[k] = (a == 127 || a == 128) ? sc[k] / 2 + dc[k] / 2
                                                       : blend_oracle(a, sc[k], dc[k]);
                    expected = argb(alpha_oracle(a, da), ch[0], ch[1], ch[2]);
                }
                uint32_t got = blend_pixel(destination, source);
                // FAIL stops at the first mismatch instead of reporting up to 16.7 million of
                // them.
                if (got != expected)
                    FAIL() << "a=" << a << " s=" << s << " d=" << d << std::hex << " got " << got
                           << " expected " << expected;
            }
}

TEST_F(ColourTest, MakeColoursOnA32BitImage)
{
    make_screen();
    // Components are clamped to 0..255, so -5 becomes 0 and 300 becomes 255. make_rgba clamps an
    // alpha of 999 to 255 in the same way.
    EXPECT_EQ(make_rgb(0, 200, 0, 0, 0), argb(255, 0, 200, 0));
    EXPECT_EQ(make_rgb(-5, 300, 0, 0, 0), argb(255, 0, 255, 0));
    EXPECT_EQ(make_rgba(0, 0, 0, 4, 0, 0), 0x04000000u);
    EXPECT_EQ(make_rgba(1, 2, 3, 999, 0, 0), argb(255, 1, 2, 3));
    EXPECT_EQ(make_rgb(1, 2, 3, -12, colour_handle_given), argb(255, 1, 2, 3));
    // This call returns 0 and leaves error 258 pending, which clear_error drops before the
    // component reads that follow.
    EXPECT_EQ(make_rgb(1, 2, 3, -77, colour_handle_given), 0u);
    EXPECT_EQ(pending(), 258);
    clear_error();
    uint32_t c = argb(10, 20, 30, 40);
    EXPECT_EQ(colour_alpha(c, 0, 0), 10);
    EXPECT_EQ(colour_red(c, 0, 0), 20);
    EXPECT_EQ(colour_green(c, 0, 0), 30);
    EXPECT_EQ(colour_blue(c, 0, 0), 40);
    // While an error is pending, both composing a colour and reading a component return 0.
    core.pending_error = 5;
    EXPECT_EQ(make_rgb(1, 2, 3, 0, 0), 0u);
    EXPECT_EQ(colour_red(c, 0, 0), 0);
}

TEST_F(ColourTest, PaletteImagesMatchTheNearestEntry)
{
    make_screen();
    ImageHandle vga = new_image(4, 4, 13, new_image_mode_given);
    ImageHandle cga = new_image(4, 4, 1, new_image_mode_given);
    struct Case {
        ImageHandle image;
        int32_t r, g, b;
        uint32_t index;
    } cases[] = {
        {vga, 0, 0, 0, 0},         {vga, 255, 255, 85, 14},  {vga, 250, 250, 90, 14},
        {vga, 255, 255, 255, 15},  {cga, 0, 255, 255, 1},    {cga, 200, 200, 200, 3},
        {cga, 255, 0, 255, 2},
    };
    // Near colours map to the same entry: (250,250,90) lands on 14, just as (255,255,85) does.
    for (const Case& c : cases)
        EXPECT_EQ(make_rgb(c.r, c.g, c.b, c.image, colour_handle_given), c.index)
            << c.r << "," << c.g << "," << c.b;
    // Among equal distances the lowest index wins: 0 and 16 are both black.
    EXPECT_EQ(nearest_palette_index(0, 0, 0, record(vga)), 0);
    // Alpha 0 gives the transparent index when there is one.
    EXPECT_EQ(make_rgba(255, 255, 255, 0, vga, colour_handle_given), 15u);
    // Until a transparent index is set, alpha 0 is ignored and white still maps to 15. After it is
    // set, alpha 0 maps to index 7, and colour_alpha reports 0 for index 7 only.
    record(vga).transparent_index = 7;
    EXPECT_EQ(make_rgba(255, 255, 255, 0, vga, colour_handle_given), 7u);
    EXPECT_EQ(colour_alpha(7, vga, colour_handle_given), 0);
    EXPECT_EQ(colour_alpha(8, vga, colour_handle_given), 255);
    EXPECT_EQ(colour_red(12, vga, colour_handle_given), 255);
    EXPECT_EQ(colour_green(12, vga, colour_handle_given), 85);
    EXPECT_EQ(colour_red(4, cga, colour_handle_given), 0);
    EXPECT_EQ(pending(), 5);
}

TEST_F(ColourTest, BlendingSwitches)
{
    ImageHandle screen = make_screen();
    ImageHandle palette_image = new_image(4, 4, 13, new_image_mode_given);
    // Handle 0 with no flags names the screen here. disable_blending(0, 0) sets the screen's
    // blend_off, and the is_blending call that follows, given the screen's handle, then reads 0.
    EXPECT_EQ(is_blending(0, 0), -1);
    disable_blending(0, 0);
    EXPECT_EQ(record(screen).blend_off, 1);
    EXPECT_EQ(is_blending(screen, colour_handle_given), 0);
    enable_blending(0, 0);
    EXPECT_EQ(record(screen).blend_off, 0);
    // Disabling blending on the palette image leaves its blend_off at 0 and raises no error.
    // Enabling it is the call that leaves error 5 pending.
    disable_blending(palette_image, colour_handle_given);
    EXPECT_EQ(record(palette_image).blend_off, 0);
    EXPECT_EQ(is_blending(palette_image, colour_handle_given), 0);
    EXPECT_EQ(pending(), 0);
    enable_blending(palette_image, colour_handle_given);
    EXPECT_EQ(pending(), 5);
}

TEST_F(ColourTest, PutPixelByImageKind)
{
    ImageHandle screen = make_screen(4, 4);
    pixel(screen, 1, 1) = argb(255, 32, 64, 96);
    // This repeats the first blend example through put_pixel on the screen: (32,64,96) under black
    // at alpha 4 becomes (31,63,94).
    put_pixel(1, 1, argb(4, 0, 0, 0));
    EXPECT_EQ(pixel(screen, 1, 1), argb(255, 31, 63, 94));
    record(screen).blend_off = 1;
    // With blend_off set, the pixel is written as given, including its alpha of 0.
    put_pixel(2, 1, argb(0, 255, 255, 255));
    EXPECT_EQ(pixel(screen, 2, 1), argb(0, 255, 255, 255));
    ImageHandle cga = new_image(4, 4, 1, new_image_mode_given);
    set_destination(cga);
    put_pixel(3, 2, 0xFE);
    // The palette image stores one value per pixel in row-major order, so (3, 2) on a width of 4
    // is element 11.
    EXPECT_EQ(record(cga).pixels[2 * 4 + 3], 2);
}

}  // namespace
