// The start-up state for unit tests, in the order process start-up makes it.
#include "tests/support/runtime_fixture.h"

#include "runtime/core/core_state.h"
#include "runtime/core/low_memory.h"
#include "runtime/core/script_support.h"
#include "runtime/display/frames.h"
#include "runtime/display/window.h"
#include "runtime/image/image_store.h"
#include "runtime/image/screen_pages.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/platform/headless/headless.h"
#include "runtime/sound/sound_state.h"
#if TEST_HAS_AUDIO_LOOPBACK
#include "runtime/sound/loopback.h"
#endif

void clear_runtime()
{
    headless.reset();
    core.reset();
    low_memory.reset();
    reset_script_support();
    sound.reset();
#if TEST_HAS_AUDIO_LOOPBACK
    loopback.reset();
#endif
    window_state.reset();
    keyboard.reset();
    presentation.reset();
    image_store.reset();
}

void reset_runtime()
{
    // The platform is cleared first: the keyboard take-over below reads its
    // lock keys.
    clear_runtime();
    init_frame_slots();
    prepare_image_store();
    take_keyboard_state();
    create_startup_images();
}
