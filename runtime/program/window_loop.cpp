// Start-up of the window on the main thread: the window, the graphics
// extensions, the callbacks, and the close request. The window library keeps
// the main thread for the rest of the process.
#include "runtime/program/window_loop.h"

#include "runtime/core/core_state.h"
#include "runtime/display/presenter.h"
#include "runtime/display/window.h"
#include "runtime/keyboard/input.h"
#include "runtime/program/lifecycle.h"
#include "runtime/platform/platform.h"
#include "runtime/platform/window_backend.h"
#include "runtime/platform/window_system.h"

namespace {

// How often the keys that only the window system reports are collected.
constexpr unsigned window_system_poll_ms = 10;

void poll_window_system(int)
{
    if (window_state.window_id == 0)
        return;
    window_system_poll(translate_window_system_key);
    // Taken before the window library saw it: the window stays, and the
    // exit sequence ends the process as after the close callback.
    if (window_system_take_close_request())
        core.exit_request.fetch_or(1);
    window_start_timer(window_system_poll_ms, poll_window_system, 0);
}

// The close button or the window manager's close request, where the window
// system leaves it to the window library. The library destroys the window
// after this returns (it cannot keep it), so the process ends through the
// exit sequence with the window already gone.
void on_close()
{
    core.exit_request.fetch_or(1);
    window_state.window_id = 0;
}

}  // namespace

void create_window()
{
    window_system_prepare(end_without_window_system);
    // A software renderer resolves every sample of a multisampled window on
    // the processor at each swap, several times the cost of the frame
    // itself, for a picture that multisampling does not change: one
    // axis-aligned quad on whole pixels. It gets a window without.
    bool multisample = !window_system_software_renderer();
    window_state.window_id = window_open("Untitled", 640, 400, multisample);
    if (window_state.window_id == 0)
        exit_process(1);  // the display mode is not possible
    window_system_attach();

    bool fbo_supported = false;
    if (const char* failure = window_load_extensions(&fbo_supported))
        show_message_box("Alert", failure, MessageBoxButtons::ok, MessageBoxOwner::none);
    window_state.framebuffer_object_supported = fbo_supported;

    window_set_callbacks(WindowCallbacks{
        .display = present_frame,
        .reshape = on_reshape,
        .character_key = translate_char_key,
        .special_key = translate_special_key,
        .close = on_close,
    });
    window_start_timer(8, request_redisplay, 0);
    window_start_timer(window_system_poll_ms, poll_window_system, 0);

    window_run_loop();
    // The host calls in from here on.
    if (window_main_thread_owner() == MainThreadOwner::host)
        return;

    // Only a closed window ends the loop. The exit sequence, already asked
    // for by on_close, ends the process; the main thread must not return
    // into the C runtime's exit meanwhile.
    window_system_detach();
    block_thread_forever();
}
