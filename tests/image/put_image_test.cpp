// put_image: completion of corners, unscaled and scaled paths, mirroring,
// clipping, the same-image case, transfer rules, pens and refusals.
#include "image_test_support.h"

#include "runtime/core/round_to_int.h"
#include "runtime/display/screen.h"
#include "runtime/image/put_image.h"

#include <random>

namespace {

// Background colour that tests fill destinations with; its low byte is 99 while every coded
// pixel's is 7, so a drawn pixel can never be mistaken for an untouched one.
constexpr uint32_t untouched = argb(255, 0, 0, 99);

// Source pixels say where they came from: red = x, green = y.
uint32_t code(int32_t x, int32_t y)
{
    // The low byte of 7 is the mark later tests check with (p & 0xFF) == 7 to tell any drawn
    // source pixel from the background without knowing which one it is.
    return argb(255, uint32_t(x), uint32_t(y), 7);
}

// Adds helpers that build self-describing sources and read back which source column reached each
// destination pixel.
class PutImageTest : public ImageStoreTest {
protected:
    // Builds a 32-bit image in which every pixel is code(x, y), so after any copy each destination
    // pixel names the source position it was sampled from.
    ImageHandle coded_image(int32_t width, int32_t height)
    {
        ImageHandle h = new_image(width, height, 32, new_image_mode_given);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixel(h, x, y) = code(x, y);
        return h;
    }

    // Source columns seen along row y of the destination, '-' for untouched.
    static std::string columns_of(ImageHandle h, int32_t y, int32_t x0, int32_t x1)
    {
        std::string out;
        for (int32_t x = x0; x <= x1; ++x) {
            uint32_t p = pixel(h, x, y);
            // Red byte 10 and 11 come out as ':' and ';' since the digit is '0' plus the column,
            // so the 12-wide case below reads "047;" for source columns 0, 4, 7 and 11.
            out += p == untouched ? '-' : char('0' + ((p >> 16) & 0xFF));
        }
        return out;
    }

    static void put(ImageHandle source, double dx1, double dy1, double dx2, double dy2,
                    uint32_t passed)
    {
        // Destination handle 0 without put_dest_image_given, so the copy lands on the screen from
        // make_screen; source corners are zero and put_source_given is always added.
        put_image(dx1, dy1, dx2, dy2, source, 0, 0, 0, 0, 0, passed | put_source_given);
    }
};

// Only the first destination corner: the copy is unscaled and its size comes from the source.
constexpr uint32_t d1 = put_dest_first_given;
constexpr uint32_t d12 = put_dest_first_given | put_dest_second_given;

// A 100x50 picture with its first corner at (-10, -5) loses 10 columns and 5 rows, leaving a 90x45
// block whose top-left shows source (10, 5).
TEST_F(PutImageTest, UnscaledPutClipsAtTheTopLeft)
{
    ImageHandle screen = make_screen();
    fill_image(screen, untouched);
    ImageHandle picture = coded_image(100, 50);
    put(picture, -10, -5, 0, 0, d1);
    EXPECT_EQ(pixel(screen, 0, 0), code(10, 5));
    EXPECT_EQ(pixel(screen, 89, 44), code(99, 49));
    EXPECT_EQ(pixel(screen, 90, 0), untouched);
    EXPECT_EQ(pixel(screen, 0, 45), untouched);
    EXPECT_EQ(count_of(screen, untouched), 640 * 480 - 90 * 45);
    // The screen pen ends one past the source size from the corner, -10 + 100 = 90 and -5 + 50 =
    // 45, and the picture's pen sits at its full width and height.
    EXPECT_EQ(record(screen).pen_x, 90.0f);
    EXPECT_EQ(record(screen).pen_y, 45.0f);
    EXPECT_EQ(record(picture).pen_x, 100.0f);
    EXPECT_EQ(record(picture).pen_y, 50.0f);
}

TEST_F(PutImageTest, FourMirrorings)
{
    ImageHandle screen = make_screen();
    ImageHandle picture = coded_image(100, 50);
    // Each case spans exactly 100x50 pixels, so nothing is scaled; swapping a pair of corners only
    // reverses that axis.
    struct Case {
        double x1, y1, x2, y2;
        bool mirror_x, mirror_y;
    } cases[] = {
        {10, 10, 109, 59, false, false},
        {109, 10, 10, 59, true, false},
        {10, 59, 109, 10, false, true},
        {109, 59, 10, 10, true, true},
    };
    for (const Case& c : cases) {
        fill_image(screen, untouched);
        put(picture, c.x1, c.y1, c.x2, c.y2, d12);
        int mismatches = 0;
        for (int32_t k = 0; k < 50; ++k)
            for (int32_t j = 0; j < 100; ++j)
                mismatches += pixel(screen, 10 + j, 10 + k) !=
                              code(c.mirror_x ? 99 - j : j, c.mirror_y ? 49 - k : k);
        EXPECT_EQ(mismatches, 0) << c.mirror_x << c.mirror_y;
        // Exactly the 100x50 target block is drawn whatever the mirroring, and the screen pen
        // lands on the second corner as given.
        EXPECT_EQ(count_of(screen, untouched), 640 * 480 - 100 * 50);
        EXPECT_EQ(record(screen).pen_x, float(c.x2));
        EXPECT_EQ(record(screen).pen_y, float(c.y2));
    }
}

TEST_F(PutImageTest, ScaledRowsSampleLikeNearestNeighbour)
{
    // Row 1 of the 12x2 screen must stay untouched in every case, since y runs from 0 to 0.
    ImageHandle screen = make_screen(12, 2);
    struct Case {
        int32_t source_width;
        double x1, x2;
        const char* columns;  // destination columns 0..11 of row 0
    } cases[] = {
        {2, 0, 3, "0011--------"},    {2, 3, 0, "1100--------"},
        {2, -2, 3, "0111--------"},   {2, 0, 4, "00111-------"},
        {3, 0, 1, "02----------"},    {5, 0, 9, "0011223344--"},
        {5, 2, 2, "--0---------"},    {5, 9, 0, "4433221100--"},
        {4, 8, 15, "--------0011"},   {4, 15, 8, "--------3322"},
        {3, 0, 11, "000011112222"},   {12, 0, 3, "047;--------"},
    };
    for (const Case& c : cases) {
        fill_image(screen, untouched);
        ImageHandle row = coded_image(c.source_width, 1);
        put(row, c.x1, 0, c.x2, 0, d12);
        EXPECT_EQ(columns_of(screen, 0, 0, 11), c.columns)
            << c.source_width << " into " << c.x1 << ".." << c.x2;
        EXPECT_EQ(columns_of(screen, 1, 0, 11), "------------");
    }
}

TEST_F(PutImageTest, ScaledRowsAndColumnsTogether)
{
    // 4x2 doubled into 8x4 and shrunk halfway: rows follow the same rule.
    ImageHandle screen = make_screen(8, 4);
    ImageHandle picture = coded_image(4, 2);
    // 4x2 over 0..7 by 0..3 is an exact doubling, so destination (x, y) must hold source (x / 2, y
    // / 2).
    put(picture, 0, 0, 7, 3, d12);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(pixel(screen, x, y), code(x / 2, y / 2)) << x << "," << y;
    // Mirrored vertically and clipped at the bottom.
    fill_image(screen, untouched);
    // From y 5 down to y 2 the first corner gets source row 0 and the second row 1; rows 4 and 5
    // fall below the 4-row screen, so rows 2 and 3 both show source row 1 and row 1 is left alone.
    put(picture, 0, 5, 7, 2, d12);
    EXPECT_EQ(pixel(screen, 0, 2), code(0, 1));
    EXPECT_EQ(pixel(screen, 0, 3), code(0, 1));
    EXPECT_EQ(pixel(screen, 0, 1), untouched);
}

TEST_F(PutImageTest, HalfPixelCornersRoundToEven)
{
    ImageHandle screen = make_screen(16, 2);
    ImageHandle dot = coded_image(1, 1);
    // 2.5000001 is narrowed to a float first, which is exactly 2.5.
    for (auto [x, column] : {std::pair{10.5, 10}, {11.5, 12}, {-0.5, 0}, {2.5000001, 2}}) {
        fill_image(screen, untouched);
        put(dot, x, 0, 0, 0, d1);
        // The 16x2 screen has 32 pixels, so 31 untouched means the single dot was drawn exactly
        // once.
        EXPECT_EQ(count_of(screen, untouched), 31) << x;
        EXPECT_EQ(pixel(screen, column, 0), code(0, 0)) << x;
    }
}

TEST_F(PutImageTest, CompletionOfMissingCorners)
{
    struct Case {
        const char* name;
        double dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2;
        uint32_t passed;
        // Destination (x, y) takes source pixel at (x, y) of this map, or
        // none: -1 in the map means untouched. Expressed as a function.
        int32_t (*source_x)(int32_t x, int32_t y);
        int32_t (*source_y)(int32_t x, int32_t y);
    };
    // Each case puts the 4x4 coded picture on an 8x8 screen whose pen is (5, 5); the two functions
    // give the expected source position of every destination pixel, or -1 for the background.
    static const Case cases[] = {
        {"nothing: whole source doubled over whole destination", 0, 0, 0, 0, 0, 0, 0, 0, 0,
         [](int32_t x, int32_t) { return x / 2; }, [](int32_t, int32_t y) { return y / 2; }},
        {"D1 with S1 and S2: source part at the point", 3, 3, 0, 0, 1, 1, 2, 2,
         d1 | put_source_first_given | put_source_second_given,
         [](int32_t x, int32_t y) { return x >= 3 && x <= 4 && y >= 3 && y <= 4 ? x - 2 : -1; },
         [](int32_t, int32_t y) { return y - 2; }},
        {"S1 and S2 only: source part scaled over the whole destination", 0, 0, 0, 0, 2, 2, 3,
         3, put_source_first_given | put_source_second_given,
         [](int32_t x, int32_t) { return 2 + x / 4; }, [](int32_t, int32_t y) { return 2 + y / 4; }},
        {"D1, D2 and S1: the source part the size of the destination", 2, 2, 3, 3, 1, 1, 0, 0,
         d12 | put_source_first_given,
         [](int32_t x, int32_t y) { return x >= 2 && x <= 3 && y >= 2 && y <= 3 ? x - 1 : -1; },
         [](int32_t, int32_t y) { return y - 1; }},
        {"D1, D2, S1 and S2 of different sizes: scaled", 0, 0, 7, 7, 0, 0, 3, 3,
         d12 | put_source_first_given | put_source_second_given,
         [](int32_t x, int32_t) { return x / 2; }, [](int32_t, int32_t y) { return y / 2; }},
        {"D1, D2, S1 and S2 reversed on x: mirrored", 0, 0, 3, 3, 3, 0, 0, 3,
         d12 | put_source_first_given | put_source_second_given,
         [](int32_t x, int32_t y) { return x <= 3 && y <= 3 ? 3 - x : -1; },
         [](int32_t, int32_t y) { return y; }},
        {"relative corners: pen (5, 5) + (1, 1), second corner + first", 1, 1, 1, 1, 0, 0, 0,
         0, d12 | put_dest_first_relative | put_dest_second_relative,
         [](int32_t x, int32_t y) {
             // Relative corners: the first is pen (5, 5) + (1, 1) = (6, 6) and the second (6, 6) +
             // (1, 1) = (7, 7), so the whole 4-wide source shrinks into two columns, 6 taking
             // source 0 and 7 taking source 3.
             return x >= 6 && x <= 7 && y >= 6 && y <= 7 ? (x - 6) * 3 : -1;
         },
         [](int32_t, int32_t y) { return (y - 6) * 3; }},
    };
    for (const Case& c : cases) {
        ImageHandle screen = make_screen(8, 8);
        ImageHandle picture = coded_image(4, 4);
        fill_image(screen, untouched);
        record(screen).pen_x = 5;
        record(screen).pen_y = 5;
        put_image(c.dx1, c.dy1, c.dx2, c.dy2, picture, 0, c.sx1, c.sy1, c.sx2, c.sy2,
                  c.passed | put_source_given);
        // No case may leave an error; every combination of given corners is completed into a
        // drawable rectangle.
        EXPECT_EQ(pending(), 0) << c.name;
        int mismatches = 0;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                int32_t sx = c.source_x(x, y);
                uint32_t expected = sx < 0 ? untouched : code(sx, c.source_y(x, y));
                mismatches += pixel(screen, x, y) != expected;
            }
        EXPECT_EQ(mismatches, 0) << c.name;
        // Each case needs a fresh runtime so a new screen with the pen at (5, 5) is made and
        // earlier copies leave nothing behind.
        reset_runtime();
    }
}

TEST_F(PutImageTest, PensMoveByTheGivenCorners)
{
    ImageHandle screen = make_screen(64, 64);
    ImageHandle picture = coded_image(10, 20);
    struct Case {
        double dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2;
        uint32_t passed;
        float dest_x, dest_y, source_x, source_y;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 64, 10, 20},
        {5, 6, 0, 0, 0, 0, 0, 0, d1, 15, 26, 10, 20},
        {5, 6, 30, 40, 0, 0, 0, 0, d12, 30, 40, 10, 20},
        {5, 6, 0, 0, 2, 3, 7, 1, d1 | put_source_first_given | put_source_second_given, 10, 8,
         7, 1},
    };
    for (const Case& c : cases) {
        put_image(c.dx1, c.dy1, c.dx2, c.dy2, picture, 0, c.sx1, c.sy1, c.sx2, c.sy2,
                  c.passed | put_source_given);
        EXPECT_EQ(record(screen).pen_x, c.dest_x);
        EXPECT_EQ(record(screen).pen_y, c.dest_y);
        EXPECT_EQ(record(picture).pen_x, c.source_x);
        EXPECT_EQ(record(picture).pen_y, c.source_y);
    }
}

TEST_F(PutImageTest, SourceFirstCornerAloneIsRefusedAfterThePensMove)
{
    ImageHandle screen = make_screen(64, 64);
    ImageHandle picture = coded_image(10, 20);
    fill_image(screen, untouched);
    // Only the first source corner is given, which is refused with error 5 and no pixel drawn.
    put_image(5, 6, 0, 0, picture, 0, 2, 3, 0, 0, d1 | put_source_first_given | put_source_given);
    EXPECT_EQ(pending(), 5);
    EXPECT_EQ(count_of(screen, untouched), 64 * 64);
    // The screen pen still moves by the span from the source corner to the picture's far edge: 5 +
    // (10 - 2) and 6 + (20 - 3).
    EXPECT_EQ(record(screen).pen_x, 5.0f + 8.0f);
    EXPECT_EQ(record(screen).pen_y, 6.0f + 17.0f);
    EXPECT_EQ(record(picture).pen_x, 10.0f);
}

TEST_F(PutImageTest, RefusalsChangeNothing)
{
    // The start-up screen is a text page.
    ImageHandle picture = coded_image(4, 4);
    // With no screen made yet the destination is the start-up text page, which is refused with
    // error 5.
    put(picture, 0, 0, 0, 0, d1);
    EXPECT_EQ(pending(), 5);
    clear_error();

    ImageHandle screen = make_screen(8, 8);
    fill_image(screen, untouched);
    // An 8-bit palette destination for a 32-bit source is refused with error 5 as well.
    ImageHandle vga = new_image(8, 8, 13, new_image_mode_given);
    put_image(0, 0, 0, 0, picture, vga, 0, 0, 0, 0, d1 | put_source_given | put_dest_image_given);
    EXPECT_EQ(pending(), 5);
    clear_error();
    // Negative handles are refused with error 258 whether they stand for the source or the
    // destination.
    for (ImageHandle bad : {-1, -500}) {
        put_image(0, 0, 0, 0, bad, 0, 0, 0, 0, 0, d1 | put_source_given);
        EXPECT_EQ(pending(), 258);
        clear_error();
        put_image(0, 0, 0, 0, picture, bad, 0, 0, 0, 0, d1 | put_source_given | put_dest_image_given);
        EXPECT_EQ(pending(), 258);
        clear_error();
    }
    // None of the refusals drew on the screen or the palette image, whose pixels are still all 0;
    // the pens are checked at 4 and 2, half the widths of the 8-wide screen and 4-wide picture.
    EXPECT_EQ(count_of(screen, untouched), 64);
    EXPECT_EQ(record(screen).pen_x, 4.0f);
    EXPECT_EQ(record(picture).pen_x, 2.0f);
    EXPECT_EQ(std::count(record(vga).pixels, record(vga).pixels + 64, 0), 64);
}

TEST_F(PutImageTest, RunsEvenWithAnErrorPending)
{
    ImageHandle screen = make_screen(8, 8);
    ImageHandle picture = coded_image(2, 2);
    // An error code is set directly to check that a pending error neither stops the copy nor gets
    // replaced or cleared by it.
    core.pending_error = 9;
    put(picture, 1, 1, 0, 0, d1);
    EXPECT_EQ(pixel(screen, 2, 2), code(1, 1));
    // The same-image case too: its copy must not become page 0.
    put_image(4, 4, 0, 0, 0, 0, 0, 0, 0, 0, d1);
    EXPECT_EQ(pixel(screen, 6, 6), code(1, 1));
    EXPECT_EQ(pending(), 9);
}

TEST_F(PutImageTest, OntoItselfReadsOnlyThePixelsAsTheyWere)
{
    ImageHandle screen = coded_image(16, 16);
    select_screen(screen, 0, 0, 0, 0, select_screen_first_given);
    // The slot count and free list are taken now so the test can check afterwards that the copy
    // used for the same-image case was given back to the store.
    int32_t slots = image_store.slot_count;
    size_t free_before = image_store.free_slots.size();
    // Shifted right and down by one, and a mirrored, scaled copy of itself.
    put_image(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, d1);
    for (int32_t y = 1; y < 16; ++y)
        for (int32_t x = 1; x < 16; ++x)
            ASSERT_EQ(pixel(screen, x, y), code(x - 1, y - 1)) << x << "," << y;
    // Row 0 and column 0 lie outside the shifted block and keep their original codes.
    EXPECT_EQ(pixel(screen, 0, 5), code(0, 5));
    std::vector<uint32_t> before(record(screen).words(), record(screen).words() + 256);
    // x runs from 15 to 0 while y runs from 0 to 15, so the 16x16 copy is mirrored on x only and
    // (x, y) receives the old pixel at (15 - x, y).
    put_image(15, 0, 0, 15, screen, screen, 0, 0, 0, 0,
              d12 | put_source_given | put_dest_image_given);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(pixel(screen, x, y), before[size_t(y * 16 + 15 - x)]) << x << "," << y;
    // The temporary copy is gone again.
    EXPECT_EQ(image_store.slot_count, slots);
    EXPECT_EQ(image_store.free_slots.size(), free_before);
}

TEST_F(PutImageTest, TransferRulesBySourceAndDestination)
{
    ImageHandle screen = make_screen(4, 1);
    ImageHandle picture = new_image(4, 1, 32, new_image_mode_given);
    // The row holds alphas 0, 255, 128 and 4, one pixel for each case of the transfer rule.
    const uint32_t under = argb(255, 32, 64, 96);
    const uint32_t row[4] = {argb(0, 9, 9, 9), argb(255, 1, 2, 3), argb(128, 255, 0, 0),
                             argb(4, 0, 0, 0)};
    for (int32_t x = 0; x < 4; ++x)
        pixel(picture, x, 0) = row[x];
    struct Case {
        uint8_t source_off, destination_off;
        uint32_t expected[4];
    } cases[] = {
        {0, 0, {under, argb(255, 1, 2, 3), argb(255, 143, 32, 48), argb(255, 31, 63, 94)}},
        {1, 0, {row[0], row[1], row[2], row[3]}},
        {0, 1, {row[0], row[1], row[2], row[3]}},
    };
    for (const Case& c : cases) {
        fill_image(screen, under);
        record(picture).blend_off = c.source_off;
        record(screen).blend_off = c.destination_off;
        put(picture, 0, 0, 0, 0, d1);
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(pixel(screen, x, 0), c.expected[x]) << x;
        // The mirrored path gathers first and must give the same pixels.
        fill_image(screen, under);
        // Corners 3..0 mirror the row, so source x lands at destination 3 - x.
        put(picture, 3, 0, 0, 0, d12);
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(pixel(screen, 3 - x, 0), c.expected[x]) << "mirrored " << x;
    }
}

TEST_F(PutImageTest, PaletteSources)
{
    ImageHandle screen = make_screen(4, 1);
    ImageHandle vga = new_image(4, 1, 13, new_image_mode_given);
    uint8_t* index = record(vga).pixels;
    index[0] = 1, index[1] = 5, index[2] = 14, index[3] = 200;
    // Index 5 is made transparent so the second source pixel must be skipped.
    record(vga).transparent_index = 5;
    fill_image(screen, untouched);
    // Onto the 32-bit screen each index is looked up in the source's own palette.
    put(vga, 0, 0, 0, 0, d1);
    const uint32_t* palette = record(vga).palette;
    EXPECT_EQ(pixel(screen, 0, 0), palette[1]);
    EXPECT_EQ(pixel(screen, 1, 0), untouched);
    EXPECT_EQ(pixel(screen, 2, 0), palette[14]);
    EXPECT_EQ(pixel(screen, 3, 0), palette[200]);

    // Onto a palette image the index itself goes over, without matching.
    ImageHandle ega = new_image(4, 1, 12, new_image_mode_given);
    std::fill(record(ega).pixels, record(ega).pixels + 4, 9);
    // Mirrored onto the palette image: source x goes to 3 - x, so out[2] comes from index 5 and
    // keeps its 9, the transparent index still being skipped.
    put_image(3, 0, 0, 0, vga, ega, 0, 0, 0, 0, d12 | put_source_given | put_dest_image_given);
    const uint8_t* out = record(ega).pixels;
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(out[1], 14);
    EXPECT_EQ(out[2], 9);
    EXPECT_EQ(out[3], 1);
}

TEST_F(PutImageTest, CornersFollowTheImagesCoordinateModes)
{
    ImageHandle screen = make_screen(8, 8);
    ImageHandle dot = coded_image(1, 1);
    ImageRecord& r = record(screen);
    // Mode 1 adds the view offset after the corner is placed: (1, 1) + (2, 3) lands on (3, 4).
    r.coord_mode = 1;
    r.view_offset_x = 2;
    r.view_offset_y = 3;
    fill_image(screen, untouched);
    put(dot, 1, 1, 0, 0, d1);
    EXPECT_EQ(pixel(screen, 3, 4), code(0, 0));
    // Mode 2 applies the window scale and offset first, then the view offset still applies: y
    // gives 1 * 1 + 0 = 1, then 1 + 3 = 4.
    r.coord_mode = 2;
    r.win_scale_x = 2.0f;
    r.win_offset_x = 0.5f;
    r.win_scale_y = 1.0f;
    r.win_offset_y = 0.0f;
    fill_image(screen, untouched);
    put(dot, 1, 1, 0, 0, d1);  // x: 0.5 + 2 = 2.5 -> 2, + 2
    EXPECT_EQ(pixel(screen, 4, 4), code(0, 0));
}

// A corner beyond the 32-bit range rounds to -2147483648; the view offset
// then takes it further left (or up), never round to the far right. The
// rectangle keeps the order of its corners, so only the columns (or rows) up
// to the second corner are drawn, from the source's far edge.
TEST_F(PutImageTest, ViewOffsetOnAnOutOfRangeCornerKeepsItsOrder)
{
    struct Case {
        double x1, y1, x2, y2;
        int32_t offset_x, offset_y;
        int32_t last_x, last_y;  // drawn: columns 0..last_x, rows 0..last_y
        uint32_t colour;
    } cases[] = {
        {3e9, 0, 10, 3, -4, 0, 6, 3, code(3, 0)},
        {0, 3e9, 3, 5, 0, -4, 3, 1, code(0, 3)},
    };
    ImageHandle screen = make_screen(32, 8);
    ImageHandle picture = coded_image(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1);
        ImageRecord& r = record(screen);
        r.coord_mode = 1;
        r.view_offset_x = c.offset_x;
        r.view_offset_y = c.offset_y;
        fill_image(screen, untouched);
        put(picture, c.x1, c.y1, c.x2, c.y2, d12);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                const uint32_t p = pixel(screen, x, y);
                if (x <= c.last_x && y <= c.last_y)
                    EXPECT_EQ(p & 0xFF, 7u) << x << "," << y;
                else
                    EXPECT_EQ(p, untouched) << x << "," << y;
            }
        EXPECT_EQ(pixel(screen, 0, 0), c.colour);
    }
}

TEST_F(PutImageTest, FarOffCornersDrawNothing)
{
    ImageHandle screen = make_screen(8, 8);
    ImageHandle picture = coded_image(4, 4);
    fill_image(screen, untouched);
    struct Case {
        double x1, y1, x2, y2;
    } cases[] = {{1e12, 0, 1e12 + 3, 3}, {-1e12, 0, 1e12, 7}, {0, 0, 3e9, 3e9},
                 {20, 20, 30, 30},       {-9, -9, -5, -5},    {7, 7, -1e12, -1e12}};
    for (const Case& c : cases)
        put(picture, c.x1, c.y1, c.x2, c.y2, d12);
    // Huge spans sample the source's first pixel at most; nothing breaks.
    EXPECT_EQ(pending(), 0);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            uint32_t p = pixel(screen, x, y);
            EXPECT_TRUE(p == untouched || ((p & 0xFF) == 7)) << x << "," << y;
        }
}

// Clipping must keep exactly the pixels an unclipped copy would land inside
// both images: a plain reference walks the whole rectangle and skips what
// falls outside.
TEST_F(PutImageTest, UnscaledClippingMatchesAnUnclippedWalk)
{
    ImageHandle screen = make_screen(23, 17);
    ImageHandle picture = coded_image(11, 7);
    uint32_t seed = 12345;
    auto next = [&](int32_t lo, int32_t hi) {
        // A fixed seed keeps the 400 trials the same on every run.
        seed = seed * 1664525u + 1013904223u;
        return lo + int32_t((seed >> 8) % uint32_t(hi - lo + 1));
    };
    for (int trial = 0; trial < 400; ++trial) {
        // Source corners range past both edges of the 11x7 picture, so clipping on the source side
        // is exercised too.
        int32_t sx1 = next(-6, 14), sx2 = next(-6, 14), sy1 = next(-4, 10), sy2 = next(-4, 10);
        int32_t w = std::abs(sx2 - sx1), h = std::abs(sy2 - sy1);
        int32_t dx1 = next(-15, 30), dy1 = next(-10, 22);
        // The second destination corner is set at exactly the source span from the first, in a
        // random direction, so the copy stays unscaled and may be mirrored on either axis.
        int32_t dx2 = next(0, 1) ? dx1 + w : dx1 - w;
        int32_t dy2 = next(0, 1) ? dy1 + h : dy1 - h;
        fill_image(screen, untouched);
        put_image(dx1, dy1, dx2, dy2, picture, 0, sx1, sy1, sx2, sy2,
                  d12 | put_source_given | put_source_first_given | put_source_second_given);
        std::vector<uint32_t> expected(23 * 17, untouched);
        // An axis mirrors only when destination and source run in opposite directions; a zero span
        // has no direction and so never mirrors.
        bool mirror_x = (dx2 < dx1) != (sx2 < sx1) && w > 0;
        bool mirror_y = (dy2 < dy1) != (sy2 < sy1) && h > 0;
        int32_t left = std::min(dx1, dx2), top = std::min(dy1, dy2);
        int32_t sleft = std::min(sx1, sx2), stop = std::min(sy1, sy2);
        for (int32_t k = 0; k <= h; ++k)
            for (int32_t j = 0; j <= w; ++j) {
                int32_t x = left + j, y = top + k;
                int32_t sx = mirror_x ? sleft + w - j : sleft + j;
                int32_t sy = mirror_y ? stop + h - k : stop + k;
                // Only pixels that land inside the screen and come from inside the picture are
                // expected to be drawn; everything else stays untouched.
                if (x >= 0 && x < 23 && y >= 0 && y < 17 && sx >= 0 && sx < 11 && sy >= 0 &&
                    sy < 7)
                    expected[size_t(y * 23 + x)] = code(sx, sy);
            }
        const uint32_t* got = record(screen).words();
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), got))
            << "trial " << trial << ": (" << dx1 << "," << dy1 << ")-(" << dx2 << "," << dy2
            << ") from (" << sx1 << "," << sy1 << ")-(" << sx2 << "," << sy2 << ")";
    }
}

// Scaled copies at random, partly outside both images: every pixel drawn
// comes from inside the source, and the drawn area is the destination
// rectangle cut to the screen (the source span covers the whole source).
TEST_F(PutImageTest, ScaledCopiesStayInsideBothImages)
{
    ImageHandle screen = make_screen(29, 19);
    ImageHandle picture = coded_image(9, 6);
    uint32_t seed = 777;
    auto next = [&](int32_t lo, int32_t hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + int32_t((seed >> 8) % uint32_t(hi - lo + 1));
    };
    for (int trial = 0; trial < 400; ++trial) {
        // Corners are in quarter pixels, so rounding of half-pixel values is mixed into the scaled
        // trials.
        double dx1 = next(-40, 60) / 4.0, dy1 = next(-40, 40) / 4.0;
        double dx2 = next(-40, 160) / 4.0, dy2 = next(-40, 100) / 4.0;
        fill_image(screen, untouched);
        put(picture, dx1, dy1, dx2, dy2, d12);
        // Corners are rounded through float the same way the copy is, so the expected rectangle
        // matches its pixels.
        int32_t x1 = round_to_int(float(dx1)), x2 = round_to_int(float(dx2));
        int32_t y1 = round_to_int(float(dy1)), y2 = round_to_int(float(dy2));
        // Columns of the rectangle that fall inside 0..28, or 0 if the rectangle misses the screen
        // on x.
        int64_t inside_x = std::max(0, std::min(std::max(x1, x2), 28) - std::max(std::min(x1, x2), 0) + 1);
        int64_t inside_y = std::max(0, std::min(std::max(y1, y2), 18) - std::max(std::min(y1, y2), 0) + 1);
        // Every pixel of the clipped rectangle must be drawn, since the source span covers the
        // whole picture and no scaled position can fall outside it.
        EXPECT_EQ(count_of(screen, untouched), 29 * 19 - inside_x * inside_y) << "trial " << trial;
        for (int32_t y = 0; y < 19; ++y)
            for (int32_t x = 0; x < 29; ++x) {
                uint32_t p = pixel(screen, x, y);
                // A drawn pixel must be a coded one whose column is below 9 and row below 6, that
                // is, from inside the 9x6 source.
                ASSERT_TRUE(p == untouched || ((p & 0xFF) == 7 && ((p >> 16) & 0xFF) < 9 &&
                                               ((p >> 8) & 0xFF) < 6));
            }
    }
}

}  // namespace

namespace {

// Copies at random through the vector kernels and through the tables alone:
// sizes, scales, mirroring, clipping on both images, source corners,
// blend_off on either image and sources of every alpha path.
TEST_F(PutImageTest, VectorRowsGiveTheTableBytes)
{
    // A screen must exist; the copies themselves go to the two 32-bit images named explicitly
    // below.
    make_screen(61, 43);
    ImageHandle by_vectors = new_image(61, 43, 32, new_image_mode_given);
    ImageHandle by_tables = new_image(61, 43, 32, new_image_mode_given);
    std::mt19937 random(99);
    auto next = [&](int32_t lo, int32_t hi) {
        return lo + int32_t(random() % uint32_t(hi - lo + 1));
    };
    // Half the source pixels take one of these alphas, the edge and near-half values of the blend,
    // and the rest a random alpha.
    const uint32_t alphas[] = {0, 255, 127, 128, 4};
    struct Restore {
        // Sets the vector kernels back on when the test ends, even if an assertion returns early.
        ~Restore() { blend_tables.vector_rows = true; }
    } restore;
    for (int trial = 0; trial < 300; ++trial) {
        int32_t sw = next(1, 40), sh = next(1, 30);
        ImageHandle picture = new_image(sw, sh, 32, new_image_mode_given);
        for (int32_t y = 0; y < sh; ++y)
            for (int32_t x = 0; x < sw; ++x) {
                uint32_t a = next(0, 1) ? alphas[next(0, 4)] : uint32_t(next(0, 255));
                pixel(picture, x, y) = a << 24 | (uint32_t(random()) & 0xFFFFFF);
            }
        for (int32_t y = 0; y < 43; ++y)
            for (int32_t x = 0; x < 61; ++x)
                pixel(by_vectors, x, y) = pixel(by_tables, x, y) = uint32_t(random());
        // 1 turns blending off on the source, 2 on both destinations, and the other four values
        // leave it on everywhere.
        int blend_off = next(0, 5);
        record(picture).blend_off = blend_off == 1;
        record(by_vectors).blend_off = record(by_tables).blend_off = blend_off == 2;

        double dx1 = next(-80, 260) / 4.0, dy1 = next(-60, 200) / 4.0;
        double dx2 = next(-80, 260) / 4.0, dy2 = next(-60, 200) / 4.0;
        // Source corners may lie up to four pixels outside the source on either side.
        double sx1 = next(-4, sw + 3), sy1 = next(-4, sh + 3);
        double sx2 = next(-4, sw + 3), sy2 = next(-4, sh + 3);
        uint32_t passed = put_source_given | put_dest_image_given | put_dest_first_given;
        switch (next(0, 3)) {
        case 0: break;  // unscaled from the first corner
        case 1: passed |= put_dest_second_given; break;
        case 2:
            passed |= put_dest_second_given | put_source_first_given | put_source_second_given;
            break;
        default:  // unscaled with both source corners, mirrored at random
            passed |= put_source_first_given | put_source_second_given;
            break;
        }
        for (bool vectors : {true, false}) {
            // The same call runs once through the vector kernels and once through the tables
            // alone, each onto its own destination.
            blend_tables.vector_rows = vectors;
            put_image(dx1, dy1, dx2, dy2, picture, vectors ? by_vectors : by_tables, sx1, sy1,
                      sx2, sy2, passed);
        }
        const ImageRecord& a = record(by_vectors);
        const ImageRecord& b = record(by_tables);
        // Every byte of the two results must match in every trial.
        ASSERT_TRUE(std::equal(a.words(), a.words() + 61 * 43, b.words()))
            << "trial " << trial << ": (" << dx1 << "," << dy1 << ")-(" << dx2 << "," << dy2
            << ") from " << sw << "x" << sh << " (" << sx1 << "," << sy1 << ")-(" << sx2
            << "," << sy2 << ") passed " << passed << " blend_off " << blend_off;
        // Each trial's source is freed so the store does not keep 300 images.
        free_image(picture, free_image_handle_given);
    }
    EXPECT_EQ(pending(), 0);
}

}  // namespace
