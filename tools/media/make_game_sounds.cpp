// Writes the keyboard game's sounds: make_game_sounds <loop.wav> <chime.wav>.
//   loop.wav   one pass of the game's music, cut so that its last frame runs on into its
//              first: played end to start it sounds like an endless tune
//   chime.wav  the blip of a caught star
// The output depends on nothing but this program.
#include <cmath>
#include <cstdio>

#include "master.h"
#include "starcatch_song.h"
#include "wav_file.h"

namespace {

size_t frames_of(double seconds) { return static_cast<size_t>(std::llround(seconds * media::sample_rate)); }

// The loop is rendered twice in a row and the second pass kept: it then starts with the
// first pass's ringing notes, drum tails and echoes, exactly what precedes it when the
// player wraps around. The echo repeats die out long before a pass is over, so the second
// pass is what every later pass would be.
media::StereoMix render_loop(const media::LoopSong& song) {
    const size_t loop_frames = frames_of(song.length_seconds);
    media::StereoMix mix(2 * loop_frames);
    media::StereoMix echo_send(2 * loop_frames);
    for (int pass = 0; pass < 2; ++pass) {
        const double offset = pass * song.length_seconds;
        for (const media::Part& part : song.parts)
            for (media::Tone tone : part.tones) {
                tone.start += offset;
                media::render_tone(mix, echo_send, part.instrument, tone);
            }
        for (media::Hit hit : song.hits) {
            hit.start += offset;
            media::render_hit(mix, hit);
        }
    }
    media::add_echo(mix, echo_send, song.echo_delay_seconds, song.echo_feedback);
    media::StereoMix loop(loop_frames);
    for (size_t i = 0; i < loop_frames; ++i) {
        loop.left[i] = mix.left[loop_frames + i];
        loop.right[i] = mix.right[loop_frames + i];
    }
    return loop;
}

// Three quick notes rising up a D major chord from the music's highest note to above it,
// so the catch stands out from the tune; on a square wave, whose symmetric swing carries
// more loudness than a narrow pulse at the same peak.
media::StereoMix render_chime() {
    media::Instrument voice;
    voice.duty = 0.5f;
    voice.envelope = {0.002f, 0.06f, 0.55f, 0.01f};
    voice.gain = 0.3f;
    media::Instrument last = voice;
    last.envelope.release = 0.16f;  // rings out to silence instead of stopping
    media::StereoMix mix(frames_of(0.32));
    media::StereoMix unused_send(mix.frames());
    media::render_tone(mix, unused_send, voice, {0.0, 0.04, 90, 1, {}});       // F#6
    media::render_tone(mix, unused_send, voice, {0.05, 0.04, 93, 1, {}});      // A6
    media::render_tone(mix, unused_send, last, {0.10, 0.05, 98, 0.9f, {}});   // D7
    return mix;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_game_sounds <loop.wav> <chime.wav>\n");
        return 2;
    }
    const media::LoopSong song = media::compose_starcatch();
    media::StereoMix loop = render_loop(song);
    const float loop_peak = media::normalise(loop, -1.0f);
    std::printf("%s: %.2f s (%zu frames), mix peak before levelling %.3f\n", argv[1], song.length_seconds,
                loop.frames(), loop_peak);
    media::StereoMix chime = render_chime();
    const float chime_peak = media::normalise(chime, -3.0f);
    std::printf("%s: %.2f s, mix peak before levelling %.3f\n", argv[2],
                static_cast<double>(chime.frames()) / media::sample_rate, chime_peak);
    return media::write_wav(loop, argv[1]) && media::write_wav(chime, argv[2]) ? 0 : 1;
}
