// locate_cursor and set_text_viewport on a 640x480 screen with font 16:
// 80 columns, 30 rows, viewport rows 1 to 29.
#include "runtime/core/errors.h"
#include "runtime/text/text_output.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

namespace {

using TextCursor = TextScreenTest;

// Flag set for calls that pass both a row and a column; cases below OR further flags onto it.
constexpr uint32_t row_and_column = locate_row_given | locate_column_given;

// The screen has 480 / 16 = 30 rows, but the initial viewport stops at row 29, one above the last
// row.
TEST_F(TextCursor, NewScreenStartsAtTheTopOfItsViewport)
{
    EXPECT_EQ(screen->cursor_row, 1);
    EXPECT_EQ(screen->cursor_column, 1);
    EXPECT_EQ(screen->top_row, 1);
    EXPECT_EQ(screen->bottom_row, 29);
    EXPECT_EQ(screen->print_mode, 3);
}

// Rows are checked against the whole screen, so row 30 below the viewport bottom of 29 is
// accepted. A coordinate whose flag is missing is ignored and keeps its value from put_cursor(4,
// 7), as the 99s show.
TEST_F(TextCursor, AcceptedPositions)
{
    struct Case {
        int32_t row, column;
        uint32_t passed;
        int want_row, want_column;
    } cases[] = {
        {15, 30, row_and_column, 15, 30},
        {30, 1, row_and_column, 30, 1},  // the last row, below the viewport
        {29, 80, row_and_column, 29, 80},
        {1, 1, row_and_column, 1, 1},
        {12, 99, locate_row_given, 12, 7},  // the column is not looked at
        {99, 12, locate_column_given, 4, 12},
    };
    for (const Case& c : cases) {
        // Runs again so each case starts from a fresh screen with no pending error.
        SetUp();
        put_cursor(4, 7);
        screen->wrap_pending = 1;
        locate_cursor(c.row, c.column, 0, 0, 0, c.passed);
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", column " << c.column);
        EXPECT_EQ(core.pending_error.load(), 0);
        EXPECT_EQ(screen->cursor_row, c.want_row);
        EXPECT_EQ(screen->cursor_column, c.want_column);
        // Every accepted move clears the pending wrap set above.
        EXPECT_EQ(screen->wrap_pending, 0);
    }
}

// Row 31 and column 81 are one past the 30 rows and 80 columns. Cursor 2, start 32 and stop -1
// fail even beside a valid row and column, and the unchanged cursor and wrap show every argument
// is checked before anything is set.
TEST_F(TextCursor, RejectedArgumentsRaiseFiveAndChangeNothing)
{
    struct Case {
        int32_t row, column, cursor, start, stop;
        uint32_t passed;
    } cases[] = {
        {0, 1, 0, 0, 0, row_and_column},
        {31, 1, 0, 0, 0, row_and_column},
        {1, 0, 0, 0, 0, row_and_column},
        {1, 81, 0, 0, 0, row_and_column},
        {0, 0, 0, 0, 0, locate_row_given},
        {0, 81, 0, 0, 0, locate_column_given},
        {1, 1, 2, 0, 0, row_and_column | locate_cursor_given},
        {1, 1, 0, 32, 0, row_and_column | locate_start_given},
        {1, 1, 0, 0, -1, row_and_column | locate_stop_given},
    };
    for (const Case& c : cases) {
        SetUp();
        put_cursor(4, 7);
        screen->wrap_pending = 1;
        locate_cursor(c.row, c.column, c.cursor, c.start, c.stop, c.passed);
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", column " << c.column
                                        << ", passed " << c.passed);
        EXPECT_EQ(core.pending_error.load(), 5);
        EXPECT_EQ(screen->cursor_row, 4);
        EXPECT_EQ(screen->cursor_column, 7);
        EXPECT_EQ(screen->wrap_pending, 1);
    }
}

// The lower row bound follows the viewport top, so row 9 fails once the viewport starts at 10. The
// cursor stays where set_text_viewport put it, at the new top.
TEST_F(TextCursor, RowAboveARaisedViewportTopIsRejected)
{
    set_text_viewport(10, 20, true);
    locate_cursor(9, 1, 0, 0, 0, row_and_column);
    EXPECT_EQ(core.pending_error.load(), 5);
    EXPECT_EQ(screen->cursor_row, 10);
}

// The shape fields are taken from the cursor, start and stop arguments when flagged, while the
// position and its pending wrap stay.
TEST_F(TextCursor, NeitherRowNorColumnKeepsAPendingWrap)
{
    screen->wrap_pending = 1;
    locate_cursor(0, 0, 1, 6, 7,
                  locate_cursor_given | locate_start_given | locate_stop_given);
    EXPECT_EQ(screen->wrap_pending, 1);
    EXPECT_EQ(screen->cursor_visible, 1);
    EXPECT_EQ(screen->cursor_first_line, 6);
    EXPECT_EQ(screen->cursor_last_line, 7);
}

// The bottom may reach row 30. A top of 0, a top below the bottom, or a bottom of 31 raises 5 and
// keeps the 1 to 29 viewport. Passing no rows resets to the full 1 to 30 rather than the initial 1
// to 29.
TEST_F(TextCursor, Viewports)
{
    struct Case {
        int32_t top, bottom;
        bool passed;
        int error, want_top, want_bottom;
    } cases[] = {
        {30, 30, true, 0, 30, 30}, {1, 30, true, 0, 1, 30},  {5, 12, true, 0, 5, 12},
        {0, 5, true, 5, 1, 29},    {6, 5, true, 5, 1, 29},   {1, 31, true, 5, 1, 29},
        {0, 0, false, 0, 1, 30},
    };
    for (const Case& c : cases) {
        SetUp();
        put_cursor(4, 7);
        screen->wrap_pending = 1;
        set_text_viewport(c.top, c.bottom, c.passed);
        SCOPED_TRACE(testing::Message() << c.top << " to " << c.bottom);
        EXPECT_EQ(core.pending_error.load(), c.error);
        EXPECT_EQ(screen->top_row, c.want_top);
        EXPECT_EQ(screen->bottom_row, c.want_bottom);
        // Success homes the cursor to column 1 of the new top row and clears the wrap; on error
        // the cursor from put_cursor(4, 7) is untouched.
        EXPECT_EQ(screen->cursor_row, c.error ? 4 : c.want_top);
        EXPECT_EQ(screen->cursor_column, c.error ? 7 : 1);
        EXPECT_EQ(screen->wrap_pending, c.error ? 1 : 0);
    }
}

TEST_F(TextCursor, OneRowViewportLineEndOnlyFillsThatRow)
{
    // The end prompt's sequence on the bottom row.
    paint_pattern();
    set_text_viewport(30, 30, true);
    print_text(text(""), true);
    print_text(text("Press any key to continue"), false);
    EXPECT_EQ(screen->cursor_row, 30);
    // Twenty-five characters from column 1 end at column 26, so the empty print left the cursor at
    // column 1 of row 30.
    EXPECT_EQ(screen->cursor_column, 26);
    const std::string prompt = "Press any key to continue";
    for (size_t i = 0; i < prompt.size(); ++i)
        EXPECT_EQ(cell_mismatches(30, 1 + int(i), uint8_t(prompt[i]), 0xFFFFFFFF, 0xFF000000), 0);
    // Row 30 covers y 464 to 479 (29 * 16 = 464). Rows above must keep the pattern, and on row 30
    // everything right of the prompt's 25 * 8 = 200 pixels must be cleared to opaque black.
    int wrong = 0;
    for (int x = 0; x < 640; ++x) {
        for (int y = 0; y < 464; ++y)
            wrong += pixel(x, y) != pattern(x, y);
        for (int y = 464; y < 480; ++y)
            wrong += x >= 200 && pixel(x, y) != 0xFF000000;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(TextCursor, NothingChangesWhileAnErrorIsPending)
{
    // While error 258 is pending, even valid arguments are ignored and the pending code is not
    // replaced.
    put_cursor(4, 7);
    raise_error(258);
    locate_cursor(15, 30, 0, 0, 0, row_and_column);
    set_text_viewport(2, 3, true);
    EXPECT_EQ(screen->cursor_row, 4);
    EXPECT_EQ(screen->cursor_column, 7);
    EXPECT_EQ(screen->top_row, 1);
    EXPECT_EQ(core.pending_error.load(), 258);
}

}  // namespace
