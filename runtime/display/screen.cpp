// Screen selection and its hand-over with the frame builder.
#include "runtime/display/screen.h"

#include "runtime/core/core_state.h"
#include "runtime/core/errors.h"
#include "runtime/display/frames.h"
#include "runtime/image/image_store.h"
#include "runtime/image/screen_pages.h"
#include "runtime/platform/platform.h"

namespace {

// Holds the frame builder while the screen changes: true when it was held.
// Only a running builder that presents automatically copies the display
// image on its own.
bool hold_frame_builder()
{
    std::atomic<int32_t>& state = presentation.screen_change_state;
    if (presentation.auto_display.load() == 0 || !core.presentation_running.load())
        return false;
    state.store(1);
    // An ending process stops building frames and never answers.
    while (state.load() != 2 && core.shutting_down.load() == 0)
        yield_thread();
    return true;
}

}  // namespace

void select_screen(int32_t mode_or_handle, int32_t colour_switch, int32_t active_page,
                   int32_t visual_page, int32_t fifth, uint32_t passed)
{
    (void)colour_switch;
    (void)active_page;
    (void)visual_page;
    (void)fifth;
    if (error_pending())
        return;
    ImageStore& store = image_store;
    if (!(passed & select_screen_first_given) || mode_or_handle >= 0) {
        raise_error(5);
        return;
    }
    int64_t wanted = -int64_t(mode_or_handle);
    if (wanted >= store.slot_count || !store.slot(int32_t(wanted)).in_use) {
        raise_error(258);
        return;
    }
    int32_t slot = int32_t(wanted);
    if (!store.screen_pages.empty() && store.screen_pages[0] == slot)
        return;

    bool held = hold_frame_builder();
    // The next frame is of another image: comparing it with the last one
    // would say nothing.
    presentation.previous_frame_valid.store(0);
    replace_screen(slot);
    if (held)
        presentation.screen_change_state.store(0);
}

void grant_screen_change()
{
    int32_t requested = 1;
    if (presentation.screen_change_state.compare_exchange_strong(requested, 2))
        sleep_ms(0);
}
