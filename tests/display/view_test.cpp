// View mapping: where a frame lands in the window in each mode, and the
// frame-to-window rectangles the presenter draws.
#include "runtime/display/view.h"

#include <gtest/gtest.h>

namespace {

TEST(ComputeView, MapsTheFrameForEachModeAndWindow)
{
    struct Case {
        int32_t frame_w, frame_h, window_w, window_h, mode;
        bool smooth;
        int32_t x0, y0, x1, y1;
        float scale_x, scale_y;
        int32_t bars, smoothed;
    } cases[] = {
        // Stretch on 1920 x 1080: the whole monitor, 3.0 x 2.25.
        {640, 480, 1920, 1080, 1, false, 0, 0, 1919, 1079, 3.0f, 2.25f, 0, 0},
        // Square pixels on 1920 x 1080: 1440 wide at 240..1679, bars left and right.
        {640, 480, 1920, 1080, 2, false, 240, 0, 1679, 1079, 2.25f, 2.25f, 1, 0},
        {640, 480, 1920, 1080, 2, true, 240, 0, 1679, 1079, 2.25f, 2.25f, 1, 1},
        // Square pixels with equal aspects: stretched over the whole window.
        {640, 480, 1280, 960, 2, false, 0, 0, 1279, 959, 2.0f, 2.0f, 0, 0},
        // Square pixels on a tall window: bars above and below.
        {640, 480, 1280, 1024, 2, false, 0, 32, 1279, 991, 2.0f, 2.0f, 2, 0},
        // Frame equal to the window: 1:1 and never smoothed.
        {640, 480, 640, 480, 1, true, 0, 0, 639, 479, 1.0f, 1.0f, 0, 0},
        // Windowed and larger than the frame: drawn 1:1 in the top-left corner.
        {640, 480, 800, 600, 0, true, 0, 0, 639, 479, 1.0f, 1.0f, 0, 0},
        // The initial 640 x 400 page stretched over 1280 x 960.
        {640, 400, 1280, 960, 1, false, 0, 0, 1279, 959, 2.0f, 2.4f, 0, 0},
    };
    for (const Case& c : cases) {
        ViewMapping view =
            compute_view(c.frame_w, c.frame_h, c.window_w, c.window_h, c.mode, c.smooth);
        SCOPED_TRACE(::testing::Message() << c.frame_w << "x" << c.frame_h << " in " << c.window_w
                                          << "x" << c.window_h << " mode " << c.mode);
        EXPECT_EQ(view.dest_x0, c.x0);
        EXPECT_EQ(view.dest_y0, c.y0);
        EXPECT_EQ(view.dest_x1, c.x1);
        EXPECT_EQ(view.dest_y1, c.y1);
        EXPECT_EQ(view.view_width, c.x1 - c.x0 + 1);
        EXPECT_EQ(view.view_height, c.y1 - c.y0 + 1);
        EXPECT_EQ(view.scale_x, c.scale_x);
        EXPECT_EQ(view.scale_y, c.scale_y);
        EXPECT_EQ(view.bars, c.bars);
        EXPECT_EQ(view.smooth, c.smoothed);
    }
}

TEST(MapFrameRect, CoversTheDestinationExactly)
{
    struct Case {
        int32_t window_w, window_h, mode;
        int32_t x0, y0, x1, y1;
        int32_t left, top, right, bottom;
    } cases[] = {
        {1920, 1080, 1, 0, 0, 639, 479, 0, 0, 1919, 1079},
        {1920, 1080, 2, 0, 0, 639, 479, 240, 0, 1679, 1079},
        {1280, 960, 1, 0, 0, 639, 479, 0, 0, 1279, 959},
        // Single pixels: stretch 3 x 2.25 rounds the top edge to even.
        {1920, 1080, 1, 1, 1, 1, 1, 3, 2, 5, 4},
        {1920, 1080, 1, 2, 2, 2, 2, 6, 4, 8, 6},
        {1920, 1080, 2, 639, 479, 639, 479, 1678, 1078, 1680, 1080},
    };
    for (const Case& c : cases) {
        ViewMapping view = compute_view(640, 480, c.window_w, c.window_h, c.mode, false);
        WindowRect rect = map_frame_rect(view, c.x0, c.y0, c.x1, c.y1);
        SCOPED_TRACE(::testing::Message() << c.window_w << " mode " << c.mode << " (" << c.x0
                                          << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")");
        EXPECT_EQ(rect.left, c.left);
        EXPECT_EQ(rect.top, c.top);
        EXPECT_EQ(rect.right, c.right);
        EXPECT_EQ(rect.bottom, c.bottom);
    }
}

TEST(CoversWindow, TrueExactlyWhenTheWholeFrameLeavesNoWindowPixelFree)
{
    struct Case {
        int32_t frame_w, frame_h, window_w, window_h, mode;
        bool covers;
    } cases[] = {
        {640, 480, 1280, 960, 1, true},
        {640, 480, 1920, 1080, 1, true},
        {640, 480, 1366, 768, 1, true},   // scales that are no whole numbers
        {640, 400, 1280, 960, 1, true},
        {640, 480, 1280, 960, 2, true},   // square pixels with equal aspects
        {640, 480, 1920, 1080, 2, false},  // bars left and right
        {640, 480, 1280, 1024, 2, false},  // bars above and below
        {640, 480, 640, 480, 0, true},
        {640, 480, 800, 600, 0, false},   // window larger than the frame
    };
    for (const Case& c : cases) {
        ViewMapping view = compute_view(c.frame_w, c.frame_h, c.window_w, c.window_h, c.mode, false);
        WindowRect rect = map_frame_rect(view, 0, 0, c.frame_w - 1, c.frame_h - 1);
        SCOPED_TRACE(::testing::Message() << c.frame_w << "x" << c.frame_h << " in " << c.window_w
                                          << "x" << c.window_h << " mode " << c.mode);
        EXPECT_EQ(covers_window(rect, c.window_w, c.window_h), c.covers);
    }
}

TEST(ComputeView, DegenerateSizesNeverDivideByZero)
{
    ViewMapping view = compute_view(640, 480, 0, 0, 2, false);
    EXPECT_EQ(view.dest_x1, 639);
    EXPECT_EQ(view.scale_x, 1.0f);
}

}  // namespace
