// The game's loop. D major, 150 beats a minute, 8 bars of 4/4 (12.8 s):
//   bars 0-3  the tune on the lead over bass, broken chords and drums
//   bars 4-7  the tune climbs, a second voice in thirds below; the last bar's snare
//             roll and the dominant chord lead back into bar 0
// The voices are the demo's (the same pulse, triangle and noise settings) so the two
// programs sound like one family. At 150 beats a minute a sixteenth is 4,410 frames
// exactly, so every note of every pass starts on the same frame of its pass.
#include "starcatch_song.h"

#include <functional>
#include <string_view>

#include "notation.h"
#include "voices.h"

namespace media {

namespace {

constexpr int step_frames = 4410;  // a sixteenth at 150 beats a minute
constexpr double step_seconds = static_cast<double>(step_frames) / sample_rate;
constexpr int loop_bars = 8;

double time_at(int bar, int step = 0) { return (bar * steps_per_bar + step) * step_seconds; }

// ---- Notes -------------------------------------------------------------------------

const char* const tune_first_half =
    "D5:2 F#5:2 A5:2 D6:4 A5:2 F#5:2 A5:2 | C#6:2 A5:2 E5:2 A5:4 G5:2 F#5:2 E5:2 |"
    "D5:3 F#5:3 B5:2 A5:4 F#5:2 D5:2 | G5:3 B5:3 D6:2 B5:4 A5:2 G5:2";
// Ends on C sharp, the leading note, so the loop's first D resolves it.
const char* const tune_second_half =
    "F#5:2 A5:2 D6:2 F#6:4 E6:2 D6:2 A5:2 | E6:3 D6:3 B5:2 G5:4 B5:2 D6:2 |"
    "E5:2 G5:2 B5:4 C#6:2 B5:2 A5:4 | G5:2 F#5:2 E5:2 A5:4 G5:2 E5:2 C#5:2";
const char* const chords = "D A Bm G D G Em+A A7";

// The diatonic third below a note in D major, for the second voice.
int third_below_in_d_major(int pitch) {
    static const int scale[7] = {2, 4, 6, 7, 9, 11, 1};  // D E F# G A B C#
    const int pc = pitch % 12;
    int degree = 0;
    while (degree < 7 && scale[degree] != pc) ++degree;
    if (degree == 7) return pitch - 3;
    const int target = scale[(degree + 5) % 7];
    return pitch - (pc - target + 12) % 12;
}

// ---- Writing parts -----------------------------------------------------------------

// A short gap before the next note keeps repeated notes apart.
double sounding_length(int steps) { return steps * step_seconds - 0.02; }

int root_from(const Chord& chord, int lowest) { return lowest + (chord.root - lowest % 12 + 12) % 12; }

void add_melody(Part& part, int first_bar, std::string_view melody, float velocity,
                const std::function<int(int)>& transform = nullptr) {
    for (const StepNote& note : parse_melody(melody)) {
        const int pitch = transform ? transform(note.pitch) : note.pitch;
        part.tones.push_back({time_at(first_bar, note.step), sounding_length(note.length), pitch, velocity, {}});
    }
}

// Octave jumps in eighths, with the fifth before the last.
void add_bass(Part& part, std::string_view chord_names) {
    static const int offsets[8] = {0, 12, 0, 12, 0, 12, 7, 12};
    for (const ChordSpan& span : parse_chords(chord_names)) {
        const int root = root_from(span.chord, 40);  // E2 to D#3
        for (int step = 0; step < span.length; step += 2)
            part.tones.push_back({time_at(0, span.step + step), 0.75 * 2 * step_seconds,
                                  root + offsets[(step / 2) % 8], 1, {}});
    }
}

// Sixteenth-note broken chords, the off-beats a little softer.
void add_arpeggio(Part& part, std::string_view chord_names) {
    static const int order[8] = {0, 1, 2, 3, 1, 2, 3, 2};
    for (const ChordSpan& span : parse_chords(chord_names)) {
        const int base = root_from(span.chord, 55);  // G3 to F#4
        const int tones[4] = {base + span.chord.intervals[0], base + span.chord.intervals[1],
                              base + span.chord.intervals[2], base + 12};
        for (int s = 0; s < span.length; ++s) {
            const int step = span.step + s;
            const float velocity = step % 2 == 1 ? 0.8f : 1.0f;
            part.tones.push_back({time_at(0, step), 0.8 * step_seconds, tones[order[step % 8]], velocity, {}});
        }
    }
}

// ---- Drums -------------------------------------------------------------------------

// A character per sixteenth: x a hit, f a snare of a fill (growing louder); on the hats
// C accented closed, c soft closed, o open.
struct DrumBar {
    const char* kick;
    const char* snare;
    const char* hats;
};

const DrumBar groove = {"x.....x.x.......", "....x.......x...", "C.c.C.c.C.c.C.o."};
const DrumBar pickup = {"x.....x.x.......", "....x.......x.ff", "C.c.C.c.C.c.C..."};
// The last half bar rolls on the snare up into the loop's start.
const DrumBar roll = {"x.....x.x.......", "....x...ffffffff", "C.c.C.c........."};

void add_drum_bar(std::vector<Hit>& hits, int bar, const DrumBar& pattern) {
    int fill_count = 0;
    for (int step = 0; step < steps_per_bar; ++step) {
        const double t = time_at(bar, step);
        if (pattern.kick[step] == 'x') hits.push_back({t, Drum::kick, 1});
        if (pattern.snare[step] == 'x') hits.push_back({t, Drum::snare, 1});
        if (pattern.snare[step] == 'f')
            hits.push_back({t, Drum::snare, 0.45f + 0.08f * static_cast<float>(fill_count++)});
        switch (pattern.hats[step]) {
            case 'C': hits.push_back({t, Drum::closed_hat, 1}); break;
            case 'c': hits.push_back({t, Drum::closed_hat, 0.55f}); break;
            case 'o': hits.push_back({t, Drum::open_hat, 0.8f}); break;
            default: break;
        }
    }
}

}  // namespace

LoopSong compose_starcatch() {
    LoopSong song;
    Part lead{"lead", lead_voice(), {}};
    Part harmony{"harmony", harmony_voice(), {}};
    Part arpeggio{"arpeggio", arpeggio_voice(), {}};
    Part bass{"bass", bass_voice(), {}};

    add_melody(lead, 0, tune_first_half, 1);
    add_melody(lead, 4, tune_second_half, 1);
    add_melody(harmony, 4, tune_second_half, 0.9f, third_below_in_d_major);
    add_bass(bass, chords);
    add_arpeggio(arpeggio, chords);

    song.hits.push_back({0, Drum::crash, 0.8f});
    for (int bar = 0; bar < loop_bars; ++bar)
        add_drum_bar(song.hits, bar, bar == loop_bars - 1 ? roll : bar == 3 ? pickup : groove);

    song.parts = {lead, harmony, arpeggio, bass};
    song.length_seconds = time_at(loop_bars);
    song.echo_delay_seconds = 3 * step_seconds;  // a dotted eighth
    song.echo_feedback = 0.4f;
    return song;
}

}  // namespace media
