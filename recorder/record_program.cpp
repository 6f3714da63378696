// record_program: runs a program's script on the runtime without a window,
// on a virtual clock, and writes every frame it shows and the sound it plays.
#include <vazizuvo/capture.h>
#include <vazizuvo/recording.h>

#include "recorder/options.h"
#include "recorder/recording.h"
#include "recorder/stop_signals.h"

#include <cstdio>
#include <filesystem>

namespace {

// The recorder finds the program's pictures and music beside itself, as the
// program does.
std::string own_path()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

}  // namespace

int record_program(int argc, char** argv, ScriptFunction script)
{
    RecorderOptions options;
    options.program = program_of_recorder(argc > 0 ? argv[0] : "");
    std::string recorder = options.program + "-record";
    bool help = false;
    std::string error;
    if (!parse_options(argc, argv, &options, &help, &error)) {
        std::fprintf(stderr, "%s: %s\n%s", recorder.c_str(), error.c_str(),
                     usage_text(options.program).c_str());
        return 2;
    }
    if (help) {
        std::fputs(usage_text(options.program).c_str(), stdout);
        return 0;
    }
    // Before the folder is made: a signal from then on stops the recording
    // with its files whole.
    watch_stop_signals();
    std::string note;
    if (!begin_recording(options, &error, &note)) {
        std::fprintf(stderr, "%s: %s\n", recorder.c_str(), error.c_str());
        return 1;
    }
    if (!note.empty())
        std::fprintf(stderr, "%s: %s\n", recorder.c_str(), note.c_str());
    if (!capture_open_sound(audio_rate)) {
        std::fprintf(stderr, "%s: OpenAL Soft cannot mix into memory (no loopback device)\n",
                     recorder.c_str());
        return 1;
    }
    CaptureHooks hooks;
    hooks.on_frame = on_frame;
    hooks.on_sleep = on_virtual_sleep;
    // This thread is the program thread from here on; the recording ends
    // through end_recording, never by returning.
    capture_run(own_path().c_str(), script, hooks);
}
