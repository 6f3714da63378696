// The runtime on the headless backend's clock, for a recorder: the backend
// runs no window and no thread of its own, and its clock moves only when the
// script sleeps, so this one thread decides everything that happens.
#include <vazizuvo/capture.h>

#include "runtime/capture/capture_state.h"

#include "runtime/core/core_state.h"
#include "runtime/core/errors.h"
#include "runtime/display/frames.h"
#include "runtime/image/image_store.h"
#include "runtime/keyboard/key_press.h"
#include "runtime/platform/headless/headless.h"
#include "runtime/program/lifecycle.h"
#include "runtime/sound/loopback.h"

#include <filesystem>
#include <memory>
#include <string>

static_assert(capture_key_left_shift == key_left_shift);

CaptureState capture;

void CaptureState::reset()
{
    std::destroy_at(this);
    std::construct_at(this);
}

namespace {

// What presenting screen would show: a text page shows blank at the size the
// frame builder makes it.
void hand_frame_over(const ImageRecord& screen)
{
    CapturedFrame frame;
    bool text_page = screen.text_mode != 0;
    frame.width = text_page ? text_page_frame_width : screen.width;
    frame.height = text_page ? text_page_frame_height : screen.height;
    if (!text_page && screen.is_32bit())
        frame.pixels = screen.pixels;
    capture.hooks.on_frame(frame);
}

}  // namespace

bool capture_open_sound(int32_t rate)
{
    // Opened before start-up, so that start-up's audio_open keeps it.
    return audio_open_loopback(rate);
}

void capture_run(const char* program_path, ScriptFunction script, const CaptureHooks& hooks)
{
    capture.hooks = hooks;
    headless.program_path = program_path;
    char name[] = "program";
    char* argv[] = {name, nullptr};
    prepare_runtime(1, argv, script);
    // The headless backend only notes the program folder that start-up
    // enters; the files the script opens are found from the real one.
    std::error_code error;
    std::filesystem::current_path(headless.current_directory, error);
    // The presentation machinery is not marked running: no other thread
    // builds frames, so a screen change needs no hand-over with the builder
    // (whose wait would never end on a single thread).
    presentation.on_frame = hand_frame_over;
    headless.answers.push_back(MessageBoxAnswer::no);
    headless.on_sleep = hooks.on_sleep;
    program_thread_main();
    // Not reached: the program thread ends only through the exit sequence
    // (a script that returns runs end_program); this keeps the promise of
    // never returning if that ever changes.
    capture_end(core.exit_code);
}

int32_t capture_clock_ms()
{
    return clock_ms();
}

void capture_set_clock_ms(int32_t now_ms)
{
    headless.now_ms = now_ms;
}

void capture_housekeeping_pass(bool* build_pass, void (*end_now)())
{
    housekeeping_pass(build_pass, end_now);
}

void capture_key_down(int32_t key)
{
    key_down(key);
}

void capture_key_up(int32_t key)
{
    key_up(key);
}

void capture_mix_sound(int16_t* out, int32_t frames)
{
    audio_render(out, frames);
}

bool capture_script_error(CapturedError* error)
{
    {
        // The dialog answered No is the one capture_run queued an answer for.
        std::lock_guard<std::mutex> guard(headless.lock);
        if (!headless.answers.empty())
            return false;
    }
    ErrorCode code = core.last_reported_error;
    if (code == 0)
        return false;
    error->code = code;
    error->line = core.last_reported_line;
    error->text = error_text(code);
    return true;
}

void capture_end(int exit_code)
{
    core.exit_code = exit_code;
    // The script runs no further statement, and there is no event-timer
    // thread to wait for: both count as finished.
    core.threads_finished.fetch_or(3);
    run_exit_sequence();
}
