// The OpenAL calls that act on several sources at once. Emscripten's OpenAL
// (3.1.6) hands each source's number where its object belongs, so the
// first such call throws on the main thread and leaves the calling worker
// waiting for ever. These take the place of its calls: every source of the
// group changes state in one turn of the main thread, so that a stereo
// pair's two sources start (and stop) on the same sample of the audio clock.
//
// Threads: any; the work is done on the main thread, which owns the audio,
// while the caller waits, as with every other OpenAL call.
#include <AL/al.h>

#include <emscripten/em_asm.h>

namespace {

// OpenAL's state numbers, which the sources' JavaScript side uses as they are.
constexpr int state_initial = AL_INITIAL;
constexpr int state_playing = AL_PLAYING;
constexpr int state_paused = AL_PAUSED;
constexpr int state_stopped = AL_STOPPED;

// Every named source of the current context to state (or, for a rewind, to
// stopped and then initial); none at all when one name is not a source.
void set_group_state(ALsizei count, const ALuint* sources, int state, bool rewind)
{
    MAIN_THREAD_EM_ASM(
        {
            var context = AL.currentCtx;
            if (!context)
                return;
            if (!$1) {
                context.err = 0xA003; // AL_INVALID_VALUE
                return;
            }
            var group = [];
            for (var i = 0; i < $0; ++i) {
                var source = context.sources[HEAPU32[($1 >> 2) + i]];
                if (!source) {
                    context.err = 0xA001; // AL_INVALID_NAME
                    return;
                }
                group.push(source);
            }
            group.forEach(function(source) {
                if ($3)
                    AL.setSourceState(source, $4);
                AL.setSourceState(source, $2);
            });
        },
        count, sources, state, rewind ? 1 : 0, state_stopped);
}

}  // namespace

extern "C" {

void alSourcePlayv(ALsizei count, const ALuint* sources)
{
    set_group_state(count, sources, state_playing, false);
}

void alSourceStopv(ALsizei count, const ALuint* sources)
{
    set_group_state(count, sources, state_stopped, false);
}

void alSourcePausev(ALsizei count, const ALuint* sources)
{
    set_group_state(count, sources, state_paused, false);
}

void alSourceRewindv(ALsizei count, const ALuint* sources)
{
    set_group_state(count, sources, state_initial, true);
}

}  // extern "C"
