// Writes the demo's tune as a WAV file: make_music <file.wav> [--solo <part>]. --solo keeps
// one part (lead, flute, harmony, arpeggio, chords, bass or drums) for listening to it
// alone. The output depends on nothing but this program.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "master.h"
#include "song.h"
#include "wav_file.h"

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--solo") == 0)) {
        std::fprintf(stderr, "usage: make_music <file.wav> [--solo <part>]\n");
        return 2;
    }
    const std::string solo = argc == 4 ? argv[3] : "";
    const media::Song song = media::compose_song();
    const size_t frames = static_cast<size_t>(std::llround(song.length_seconds * media::sample_rate));
    media::StereoMix mix(frames);
    media::StereoMix echo_send(frames);
    for (const media::Part& part : song.parts) {
        if (!solo.empty() && solo != part.name) continue;
        for (const media::Tone& tone : part.tones) media::render_tone(mix, echo_send, part.instrument, tone);
    }
    if (solo.empty() || solo == "drums")
        for (const media::Hit& hit : song.hits) media::render_hit(mix, hit);
    media::add_echo(mix, echo_send, song.echo_delay_seconds, song.echo_feedback);
    media::fade_out(mix, song.fade_start_seconds);
    const float peak = media::normalise(mix, -1.0f);
    std::printf("%s: %.2f s, mix peak before levelling %.3f\n", argv[1], song.length_seconds, peak);
    return media::write_wav(mix, argv[1]) ? 0 : 1;
}
