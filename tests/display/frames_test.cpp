// The frame builder: slot claiming, change detection, forced frames, the
// blank text page, the screen-change handshake and the hand-over of
// automatic presentation.
#include "display_fixture.h"

#include "runtime/display/presenter.h"
#include "runtime/display/presenter_slots.h"
#include "runtime/image/screen_pages.h"

#include <atomic>
#include <thread>

namespace {

using Frames = DisplayTest;

TEST_F(Frames, ClaimTakesTheLastEmptySlotElseTheOldestReady)
{
    struct Case {
        int32_t states[3];
        int64_t orders[3];
        int32_t claimed;
    } cases[] = {
        {{1, 1, 1}, {0, 0, 0}, 2},
        {{1, 3, 1}, {0, 5, 0}, 2},  // the last empty slot wins over the ready one
        {{1, 3, 4}, {0, 5, 4}, 0},
        {{3, 3, 4}, {7, 6, 5}, 1},  // none empty: the oldest ready
        {{4, 3, 3}, {5, 9, 8}, 2},
        {{4, 3, 4}, {5, 9, 8}, 1},
        {{4, 2, 4}, {5, 9, 8}, -1},
    };
    for (const Case& c : cases) {
        for (int32_t i = 0; i < 3; ++i)
            set_slot(i, c.states[i], c.orders[i]);
        EXPECT_EQ(claim_frame_slot(42), c.claimed) << c.states[0] << c.states[1] << c.states[2];
        if (c.claimed >= 0) {
            EXPECT_EQ(state_of(c.claimed), slot_building);
            EXPECT_EQ(order_of(c.claimed), 42);
        }
    }
}

TEST_F(Frames, BuildCopiesTheScreenAndDropsAnUnchangedFrame)
{
    presentation.auto_display = 0;
    ImageRecord* screen = make_screen(64, 48, 0xFF112233);
    build_frame();
    EXPECT_EQ(state_of(2), slot_ready);
    EXPECT_EQ(order_of(2), 1);
    EXPECT_EQ(presentation.slots[2].width, 64);
    EXPECT_EQ(presentation.slots[2].height, 48);
    EXPECT_EQ(presentation.slots[2].capacity, 64 * 48 * 4);
    EXPECT_EQ(std::memcmp(presentation.slots[2].pixels.get(), screen->pixels, 64 * 48 * 4), 0);
    EXPECT_EQ(presentation.last_frame_order.load(), 1);

    // Same screen again: dropped, its slot empty again, but the order moves.
    build_frame();
    EXPECT_EQ(presentation.last_frame_order.load(), 2);
    EXPECT_EQ(state_of(1), slot_empty);
    EXPECT_EQ(state_of(2), slot_ready);
    EXPECT_EQ(presentation.next_frame_order, 3);

    // One changed pixel at the very end is a new frame.
    screen->words()[64 * 48 - 1] = 0xFF000000;
    build_frame();
    EXPECT_EQ(state_of(1), slot_ready);
    EXPECT_EQ(order_of(1), 3);
}

TEST_F(Frames, ADroppedFrameStillMakesThePresenterDrawAgain)
{
    presentation.auto_display = 0;
    make_screen(8, 8, 0xFF0000FF);
    build_frame();
    FrameTake take = take_frame_for_display();
    EXPECT_TRUE(take.changed);
    presentation.rendered_frame_order = presentation.last_frame_order.load();

    build_frame();  // unchanged: dropped
    take = take_frame_for_display();
    EXPECT_EQ(take.slot, 2);
    EXPECT_FALSE(take.changed);  // no new texture
    EXPECT_NE(presentation.rendered_frame_order, presentation.last_frame_order.load());
}

TEST_F(Frames, ForcedFrameIsBuiltEvenWhenUnchanged)
{
    presentation.auto_display = 0;
    make_screen(8, 8, 0xFF0000FF);
    build_frame();
    set_fullscreen(0, 0);
    EXPECT_EQ(presentation.force_new_frame.load(), 1);
    build_frame();
    EXPECT_EQ(state_of(1), slot_ready);
    EXPECT_EQ(presentation.force_new_frame.load(), 0);
    build_frame();  // the force was used up
    EXPECT_EQ(state_of(0), slot_empty);
}

TEST_F(Frames, NewScreenIsNeverComparedWithTheLastFrame)
{
    presentation.auto_display = 0;
    make_screen(8, 8, 0xFF0000FF);
    build_frame();
    // A second screen of the same size and the same pixels: still built,
    // because selecting it cleared previous_frame_valid.
    make_screen(8, 8, 0xFF0000FF);
    EXPECT_EQ(presentation.previous_frame_valid.load(), 0);
    build_frame();
    EXPECT_EQ(state_of(1), slot_ready);
}

TEST_F(Frames, InitialTextPageGivesABlankFrameEveryTime)
{
    create_startup_images();
    ASSERT_NE(display_record(), nullptr);
    ASSERT_TRUE(display_record()->text_mode);
    build_frame();
    build_frame();
    for (int32_t index : {1, 2}) {
        const FrameSlot& slot = presentation.slots[index];
        ASSERT_EQ(slot.state(), slot_ready);
        EXPECT_EQ(slot.width, 640);
        EXPECT_EQ(slot.height, 400);
        for (int32_t i = 0; i < 640 * 400 * 4; ++i)
            ASSERT_EQ(slot.pixels[i], 0) << i;
    }
}

TEST_F(Frames, BuilderHoldsForAScreenChange)
{
    presentation.auto_display = 0;
    make_screen(8, 8, 0xFF0000FF);
    presentation.screen_change_state = 1;
    build_frame();
    EXPECT_EQ(presentation.screen_change_state.load(), 2);  // granted
    EXPECT_EQ(presentation.last_frame_order.load(), 0);     // nothing built
    build_frame();                                          // still held
    EXPECT_EQ(presentation.last_frame_order.load(), 0);
    presentation.screen_change_state = 0;
    build_frame();
    EXPECT_EQ(presentation.last_frame_order.load(), 1);
}

TEST_F(Frames, NoFreeSlotShowsTheAlertAndKeepsTheSwitchOffPending)
{
    make_screen(8, 8, 0xFF0000FF);
    set_slot(0, slot_displaying, 1);
    set_slot(1, slot_building, 2);
    set_slot(2, slot_displaying, 3);
    presentation.auto_display = -1;
    build_frame();
    ASSERT_EQ(headless.shown.size(), 1u);
    EXPECT_EQ(headless.shown[0].title, "Alert");
    EXPECT_EQ(headless.shown[0].text, "Software frame buffer: Failed to find available frame");
    EXPECT_EQ(headless.shown[0].owner, MessageBoxOwner::none);
    EXPECT_EQ(presentation.auto_display.load(), -1);
}

TEST_F(Frames, DisplayFrameHandsAutomaticPresentationOver)
{
    make_screen(8, 8, 0xFF0000FF);
    std::atomic<bool> stop{false};
    std::atomic<int> builds{0};
    // Counted before each build: the build that hands presentation over is
    // what lets display_frame return, so its count is in by then.
    std::thread housekeeping([&] {
        while (!stop) {
            if (presentation.auto_display.load() != 0) {
                ++builds;
                build_frame();
            }
            std::this_thread::yield();
        }
    });
    display_frame();
    EXPECT_EQ(presentation.auto_display.load(), 0);
    int built_by_housekeeping = builds.load();
    EXPECT_GE(built_by_housekeeping, 1);
    EXPECT_GE(presentation.last_frame_order.load(), 1);

    // From now on frames come only from display_frame, on this thread.
    fill(display_record(), 0xFF00FF00);
    int64_t before = presentation.last_frame_order.load();
    display_frame();
    EXPECT_EQ(presentation.last_frame_order.load(), before + 1);
    stop = true;
    housekeeping.join();
    EXPECT_EQ(builds.load(), built_by_housekeeping);
}

TEST_F(Frames, DisplayFrameStopsWaitingWhenTheProcessEnds)
{
    make_screen(8, 8, 0xFF0000FF);
    core.shutting_down = 1;  // no housekeeping thread will ever build
    display_frame();
    EXPECT_EQ(presentation.auto_display.load(), -1);
}

TEST_F(Frames, PresenterTakesOnlyTheNewestReadyFrame)
{
    presentation.auto_display = 0;
    ImageRecord* screen = make_screen(8, 8, 1);
    for (uint32_t colour : {0xFF000001u, 0xFF000002u, 0xFF000003u}) {
        fill(screen, colour);
        build_frame();
    }
    // Slots were claimed 2, 1, 0 (the last empty slot each time).
    FrameTake take = take_frame_for_display();
    EXPECT_EQ(take.slot, 0);
    EXPECT_TRUE(take.changed);
    EXPECT_EQ(first_pixel(0), 0xFF000003u);
    EXPECT_EQ(state_of(0), slot_displaying);
    EXPECT_EQ(state_of(1), slot_empty);  // overtaken, never shown
    EXPECT_EQ(state_of(2), slot_empty);

    // Nothing new: the same slot, unchanged.
    take = take_frame_for_display();
    EXPECT_EQ(take.slot, 0);
    EXPECT_FALSE(take.changed);

    // Two more frames: the displayed slot stays until a newer one is taken.
    fill(screen, 0xFF000004);
    build_frame();
    fill(screen, 0xFF000005);
    build_frame();
    EXPECT_EQ(state_of(0), slot_displaying);
    take = take_frame_for_display();
    EXPECT_EQ(take.slot, 1);
    EXPECT_EQ(first_pixel(1), 0xFF000005u);
    EXPECT_EQ(state_of(0), slot_empty);
    EXPECT_EQ(state_of(2), slot_empty);
}

TEST_F(Frames, BuilderOvertakesTheOldestReadyFrameWhenNoneIsEmpty)
{
    presentation.auto_display = 0;
    ImageRecord* screen = make_screen(8, 8, 1);
    for (uint32_t colour = 1; colour <= 4; ++colour) {
        fill(screen, 0xFF000000 | colour);
        build_frame();
    }
    // The fourth frame went into the slot of the first.
    EXPECT_EQ(order_of(2), 4);
    EXPECT_EQ(first_pixel(2), 0xFF000004u);
    FrameTake take = take_frame_for_display();
    EXPECT_EQ(take.slot, 2);
}

TEST_F(Frames, NothingToPresentBeforeTheFirstFrame)
{
    FrameTake take = take_frame_for_display();
    EXPECT_EQ(take.slot, -1);
    EXPECT_FALSE(take.changed);
}

}  // namespace
