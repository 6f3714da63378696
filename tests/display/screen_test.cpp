// Screen selection: its hand-over with a running frame builder, and what the
// builder learns of a new screen.
#include "display_fixture.h"

#include <atomic>
#include <thread>

namespace {

using ScreenTest = DisplayTest;

TEST_F(ScreenTest, ScreenChangeHoldsTheFrameBuilderOnlyWhilePresenting)
{
    ImageHandle first = new_image(8, 8, 32, new_image_mode_given);
    ImageHandle second = new_image(8, 8, 32, new_image_mode_given);
    core.presentation_running = true;
    presentation.auto_display = 1;
    presentation.previous_frame_valid = 1;

    // A stand-in frame builder grants the change and sees the old screen
    // still shown at that moment.
    std::atomic<bool> granted{false};
    const ImageRecord* shown_when_granted = nullptr;
    const ImageRecord* before = display_record();
    std::thread builder([&] {
        while (presentation.screen_change_state.load() != 1)
            std::this_thread::yield();
        shown_when_granted = display_record();
        grant_screen_change();
        granted = true;
    });
    select_screen(first, 0, 0, 0, 0, select_screen_first_given);
    builder.join();
    EXPECT_TRUE(granted);
    EXPECT_EQ(shown_when_granted, before);
    EXPECT_EQ(presentation.screen_change_state.load(), 0);
    // The next frame is not compared with one of another image.
    EXPECT_EQ(presentation.previous_frame_valid.load(), 0);
    EXPECT_EQ(display_record(), &image_store.slot(-first));

    // Selecting the same screen again touches nothing, handshake included.
    presentation.previous_frame_valid = 1;
    select_screen(first, 0, 0, 0, 0, select_screen_first_given);
    EXPECT_EQ(presentation.previous_frame_valid.load(), 1);
    EXPECT_EQ(presentation.screen_change_state.load(), 0);

    // Without automatic presentation there is no wait, but the builder still
    // hears of the new screen.
    presentation.auto_display = 0;
    select_screen(second, 0, 0, 0, 0, select_screen_first_given);
    EXPECT_EQ(presentation.previous_frame_valid.load(), 0);
    EXPECT_EQ(presentation.screen_change_state.load(), 0);
    EXPECT_EQ(display_record(), &image_store.slot(-second));
    // The script's own image stays as an ordinary image.
    EXPECT_TRUE(image_store.slot(-first).in_use);
    EXPECT_EQ(image_store.slot(-first).flags & screen_page, 0u);
}

}  // namespace
