// Printing on a 640x480 32-bit screen: the caption, wrapping at the right
// edge, scrolling, control characters, tabs and print modes.
#include "runtime/core/errors.h"
#include "runtime/display/screen.h"
#include "runtime/text/text_output.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <span>

namespace {

constexpr uint32_t white = 0xFFFFFFFF;
constexpr uint32_t black = 0xFF000000;

using PrintText = TextScreenTest;

TEST_F(PrintText, CaptionFillsItsCellsWhiteOnOpaqueBlack)
{
    const std::string caption = "'Vazizuvo Rezo'";
    locate_cursor(15, 30, 0, 0, 0, locate_row_given | locate_column_given);
    print_line(text(caption));

    for (size_t i = 0; i < caption.size(); ++i)
        EXPECT_EQ(cell_mismatches(15, 30 + int(i), uint8_t(caption[i]), white, black), 0)
            << "character " << i;
    // Only the caption's cells, x 232-351 and y 224-239, were touched.
    int outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool inside = x >= 232 && x <= 351 && y >= 224 && y <= 239;
            if (!inside && pixel(x, y) != 0)
                ++outside;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(screen->cursor_row, 16);
    EXPECT_EQ(screen->cursor_column, 1);
    EXPECT_EQ(screen->wrap_pending, 0);
}

TEST_F(PrintText, RightEdgeWrapping)
{
    // Each text is 'a' repeated, closed by 'Z'; `last_*` says where the Z was
    // drawn.
    struct Case {
        int length;
        bool line_end;
        bool as_statement;  // print_line instead of print_text
        int last_row, last_column;
        int row, column, wrap_pending;
    } cases[] = {
        {80, false, false, 1, 80, 1, 80, 1},  // held on the last column
        {80, true, false, 1, 80, 2, 1, 0},    // exactly one line end
        {80, false, true, 1, 80, 2, 1, 0},    // the print statement: one line end too
        {81, false, false, 2, 1, 2, 2, 0},    // the 81st starts the next row
        {79, false, false, 1, 79, 1, 80, 0},
        {160, true, false, 2, 80, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        std::string s(size_t(c.length - 1), 'a');
        s += 'Z';
        if (c.as_statement)
            print_line(text(s));
        else
            print_text(text(s), c.line_end);
        SCOPED_TRACE(testing::Message() << c.length << " characters, line end " << c.line_end);
        EXPECT_EQ(cell_mismatches(c.last_row, c.last_column, 'Z', white, black), 0);
        EXPECT_EQ(screen->cursor_row, c.row);
        EXPECT_EQ(screen->cursor_column, c.column);
        EXPECT_EQ(screen->wrap_pending, c.wrap_pending);
        if (c.last_row == 2) {
            EXPECT_EQ(cell_mismatches(1, 80, 'a', white, black), 0);
        }
    }
}

TEST_F(PrintText, PendingWrapStartsTheNextPrintOnTheNextRow)
{
    print_text(text(std::string(80, 'a')), false);
    ASSERT_EQ(screen->wrap_pending, 1);
    // The empty string without a line end keeps the wrap pending.
    print_text(text(""), false);
    EXPECT_EQ(screen->wrap_pending, 1);
    EXPECT_EQ(screen->cursor_row, 1);
    print_text(text("B"), false);
    EXPECT_EQ(cell_mismatches(2, 1, 'B', white, black), 0);
    EXPECT_EQ(cell_mismatches(1, 80, 'a', white, black), 0);  // not overwritten
    EXPECT_EQ(screen->cursor_row, 2);
    EXPECT_EQ(screen->cursor_column, 2);
    EXPECT_EQ(screen->wrap_pending, 0);
}

TEST_F(PrintText, LineEndOnTheLastViewportRowScrollsOneTextRow)
{
    // From row 29 (the viewport's bottom) and from row 30 (below it).
    for (int row : {29, 30}) {
        SetUp();
        paint_pattern();
        locate_cursor(row, 5, 0, 0, 0, locate_row_given | locate_column_given);
        print_text(text(""), true);
        SCOPED_TRACE(testing::Message() << "row " << row);
        EXPECT_EQ(screen->cursor_row, 29);
        EXPECT_EQ(screen->cursor_column, 1);
        int moved_wrong = 0, filled_wrong = 0, kept_wrong = 0;
        for (int x = 0; x < 640; ++x) {
            for (int y = 0; y < 448; ++y)
                moved_wrong += pixel(x, y) != pattern(x, y + 16);
            for (int y = 448; y < 464; ++y)
                filled_wrong += pixel(x, y) != black;
            for (int y = 464; y < 480; ++y)
                kept_wrong += pixel(x, y) != pattern(x, y);
        }
        EXPECT_EQ(moved_wrong, 0);
        EXPECT_EQ(filled_wrong, 0);
        EXPECT_EQ(kept_wrong, 0);
    }
}

TEST_F(PrintText, ScrollStoresATranslucentBackgroundUnblended)
{
    paint_pattern();
    screen->background = 0x40123456;
    put_cursor(29, 1);
    new_text_line();
    EXPECT_EQ(pixel(0, 448), 0x40123456u);
    EXPECT_EQ(pixel(639, 463), 0x40123456u);
}

TEST_F(PrintText, ControlCharactersMoveTheCursorWithoutDrawing)
{
    struct Case {
        const char* bytes;
        int row, column;          // before
        int want_row, want_column;
    } cases[] = {
        {"\x1C", 5, 3, 5, 4},     {"\x1C", 5, 80, 6, 1},  {"\x1C", 29, 80, 29, 80},
        {"\x1C", 30, 80, 30, 80}, {"\x1C", 30, 3, 30, 4},
        {"\x1D", 5, 3, 5, 2},     {"\x1D", 5, 1, 4, 80},  {"\x1D", 1, 1, 1, 1},
        {"\x1D", 30, 1, 30, 1},
        {"\x1E", 5, 3, 4, 3},     {"\x1E", 1, 3, 1, 3},   {"\x1E", 30, 3, 30, 3},
        {"\x1F", 5, 3, 6, 3},     {"\x1F", 29, 3, 29, 3}, {"\x1F", 30, 3, 30, 3},
        {"\x0B", 7, 9, 1, 1},     {"\n", 5, 9, 6, 1},     {"\r", 5, 9, 6, 1},
        {"\x07", 5, 9, 5, 9},     {"\x1F\x1F\x1C", 5, 9, 7, 10},
    };
    for (const Case& c : cases) {
        SetUp();
        put_cursor(c.row, c.column);
        int32_t clock_before = headless.now_ms.load();
        print_text(text(c.bytes), false);
        SCOPED_TRACE(testing::Message() << "byte " << int(c.bytes[0]) << " from row " << c.row
                                        << ", column " << c.column);
        EXPECT_EQ(screen->cursor_row, c.want_row);
        EXPECT_EQ(screen->cursor_column, c.want_column);
        EXPECT_EQ(headless.now_ms.load() - clock_before, c.bytes[0] == 7 ? 250 : 0);
        int drawn = 0;
        for (uint32_t p : snapshot())
            drawn += p != 0;
        EXPECT_EQ(drawn, 0);
    }
}

TEST_F(PrintText, FormFeedClearsTheScreenAndHomesTheCursor)
{
    put_cursor(12, 40);
    print_text(text("\x0C"), false);
    EXPECT_EQ(screen->cursor_row, 1);
    EXPECT_EQ(screen->cursor_column, 1);
    EXPECT_EQ(pixel(0, 0), black);
    EXPECT_EQ(pixel(639, 479), black);
}

TEST_F(PrintText, TabAdvancesToTheNextStop)
{
    struct Case {
        int column;
        bool line_end;
        int want_row, want_column, wrap_pending;
    } cases[] = {
        {1, false, 1, 9, 0},   {5, false, 1, 9, 0},   {8, false, 1, 9, 0},
        {9, false, 1, 17, 0},  {73, false, 1, 80, 1}, {80, false, 1, 80, 1},
        {80, true, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        put_cursor(1, c.column);
        print_text(text("\t"), c.line_end);
        SCOPED_TRACE(testing::Message() << "tab at column " << c.column);
        EXPECT_EQ(screen->cursor_row, c.want_row);
        EXPECT_EQ(screen->cursor_column, c.want_column);
        EXPECT_EQ(screen->wrap_pending, c.wrap_pending);
    }
    // At column 1 the eight spaces paint cells 1 to 8 in the background.
    SetUp();
    print_text(text("\t"), false);
    EXPECT_EQ(pixel(0, 0), black);
    EXPECT_EQ(pixel(63, 15), black);
    EXPECT_EQ(pixel(64, 0), 0u);
}

// Twelve columns: a tab from column 9 or later wraps at column 12 and goes on
// to column 9 of the next row. The line the tab ended itself stands in for
// the print's line end, wherever in the tab the wrap came.
TEST_F(PrintText, ATabThatWrapsEndsTheLineOnlyOnce)
{
    struct Case {
        int column;
        bool line_end;
    } cases[] = {{9, true}, {10, true}, {12, true}, {10, false}};
    for (const Case& c : cases) {
        SetUp();
        select_screen(new_image(100, 64, 32, 1), 0, 0, 0, 0, 1);
        screen = destination_record();
        locate_cursor(1, c.column, 0, 0, 0, locate_row_given | locate_column_given);
        print_text(text("\t"), c.line_end);
        SCOPED_TRACE(testing::Message() << "tab at column " << c.column << ", line end " << c.line_end);
        EXPECT_EQ(screen->cursor_row, 2);
        EXPECT_EQ(screen->cursor_column, 9);
        EXPECT_EQ(screen->wrap_pending, 0);
    }
}

TEST_F(PrintText, TabOnAnImageNarrowerThanOneStopEndsWithItsLine)
{
    select_screen(new_image(40, 48, 32, 1), 0, 0, 0, 0, 1);  // 5 columns, viewport rows 1-2
    screen = destination_record();
    print_text(text("\tx"), false);
    EXPECT_EQ(screen->cursor_row, 2);
    EXPECT_EQ(screen->cursor_column, 2);
}

TEST_F(PrintText, PrintModes)
{
    constexpr uint32_t old = 0xFF336699;
    struct Case {
        uint8_t mode;
        uint32_t foreground;
        uint32_t want_set, want_unset;
    } cases[] = {
        {1, white, white, old},
        {2, white, old, black},
        {3, white, white, black},
        {0, white, old, old},
        {4, white, old, old},
        // Through put_pixel: half-transparent red is blended, not stored.
        {1, 0x80FF0000, 0xFF98334C, old},
    };
    for (const Case& c : cases) {
        SetUp();
        for (uint32_t& p : std::span(screen->words(), 640 * 480))
            p = old;
        screen->print_mode = c.mode;
        screen->foreground = c.foreground;
        print_text(text("A"), false);
        SCOPED_TRACE(testing::Message() << "print mode " << int(c.mode));
        EXPECT_EQ(cell_mismatches(1, 1, 'A', c.want_set, c.want_unset), 0);
        EXPECT_EQ(screen->cursor_column, 2);
    }
}

TEST_F(PrintText, SmallerFontsUseTheirOwnCells)
{
    // Font 14: rows 1 to 14 of the 16-row glyph; font 8: the CGA set.
    for (uint32_t font : {14u, 8u}) {
        SetUp();
        screen->font = font;
        put_cursor(3, 2);
        print_text(text("A"), false);
        SCOPED_TRACE(testing::Message() << "font " << font);
        EXPECT_EQ(cell_mismatches(3, 2, 'A', white, black), 0);
        EXPECT_EQ(pixel(8, 2 * int(font) - 1), 0u);
        EXPECT_EQ(pixel(8, 3 * int(font)), 0u);
    }
    const uint8_t* a14 = builtin_glyph(14, 'A');
    EXPECT_EQ(a14[1 * 8 + 3], 255);  // second row of 14 is the third of 16: 0x10
}

TEST_F(PrintText, FitTextOnLine)
{
    struct Case {
        int column, length, wrap_pending;
        int want_row, want_column;
    } cases[] = {
        {70, 15, 0, 6, 1},  // 69 x 8 + 120 = 672 > 640
        {66, 15, 0, 5, 66}, // exactly 640 fits
        {30, 15, 0, 5, 30},
        {1, 200, 0, 5, 1},  // column 1 never moves
        {80, 15, 1, 5, 80}, // a pending wrap does the line end itself
    };
    for (const Case& c : cases) {
        SetUp();
        put_cursor(5, c.column);
        screen->wrap_pending = uint8_t(c.wrap_pending);
        fit_text_on_line(text(std::string(size_t(c.length), 'x')));
        SCOPED_TRACE(testing::Message() << "column " << c.column << ", length " << c.length);
        EXPECT_EQ(screen->cursor_row, c.want_row);
        EXPECT_EQ(screen->cursor_column, c.want_column);
    }
}

TEST_F(PrintText, NothingHappensWhileAnErrorIsPending)
{
    put_cursor(5, 5);
    raise_error(5);
    print_text(text("abc"), true);
    print_line(text("abc"));
    fit_text_on_line(text(std::string(100, 'x')));
    new_text_line();
    draw_glyph('A');
    EXPECT_EQ(screen->cursor_row, 5);
    EXPECT_EQ(screen->cursor_column, 5);
    for (uint32_t p : snapshot())
        ASSERT_EQ(p, 0u);
}

TEST_F(PrintText, RecordsThatCannotHoldACellDrawNothing)
{
    // Too small for one cell: no cursor rule can keep a glyph inside.
    select_screen(new_image(4, 4, 32, 1), 0, 0, 0, 0, 1);
    ImageRecord* tiny = destination_record();
    print_text(text("Hello\n"), true);
    EXPECT_EQ(tiny->cursor_row, 1);
    EXPECT_EQ(tiny->words()[0], 0u);

    // A viewport reaching past the image (font changed after it was set):
    // the glyph is skipped and the scroll stays inside the pixels.
    SetUp();
    screen->bottom_row = 59;
    put_cursor(59, 1);
    print_text(text("A"), true);
    EXPECT_EQ(screen->cursor_row, 59);
    std::vector<uint32_t> pixels = snapshot();
    for (size_t i = 0; i < 640 * 464; ++i)
        ASSERT_EQ(pixels[i], 0u);
}

}  // namespace
