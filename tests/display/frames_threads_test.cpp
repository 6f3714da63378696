// The three sides of presentation on real threads: a program thread drawing,
// replacing its screen and calling display_frame, the housekeeping thread's
// automatic builds, and the presenter's slot taking reading every frame it
// takes. Built with -DRUNTIME_TSAN=ON this is the ThreadSanitizer check of
// the slot protocol, the auto_display hand-over and the screen-change
// handshake; in every build it checks that no frame is ever torn.
#include "display_fixture.h"

#include "runtime/display/screen.h"
#include "runtime/display/presenter.h"
#include "runtime/display/presenter_slots.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using FrameThreads = DisplayTest;

// True when the slot's pixels are all equal: every frame the program draws
// is one colour, so a mixed frame was copied while being drawn or taken
// while being built.
bool uniform(const FrameSlot& slot)
{
    const uint8_t* bytes = slot.pixels.get();
    size_t size = static_cast<size_t>(slot.width) * slot.height * 4;
    for (size_t i = 4; i < size; ++i)
        if (bytes[i] != bytes[i % 4])
            return false;
    return true;
}

TEST_F(FrameThreads, ProgramHousekeepingAndPresenterShareOnlyTheProtocol)
{
    constexpr int frames = 3000;
    make_screen(32, 24, 0xFF000000);
    core.presentation_running = true;

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> taken{0};
    std::atomic<int> started{0};

    std::thread housekeeping([&] {
        ++started;
        while (!stop) {
            if (presentation.auto_display.load() != 0)
                build_frame();
            std::this_thread::yield();
        }
    });
    std::thread presenter([&] {
        ++started;
        int64_t shown_order = 0;
        while (!stop) {
            FrameTake take = take_frame_for_display();
            if (take.slot >= 0 && take.changed) {
                const FrameSlot& slot = presentation.slots[take.slot];
                if (slot.order() <= shown_order || !uniform(slot))
                    ++torn;
                shown_order = slot.order();
                ++taken;
            }
            std::this_thread::yield();
        }
    });

    // The program thread: this one. On a busy machine the other two may not
    // have run yet; the protocol is only exercised once all three do.
    while (started.load() < 2)
        std::this_thread::yield();
    display_frame();  // hands automatic presentation over
    for (int i = 1; i <= frames; ++i) {
        fill(display_record(), 0xFF000000u | static_cast<uint32_t>(i));
        display_frame();
        if (i % 500 == 0) {
            // Automatic presentation back on, as the end prompt does, then a
            // new screen under the handshake, and the hand-over once more.
            presentation.auto_display = 1;
            ImageHandle old_screen = -static_cast<ImageHandle>(image_store.display_slot);
            ImageHandle next = new_image(32 + i / 500, 24, 32, new_image_mode_given);
            select_screen(next, 0, 0, 0, 0, select_screen_first_given);
            display_frame();
            free_image(old_screen, free_image_handle_given);
        }
    }
    // However the threads were scheduled, go on showing frames until the
    // presenter has taken one (bounded, so a broken protocol still fails).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (uint32_t i = frames + 1; taken.load() == 0 && std::chrono::steady_clock::now() < deadline;
         ++i) {
        fill(display_record(), 0xFF000000u | (i & 0xFFFFFF));
        display_frame();
        std::this_thread::yield();
    }
    stop = true;
    housekeeping.join();
    presenter.join();
    EXPECT_EQ(core.pending_error.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(taken.load(), 0);
    EXPECT_EQ(presentation.auto_display.load(), 0);
}

}  // namespace
