// Process entry, the runtime threads and the exit paths.
#include "runtime/program/lifecycle.h"

#include "runtime/core/errors.h"
#include "runtime/core/low_memory.h"
#include "runtime/program/end_prompt.h"
#include "runtime/program/window_loop.h"
#include "runtime/core/script_support.h"
#include "runtime/display/frames.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/image/image_store.h"
#include "runtime/image/screen_pages.h"
#include "runtime/platform/platform.h"
#include "runtime/platform/program_folder.h"
#include "runtime/sound/playback.h"

#include <string>

namespace {

// Whether the calling thread is the housekeeping thread, which runs the exit
// sequence.
thread_local bool on_housekeeping_thread = false;

void on_floating_point_exception(int)
{
    raise_error(11);  // fatal: never returns
}

void take_time_base()
{
    // The base is taken at once rather than spinning to the next wall-clock
    // second: only the timer-tick count uses it, and nothing here needs the
    // base on a second boundary.
    core.clock_base_ms = clock_ms();
    int32_t day_ms = 0;
    core.day_base_ms = local_time_of_day_ms(&day_ms) ? day_ms : 0;
}

std::string join_arguments(int argc, char** argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

}  // namespace

void prepare_runtime(int argc, char** argv, ScriptFunction script)
{
    core.script = script;

    init_frame_slots();
    audio_open();
    prepare_image_store();
    low_memory.reset();

    change_directory(program_folder(program_file_path()));
    core.command_line = join_arguments(argc, argv);
    take_time_base();
    take_keyboard_state();
    create_startup_images();
}

void start_runtime_threads()
{
    start_thread(program_thread_main);
    start_thread(event_timer_loop);
    core.presentation_running = true;
    start_thread(housekeeping_loop);
}

void start_runtime(int argc, char** argv, ScriptFunction script)
{
    prepare_runtime(argc, argv, script);
    start_runtime_threads();
}

void run_program(int argc, char** argv, ScriptFunction script)
{
    // First of all, so that a request to end during a slow start-up (an
    // audio device that takes its time) is answered too.
    watch_end_signals();
    start_thread(end_signal_watch);
    window_setup_began();
    start_runtime(argc, argv, script);
    create_window();
}

void end_signal_watch()
{
    int signal_number = 0;
    while (signal_number == 0)
        signal_number = wait_end_signal(-1);
    // The desktop asks a program to end at log-out as if its window were
    // closed; the housekeeping thread takes it from here.
    core.exit_request.fetch_or(1);
    // A program held in a dialog could not reach the exit sequence: the
    // dialog goes unanswered, and the program thread stops at once.
    dismiss_message_boxes();
    // The exit sequence waits for the program thread without a limit; one
    // held in a long load must not keep the process alive when the desktop
    // or a service manager wants it gone.
    int32_t deadline = clock_ms() + end_signal_grace_ms;
    for (int32_t left = end_signal_grace_ms; left > 0; left = deadline - clock_ms()) {
        if (int again = wait_end_signal(left)) {
            signal_number = again;
            break;
        }
    }
    exit_process(128 + signal_number);
}

void program_thread_main()
{
    set_extended_precision();
    install_fpe_handler(on_floating_point_exception);
    reset_script_support();
    // The chaining hand-over is only looked for in command lines of 32
    // characters or more; no chaining exists in this system.
    if (core.script)
        core.script();
    // A script that runs past its last statement ends like the end statement.
    end_program();
}

void event_timer_loop()
{
    for (;;) {
        // The one timer-trap entry has no handler, so no trap ever fires.
        sleep_ms(1);
        if (core.shutting_down.load() != 0) {
            core.threads_finished.fetch_or(2);
            return;
        }
    }
}

void refresh_timer_ticks(int32_t now_ms)
{
    uint32_t n = static_cast<uint32_t>(now_ms - core.clock_base_ms + core.day_base_ms) % 86400000u;
    uint32_t ticks = static_cast<uint32_t>(static_cast<double>(n) * 0.0182);
    low_memory_store(0x46C, static_cast<uint8_t>(ticks));
    low_memory_store(0x46D, static_cast<uint8_t>(ticks >> 8));
    low_memory_store(0x46E, static_cast<uint8_t>(ticks >> 16));
}

void housekeeping_pass(bool* build_pass, void (*end_now)())
{
    if (core.exit_request.load() != 0 && core.exit_trapping.load() == 0)
        end_now();
    refresh_timer_ticks(clock_ms());
    if (core.stop_requested.load() != 0)
        end_now();
    *build_pass = !*build_pass;
    sound_update();
    if (*build_pass) {
        if (presentation.auto_display.load() != 0)
            build_frame();
    } else {
        sync_lock_keys();
    }
}

void housekeeping_loop()
{
    on_housekeeping_thread = true;
    bool build_pass = false;
    for (;;) {
        sleep_ms(15);
        sleep_ms(1);
        housekeeping_pass(&build_pass, run_exit_sequence);
    }
}

void end_without_window_system(int code)
{
    core.exit_code = code;
    core.exit_request.fetch_or(1);
    // The keyboard state's connection is the housekeeping thread's own.
    if (on_housekeeping_thread)
        run_exit_sequence();
    int32_t deadline = clock_ms() + window_system_loss_grace_ms;
    while (deadline - clock_ms() > 0)
        sleep_ms(16);
    exit_process(code);
}

void run_exit_sequence()
{
    core.shutting_down = 1;
    core.event_pending = 1;
    while (core.threads_finished.load() != 3)
        sleep_ms(16);
    // The script opens no files, so there are none to close.
    audio_close();
    exit_process(core.exit_code.load());
}
