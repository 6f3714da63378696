// Clearing, filled boxes, lines and box outlines on the destination image.
#include "image_test_support.h"

#include "runtime/image/draw.h"

namespace {

using DrawTest = ImageStoreTest;

// Flags for a first corner and a colour given by the caller, so draw_line uses them instead of the
// pen and the foreground; the mode argument then picks the shape: 0 a line, 1 an outline, 2 a
// filled box, and any other value draws nothing.
constexpr uint32_t box_passed = line_first_given | line_colour_given;

// clear_screen stores the passed colour exactly, even with alpha 128 or as 0; without
// clear_colour_given the 0x12345678 is ignored and the mode-32 background 0xFF000000 fills the
// image.
TEST_F(DrawTest, ClearScreenOverwritesWithTheColourAsIs)
{
    ImageHandle screen = make_screen();
    ImageRecord& r = record(screen);
    // Values unlike the defaults, so each case shows that clearing resets the cursor, pen and
    // scale.
    r.cursor_row = 9;
    r.cursor_column = 40;
    r.pen_x = 3;
    r.draw_scale = 4.0;
    struct Case {
        uint32_t passed, colour, stored;
    } cases[] = {
        {clear_colour_given, argb(255, 0, 128, 0), argb(255, 0, 128, 0)},
        {clear_colour_given, argb(128, 255, 0, 0), argb(128, 255, 0, 0)},
        {clear_colour_given, 0, 0},
        {0, 0x12345678, 0xFF000000},
    };
    for (const Case& c : cases) {
        // Refill with a colour no case stores, so a partial clear lowers the count.
        fill_image(screen, argb(255, 1, 2, 3));
        clear_screen(0, c.colour, c.passed);
        // 640 * 480 = 307200, the whole image, for method 0.
        EXPECT_EQ(count_of(screen, c.stored), 640 * 480) << std::hex << c.colour;
        EXPECT_EQ(r.cursor_row, 1);
        EXPECT_EQ(r.cursor_column, 1);
        // The pen returns to the image centre, 640 / 2 and 480 / 2.
        EXPECT_EQ(r.pen_x, 320.0f);
        EXPECT_EQ(r.pen_y, 240.0f);
        EXPECT_EQ(r.draw_scale, 1.0);
        EXPECT_EQ(r.blend_off, 0);
    }
}

TEST_F(DrawTest, ClearScreenMethods)
{
    ImageHandle screen = make_screen(64, 64);
    ImageRecord& r = record(screen);
    // A viewport with offsets and a window transform: method 1 clears only
    // the viewport, method 0 everything, method 2 the text rows.
    r.view_x1 = 8, r.view_y1 = 4, r.view_x2 = 23, r.view_y2 = 11;
    // The view offsets equal the viewport's top-left corner (8, 4), and the window is 16 by 8
    // units over a viewport of 16 by 8 pixels (8..23 by 4..11).
    r.view_offset_x = 8, r.view_offset_y = 4;
    r.coord_mode = 1;
    r.window_x1 = 0, r.window_y1 = 0, r.window_x2 = 15, r.window_y2 = 7;
    fill_image(screen, 0);
    clear_screen(1, 0xFF0000FF, clear_method_given | clear_colour_given);
    // 16 * 8 = 128 pixels, the viewport with both edges included; pixels (8, 4) and (23, 11) are
    // its two far corners.
    EXPECT_EQ(count_of(screen, 0xFF0000FF), 16 * 8);
    EXPECT_EQ(pixel(screen, 8, 4), 0xFF0000FFu);
    EXPECT_EQ(pixel(screen, 23, 11), 0xFF0000FFu);
    // In mode 1 the pen goes to half the viewport size: 16 / 2 = 8 and 8 / 2 = 4.
    EXPECT_EQ(r.pen_x, 8.0f);
    EXPECT_EQ(r.pen_y, 4.0f);

    r.coord_mode = 2;
    r.win_scale_x = 2.0f, r.win_scale_y = 0.5f, r.win_offset_x = 1.0f, r.win_offset_y = 3.0f;
    // Method 0 ignores the viewport and fills all 64 * 64 pixels.
    clear_screen(0, 0xFF00FF00, clear_method_given | clear_colour_given);
    EXPECT_EQ(count_of(screen, 0xFF00FF00), 64 * 64);
    // In mode 2 the centre goes through the window scale and offset: 1 + 16 / 2 / 2 = 5 and 3 + 8
    // / 0.5 / 2 = 11.
    EXPECT_EQ(r.pen_x, 1.0f + 16.0f / 2.0f / 2.0f);
    EXPECT_EQ(r.pen_y, 3.0f + 8.0f / 0.5f / 2.0f);

    // 64 rows of font 16: text rows 1 to 3 are pixel rows 0 to 47.
    r.pen_x = 7;
    // Method 2 leaves the pen where it was, so the 7 survives.
    clear_screen(2, 0xFFFF0000, clear_method_given | clear_colour_given);
    // 64 * 48 = 3072 pixels, text rows 1 to 3 at 16 pixel rows each.
    EXPECT_EQ(count_of(screen, 0xFFFF0000), 64 * 48);
    // Row 48 keeps the green from the method 0 clear.
    EXPECT_EQ(pixel(screen, 0, 48), 0xFF00FF00u);
    EXPECT_EQ(r.pen_x, 7.0f);
}

TEST_F(DrawTest, ClearScreenRefusals)
{
    ImageHandle screen = make_screen(8, 8);
    fill_image(screen, 7);
    record(screen).cursor_row = 3;
    // Methods 3 and -1 raise error 5 and change neither the pixels nor the cursor row.
    clear_screen(3, 0, clear_method_given);
    EXPECT_EQ(pending(), 5);
    clear_error();
    clear_screen(-1, 0, clear_method_given);
    EXPECT_EQ(pending(), 5);
    clear_error();
    EXPECT_EQ(count_of(screen, 7), 64);
    EXPECT_EQ(record(screen).cursor_row, 3);

    // Mode 12 keeps one byte per pixel with colour mask 15, so 16 is refused with error 5 and 9 is
    // stored as the index in each of the 64 bytes, up to pixels[63].
    ImageHandle ega = new_image(8, 8, 12, new_image_mode_given);
    set_destination(ega);
    clear_screen(0, 16, clear_colour_given);
    EXPECT_EQ(pending(), 5);
    clear_error();
    clear_screen(0, 9, clear_colour_given);
    EXPECT_EQ(record(ega).pixels[63], 9);

    // With an error pending, set_destination leaves the mode-12 image as the destination and
    // clear_screen does nothing, so pixels[0] stays 9, not 1.
    core.pending_error = 9;
    set_destination(screen);  // does nothing either
    clear_screen(0, 1, clear_colour_given);
    EXPECT_EQ(record(ega).pixels[0], 9);
}

TEST_F(DrawTest, DemoBoxDarkensTowardsThirtyOne)
{
    ImageHandle screen = make_screen();
    pixel(screen, 0, 0) = argb(255, 200, 100, 50);
    pixel(screen, 639, 479) = argb(255, 31, 31, 31);
    pixel(screen, 300, 200) = argb(0, 0, 0, 0);
    uint32_t black4 = make_rgba(0, 0, 0, 4, 0, 0);
    // A filled box over the whole image, with flags 9 and the colour from make_rgba.
    draw_line(0, 0, 640, 480, black4, 2, 0, 9);
    // Each channel above 31 moves towards 31: 200, 100, 50 become 197, 98, 49.
    EXPECT_EQ(pixel(screen, 0, 0), argb(255, 197, 98, 49));
    // A pixel already at 31 is left as it is.
    EXPECT_EQ(pixel(screen, 639, 479), argb(255, 31, 31, 31));
    // A fully transparent pixel gets alpha 4 and keeps its black channels.
    EXPECT_EQ(pixel(screen, 300, 200), argb(4, 0, 0, 0));
    // The pen takes the second corner even though (640, 480) lies outside the image; last_colour
    // records the colour that was passed.
    EXPECT_EQ(record(screen).pen_x, 640.0f);
    EXPECT_EQ(record(screen).pen_y, 480.0f);
    EXPECT_EQ(record(screen).last_colour, black4);
    // Repeated, a channel settles at 31 (one pixel is enough to show it).
    for (int frame = 0; frame < 400; ++frame)
        draw_line(0, 0, 0, 0, black4, 2, 0, 9);
    // After 400 more one-pixel boxes the 197, 98, 49 have reached 31 and stop there.
    EXPECT_EQ(pixel(screen, 0, 0), argb(255, 31, 31, 31));
}

TEST_F(DrawTest, FilledBoxCorners)
{
    const uint32_t red = argb(255, 255, 0, 0);
    struct Case {
        float x1, y1, x2, y2;
        // One character per column, '#' where the box colour landed.
        std::string row0;  // columns 0..15 of row 0
        float pen_x, pen_y;
    } cases[] = {
        {10.5f, 0, 12.5f, 0, "..........###...", 12.5f, 0},
        {11.5f, 0, 13.5f, 0, "............###.", 13.5f, 0},
        {-5, -5, -1, -1, "................", -1, -1},
        {3, 0, 1, 0, ".###............", 1, 0},
        {14, 0, 100, 0, "..............##", 100, 0},
    };
    ImageHandle screen = make_screen(16, 4);
    for (const Case& c : cases) {
        fill_image(screen, 0);
        draw_line(c.x1, c.y1, c.x2, c.y2, red, 2, 0, box_passed);
        EXPECT_EQ(row_mask(screen, 0, 0, 15, red), c.row0) << c.x1 << ".." << c.x2;
        // The count matches the row's '#' characters, so no other row was touched.
        EXPECT_EQ(count_of(screen, red), int64_t(std::count(c.row0.begin(), c.row0.end(), '#')));
        EXPECT_EQ(record(screen).pen_x, c.pen_x);
        EXPECT_EQ(record(screen).pen_y, c.pen_y);
    }
}

TEST_F(DrawTest, ReversedCornersCoverTheSamePixels)
{
    ImageHandle screen = make_screen();
    const uint32_t colour = argb(255, 9, 9, 9);
    // Corners given bottom-right first still fill every one of the 307200 pixels, and the pen ends
    // on the second corner (0, 0).
    draw_line(639, 479, 0, 0, colour, 2, 0, box_passed);
    EXPECT_EQ(count_of(screen, colour), 640 * 480);
    EXPECT_EQ(record(screen).pen_x, 0.0f);
    EXPECT_EQ(record(screen).pen_y, 0.0f);
}

TEST_F(DrawTest, AlphaZeroBoxOnlyWithBlendOff)
{
    ImageHandle screen = make_screen(8, 8);
    fill_image(screen, argb(255, 1, 2, 3));
    const uint32_t clear = argb(0, 200, 200, 200);
    // With blending on, an alpha-0 box leaves the image unchanged.
    draw_line(0, 0, 7, 7, clear, 2, 0, box_passed);
    EXPECT_EQ(count_of(screen, argb(255, 1, 2, 3)), 64);
    record(screen).blend_off = 1;
    // With blend_off set, the colour overwrites every pixel as it is, alpha 0 included.
    draw_line(0, 0, 7, 7, clear, 2, 0, box_passed);
    EXPECT_EQ(count_of(screen, clear), 64);
    // A half-alpha box takes the averaging path.
    record(screen).blend_off = 0;
    fill_image(screen, argb(255, 0, 0, 0));
    fill_rect(0, 0, 7, 7, argb(128, 255, 0, 0));
    // Red at alpha 128 over opaque black gives red 127, and alpha stays 255.
    EXPECT_EQ(count_of(screen, argb(255, 127, 0, 0)), 64);
}

TEST_F(DrawTest, PenAndRelativeCorners)
{
    ImageHandle screen = make_screen(32, 32);
    ImageRecord& r = record(screen);
    const uint32_t c = argb(255, 5, 5, 5);
    r.pen_x = 4, r.pen_y = 5;
    // No first corner: it is the pen; the second is relative to it.
    draw_line(0, 0, 2, 1, c, 2, 0, line_colour_given | line_second_relative);
    EXPECT_EQ(count_of(screen, c), 3 * 2);
    EXPECT_EQ(pixel(screen, 4, 5), c);
    EXPECT_EQ(pixel(screen, 6, 6), c);
    EXPECT_EQ(r.pen_x, 6.0f);
    EXPECT_EQ(r.pen_y, 6.0f);
    // A first corner relative to the pen, without a colour: the foreground.
    r.foreground = argb(255, 7, 7, 7);
    // The first corner is the pen (6, 6) plus (1, 1), so (7, 7); the second, without the relative
    // flag, is (10, 10) as given. Without line_colour_given the 0 is ignored and the foreground is
    // used, and it also becomes last_colour.
    draw_line(1, 1, 10, 10, 0, 2, 0, line_first_given | line_first_relative);
    EXPECT_EQ(pixel(screen, 7, 7), argb(255, 7, 7, 7));
    // (6, 6) keeps the first box's colour, so the second box starts at (7, 7).
    EXPECT_EQ(pixel(screen, 6, 6), c);
    EXPECT_EQ(r.last_colour, argb(255, 7, 7, 7));
    // Unknown box modes move the pen and draw nothing.
    fill_image(screen, 0);
    // Mode 3 moves the pen to (20, 20), draws nothing and raises no error.
    draw_line(0, 0, 20, 20, c, 3, 0, box_passed);
    EXPECT_EQ(count_of(screen, 0), 32 * 32);
    EXPECT_EQ(r.pen_x, 20.0f);
    EXPECT_EQ(pending(), 0);
}

TEST_F(DrawTest, DrawLineRefusesTextPages)
{
    // The start-up screen is a text page.
    ImageRecord* page = destination_record();
    float pen = page->pen_x;
    // The start-up destination is a text page: error 5, and the pen stays where it was.
    draw_line(0, 0, 5, 5, 1, 2, 0, box_passed);
    EXPECT_EQ(pending(), 5);
    EXPECT_EQ(page->pen_x, pen);
}

TEST_F(DrawTest, LinesRasteriseAndClipToTheViewport)
{
    ImageHandle screen = make_screen(8, 8);
    const uint32_t c = argb(255, 255, 255, 255);
    // Mode 0 draws a line; the diagonal covers exactly the 8 pixels (i, i).
    draw_line(0, 0, 7, 7, c, 0, 0, box_passed);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pixel(screen, i, i), c);
    EXPECT_EQ(count_of(screen, c), 8);

    // Far-off endpoints clip without walking the whole line.
    fill_image(screen, 0);
    // Endpoints at plus and minus 1e9 still give all 8 pixels of row 3 and nothing more.
    draw_line(-1e9f, 3, 1e9f, 3, c, 0, 0, box_passed);
    EXPECT_EQ(row_mask(screen, 3, 0, 7, c), "########");
    EXPECT_EQ(count_of(screen, c), 8);

    // A shallow line clipped by a viewport keeps the pixels it had.
    fill_image(screen, 0);
    // Drawn without a viewport first, to record the unclipped pixels row by row.
    draw_line(0, 0, 7, 3, c, 0, 0, box_passed);
    std::vector<std::string> full;
    for (int y = 0; y < 8; ++y)
        full.push_back(row_mask(screen, y, 0, 7, c));
    EXPECT_EQ(full[0], "##......");
    EXPECT_EQ(full[3], "......##");
    fill_image(screen, 0);
    ImageRecord& r = record(screen);
    // Viewport columns 2..5, rows 1..2.
    r.view_x1 = 2, r.view_y1 = 1, r.view_x2 = 5, r.view_y2 = 2;
    draw_line(0, 0, 7, 3, c, 0, 0, box_passed);
    for (int y = 0; y < 8; ++y) {
        // Expected is the unclipped row with everything outside the viewport blanked, so clipping
        // must not move any pixel of the line.
        std::string expected = full[y];
        for (int x = 0; x < 8; ++x)
            if (x < 2 || x > 5 || y < 1 || y > 2)
                expected[x] = '.';
        EXPECT_EQ(row_mask(screen, y, 0, 7, c), expected) << y;
    }
}

TEST_F(DrawTest, OutlineLaysEachCornerOnce)
{
    ImageHandle screen = make_screen(8, 8);
    fill_image(screen, argb(255, 0, 0, 0));
    // Half-alpha 254 over black gives 127 for a pixel laid once; a pixel laid twice would not
    // match 'once'.
    draw_line(1, 1, 5, 4, argb(128, 254, 254, 254), 1, 0, box_passed);
    const uint32_t once = argb(255, 127, 127, 127);
    EXPECT_EQ(row_mask(screen, 1, 0, 7, once), ".#####..");
    EXPECT_EQ(row_mask(screen, 2, 0, 7, once), ".#...#..");
    EXPECT_EQ(row_mask(screen, 4, 0, 7, once), ".#####..");
    // The outline of columns 1..5 and rows 1..4 has 2 * 5 + 2 * 2 = 14 pixels, each laid once.
    EXPECT_EQ(count_of(screen, once), 14);
}

TEST_F(DrawTest, StyleCarriesFromLineToLine)
{
    ImageHandle screen = make_screen(16, 4);
    const uint32_t c = argb(255, 255, 255, 255);
    uint32_t passed = box_passed | line_style_given;
    // Row 0 takes six pixels of the 0xCCCC pattern, "##..##".
    draw_line(0, 0, 5, 0, c, 0, 0xCCCC, passed);
    draw_line(0, 1, 15, 1, c, 0, 0xCCCC, passed);
    EXPECT_EQ(row_mask(screen, 0, 0, 15, c), "##..##..........");
    // Six pixels used: the next line continues at the pattern's seventh bit.
    EXPECT_EQ(row_mask(screen, 1, 0, 15, c), "..##..##..##..##");
}

TEST_F(DrawTest, PaletteBoxesStoreTheMaskedIndex)
{
    // The screen is made first; the destination is then set to the mode-1 image.
    make_screen(8, 8);
    ImageHandle cga = new_image(8, 8, 1, new_image_mode_given);
    set_destination(cga);
    // Mode 1 has colour mask 3, so 0x0206 is stored as 6 & 3 = 2 in the box (0, 0)..(3, 3), and
    // (4, 4) stays 0.
    draw_line(0, 0, 3, 3, 0x0206, 2, 0, box_passed);
    EXPECT_EQ(record(cga).pixels[0], 2);
    EXPECT_EQ(record(cga).pixels[3 * 8 + 3], 2);
    EXPECT_EQ(record(cga).pixels[4 * 8 + 4], 0);
}

TEST_F(DrawTest, ToPixelByCoordinateMode)
{
    ImageHandle screen = make_screen(16, 16);
    ImageRecord& r = record(screen);
    // Mode 0 rounds half to even: 10.5 gives 10, 11.5 gives 12, and -0.5 gives 0.
    EXPECT_EQ(to_pixel_x(10.5f), 10);
    EXPECT_EQ(to_pixel_x(11.5f), 12);
    EXPECT_EQ(to_pixel_y(-0.5f), 0);
    r.coord_mode = 1;
    r.view_offset_x = 3;
    r.view_offset_y = -2;
    // Mode 1 rounds and then adds the view offset: 2 + 3 = 5, and for y 2 - 2 = 0.
    EXPECT_EQ(to_pixel_x(1.5f), 5);
    EXPECT_EQ(to_pixel_y(1.5f), 0);
    r.coord_mode = 2;
    r.win_scale_x = 0.5f;
    r.win_offset_x = 0.25f;
    // Mode 2 scales and offsets first, then rounds, then still adds the view offset 3.
    EXPECT_EQ(to_pixel_x(4.5f), 2 + 3);  // 0.25 + 2.25 = 2.5, to even
}

}  // namespace
