// Plays sounds through the runtime without a window, for the end-to-end
// sound tests, which point OpenAL Soft at its wave writer. Modes:
//   play FILE MS            open FILE, play it, wait MS, close the device
//   restart FILE MS1 MS2    play, wait MS1, play again, wait MS2, close
//   handles                 play handle 0 and a handle never opened
//   start                   the whole process entry, with a script that
//                           reports when it runs
// Results go to standard error, one line each.
#include "runtime/core/core_state.h"
#include "runtime/program/lifecycle.h"
#include "runtime/core/text_string.h"
#include "runtime/platform/platform.h"
#include "runtime/sound/playback.h"
#include "runtime/sound/sound_open.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

SoundHandle open_named(const char* name)
{
    TextString file_name;
    file_name.owned = name;
    file_name.length = static_cast<int32_t>(std::strlen(name));
    SoundHandle handle = sound_open(file_name, TextString{}, 0);
    std::fprintf(stderr, "handle %d\n", handle);
    return handle;
}

void report_error_state(const char* after)
{
    std::fprintf(stderr, "error after %s: %d\n", after, core.pending_error.load());
    core.pending_error = 0;
}

void script_that_reports()
{
    std::fprintf(stderr, "script ran\n");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "start") {
        run_program(argc, argv, script_that_reports);
    }
    if (mode == "play" && argc == 4) {
        audio_open();
        sound_play(open_named(argv[2]));
        sleep_ms(std::atoi(argv[3]));
        audio_close();
        return 0;
    }
    if (mode == "restart" && argc == 5) {
        audio_open();
        SoundHandle handle = open_named(argv[2]);
        sound_play(handle);
        sleep_ms(std::atoi(argv[3]));
        sound_play(handle);
        sleep_ms(std::atoi(argv[4]));
        audio_close();
        return 0;
    }
    if (mode == "handles") {
        audio_open();
        sound_play(0);
        report_error_state("handle 0");
        sound_play(7);
        report_error_state("handle 7");
        audio_close();
        return 0;
    }
    std::fprintf(stderr, "usage: e2e_sound_play play FILE MS | restart FILE MS1 MS2 | handles | start\n");
    return 2;
}
