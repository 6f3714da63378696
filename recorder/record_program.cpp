// record_program: runs a program's script on the runtime without a window,
// on a virtual clock, and writes every frame it shows and the sound it plays.
#include <vazizuvo/recording.h>

#include "recorder/options.h"
#include "recorder/recording.h"
#include "recorder/stop_signals.h"
#include "runtime/program/lifecycle.h"
#include "runtime/display/frames.h"
#include "runtime/platform/headless/headless.h"
#include "runtime/sound/loopback.h"

#include <cstdio>
#include <filesystem>

namespace {

// The recorder looks for the program's pictures and music beside itself, as
// the program does.
void find_media_beside_program()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        headless.program_path = self.string();
}

void enter_program_folder()
{
    std::error_code error;
    std::filesystem::current_path(headless.current_directory, error);
}

}  // namespace

int record_program(int argc, char** argv, ScriptFunction script)
{
    RecorderOptions options;
    bool help = false;
    std::string error;
    if (!parse_options(argc, argv, &options, &help, &error)) {
        std::fprintf(stderr, "demo-record: %s\n%s", error.c_str(), usage_text());
        return 2;
    }
    if (help) {
        std::fputs(usage_text(), stdout);
        return 0;
    }
    // Before the folder is made: a signal from then on stops the recording
    // with its files whole.
    watch_stop_signals();
    std::string note;
    if (!begin_recording(options, &error, &note)) {
        std::fprintf(stderr, "demo-record: %s\n", error.c_str());
        return 1;
    }
    if (!note.empty())
        std::fprintf(stderr, "demo-record: %s\n", note.c_str());
    // Opened before start-up, so that start-up's audio_open keeps it.
    if (!audio_open_loopback(audio_rate)) {
        std::fprintf(stderr, "demo-record: OpenAL Soft cannot mix into memory (no loopback device)\n");
        return 1;
    }

    find_media_beside_program();
    // The program is started without arguments; so is its script here.
    prepare_runtime(1, argv, script);
    enter_program_folder();
    // The presentation machinery is not marked running: no other thread
    // builds frames, so a screen change needs no hand-over with the builder
    // (whose wait would never end on a single thread).
    presentation.on_frame = on_frame;
    // An error in the script ends the recording instead of filling it with
    // dialogs: the first error dialog is answered No.
    headless.answers.push_back(MessageBoxAnswer::no);
    headless.on_sleep = on_virtual_sleep;

    // This thread is the program thread from here on; the recording ends
    // through end_recording, never by returning.
    program_thread_main();
    return 0;
}
