// Full-screen requests, Alt+Enter's cycle and the window adjustments of each
// draw, without a window library: adjust_window says what it would ask for.
#include "display_fixture.h"

namespace {

using WindowModes = DisplayTest;

// The presenter's side: carry out adjustments, and a reshape callback for any
// size change asked for.
WindowActions present(int32_t frame_width, int32_t frame_height, int32_t screen_width = 1280,
                      int32_t screen_height = 960)
{
    WindowActions actions = adjust_window(frame_width, frame_height);
    if (actions.resize)
        on_reshape(actions.resize_width, actions.resize_height);
    if (actions.full_screen)
        on_reshape(screen_width, screen_height);
    return actions;
}

TEST_F(WindowModes, SetFullscreenMapsKindsToModes)
{
    // On a page of any shape a stretch keeps square pixels; the other
    // requests are the same everywhere.
    struct Case {
        int32_t kind;
        uint32_t passed;
        int32_t request;
        int32_t page_request;
        int32_t smooth;
    } cases[] = {{0, 0, 1, 2, 0}, {1, 0, -1, -1, 0}, {2, 1, 1, 2, 1}, {3, 0, 2, 2, 0},
                 {3, 1, 2, 2, 1}};
    for (bool page : {false, true}) {
        for (const Case& c : cases) {
            window_state.reset();
            headless.stretch_keeps_square_pixels = page;
            presentation.force_new_frame = 0;
            set_fullscreen(c.kind, c.passed);
            EXPECT_EQ(window_state.fullscreen_request.load(), page ? c.page_request : c.request)
                << c.kind << (page ? " on a page" : "");
            EXPECT_EQ(window_state.fullscreen_smooth.load(), c.smooth) << c.kind;
            EXPECT_EQ(presentation.force_new_frame.load(), 1);
        }
    }
}

TEST_F(WindowModes, AltEnterCyclesFiveStepsBackToTheWindow)
{
    on_reshape(640, 480);
    struct Step {
        int32_t mode;
        int32_t smooth;
    } steps[] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {0, 0}, {1, 0}};
    for (const Step& step : steps) {
        cycle_fullscreen();
        EXPECT_EQ(presentation.force_new_frame.load(), 1);
        presentation.force_new_frame = 0;
        WindowActions actions = present(640, 480);
        EXPECT_EQ(window_state.fullscreen_mode.load(), step.mode);
        EXPECT_EQ(window_state.fullscreen_smooth.load(), step.smooth);
        EXPECT_EQ(window_state.fullscreen_request.load(), -1);
        if (step.mode == 0) {
            // Back to a window of exactly the frame size.
            EXPECT_TRUE(actions.resize);
            EXPECT_EQ(window_state.window_width, 640);
            EXPECT_EQ(window_state.window_height, 480);
        }
    }
}

TEST_F(WindowModes, DemoStartGoesFromTextPageToFrameSizeToFullScreen)
{
    // The first frames are the 640 x 400 text page; no reshape has come yet.
    WindowActions actions = present(640, 400);
    EXPECT_FALSE(actions.resize);
    on_reshape(640, 400);  // the window's first reshape callback

    set_fullscreen(0, 0);
    // The 640 x 480 screen arrives with the request pending: straight to
    // full screen, no detour through a 640 x 480 window.
    actions = adjust_window(640, 480);
    EXPECT_FALSE(actions.resize);
    EXPECT_TRUE(actions.full_screen);
    EXPECT_EQ(window_state.fullscreen_mode.load(), 1);
}

TEST_F(WindowModes, FullScreenWaitsForAnEarlierSizeChange)
{
    present(640, 400);  // reshape_pending is still set from the start
    set_fullscreen(2, 0);
    WindowActions actions = adjust_window(640, 480);
    EXPECT_FALSE(actions.full_screen);
    EXPECT_EQ(window_state.fullscreen_request.load(), 1);
    on_reshape(640, 400);
    actions = adjust_window(640, 480);
    EXPECT_TRUE(actions.full_screen);
}

TEST_F(WindowModes, WindowSnapsBackToTheFrameSize)
{
    on_reshape(640, 480);
    EXPECT_FALSE(present(640, 480).resize);
    on_reshape(800, 600);  // the user resized the window
    WindowActions actions = adjust_window(640, 480);
    EXPECT_TRUE(actions.resize);
    EXPECT_TRUE(actions.redisplay);
    EXPECT_EQ(actions.resize_width, 640);
    EXPECT_EQ(actions.resize_height, 480);
    EXPECT_EQ(window_state.reshape_pending, 1);
}

TEST_F(WindowModes, OffFromFullScreenReturnsToTheFrameSize)
{
    on_reshape(640, 480);
    set_fullscreen(3, 0);
    EXPECT_TRUE(present(640, 480).full_screen);
    EXPECT_EQ(window_state.window_width, 1280);
    set_fullscreen(2, 0);  // the other full-screen mode: the window stays
    WindowActions actions = present(640, 480);
    EXPECT_FALSE(actions.resize);
    EXPECT_FALSE(actions.full_screen);
    EXPECT_EQ(window_state.fullscreen_mode.load(), 1);
    set_fullscreen(1, 0);
    actions = present(640, 480);
    EXPECT_TRUE(actions.resize);
    EXPECT_EQ(window_state.fullscreen_mode.load(), 0);
    EXPECT_EQ(window_state.window_width, 640);
    EXPECT_EQ(window_state.window_height, 480);
}

TEST_F(WindowModes, LastRequestWinsBeforeThePresenterRuns)
{
    on_reshape(640, 480);
    set_fullscreen(0, 0);  // stretch
    set_fullscreen(1, 0);  // and off again before any draw
    WindowActions actions = present(640, 480);
    EXPECT_FALSE(actions.full_screen);
    EXPECT_EQ(window_state.fullscreen_mode.load(), 0);
}

TEST_F(WindowModes, ReshapeStoresTheSizeAndMarksIt)
{
    presentation.drawing_state_valid = true;
    on_reshape(1920, 1080);
    EXPECT_EQ(window_state.window_width, 1920);
    EXPECT_EQ(window_state.window_height, 1080);
    EXPECT_EQ(window_state.reshape_pending, 0);
    EXPECT_EQ(window_state.window_reshaped, 1);
    EXPECT_FALSE(presentation.drawing_state_valid);
}

}  // namespace
