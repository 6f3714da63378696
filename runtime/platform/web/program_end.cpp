// The program's end in a browser, where there is no process to end: the
// page stops drawing and timing, closes the sound, ends the workers and says
// on the page that the program has ended, with its code. The thread that
// ends it (a worker, normally the housekeeping thread) waits for the page to
// end it too; the main thread cannot wait, so it only unwinds to the browser.
//
// This file, system.cpp and the error line below stand in for what
// platform/standard_c gives the other backends, which the link then leaves
// out.
//
// Threads: exit_process and write_error_line on any thread; the page's part
// on the main thread.
#include "runtime/platform/platform.h"
#include "runtime/platform/web/web_backend.h"

#include <emscripten/em_js.h>
#include <emscripten/eventloop.h>
#include <emscripten/threading.h>

#include <atomic>
#include <cstdio>

// The sound's AudioContexts outlive the OpenAL contexts made on them, so they
// are noted while those exist.
EM_JS(void, web_note_audio_contexts, (), {
    if (typeof AL === 'undefined' || !AL.contexts)
        return;
    var kept = Module['webAudioContexts'] || (Module['webAudioContexts'] = []);
    for (var id in AL.contexts) {
        var context = AL.contexts[id];
        if (context && context.audioCtx && kept.indexOf(context.audioCtx) < 0)
            kept.push(context.audioCtx);
    }
});

// Once the current event is over, so that no worker is ended in the middle of
// a call the main thread is serving for it.
EM_JS(void, web_page_end_program, (int code), {
    (Module['webAudioContexts'] || []).forEach(function(context) {
        if (context.state !== 'closed')
            context.close().catch(function() {});
    });
    setTimeout(function() {
        if (typeof PThread !== 'undefined')
            PThread.terminateAllThreads();
        if (typeof Module['onExit'] === 'function')
            Module['onExit'](code);
    }, 0);
});

namespace {

std::atomic<bool> ended{false};

void end_on_main_thread(int code)
{
    if (ended.exchange(true))
        return;  // the first end is the program's end
    web_note_audio_contexts();
    web_page_end_program(code);
}

}  // namespace

bool web_program_ended()
{
    return ended.load();
}

// The sound is opened on the main thread before the window; the window's
// opening notes it.
void web_note_sound()
{
    web_note_audio_contexts();
}

void write_error_line(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

void exit_process(int code)
{
    std::fflush(nullptr);
    if (emscripten_is_main_runtime_thread()) {
        end_on_main_thread(code);
        emscripten_unwind_to_js_event_loop();
    }
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, end_on_main_thread, code);
    block_thread_forever();
}
