// The composition. A minor, 140 beats a minute, 56 bars of 4/4 (96 s) and a short ring-out:
//   intro  bars  0-7   arpeggio alone, then bass, hi-hats and a first hint of the tune
//   A      bars  8-23  the theme, twice, with the second ending rising to a cadence
//   B      bars 24-31  a calmer middle part in a rounder voice over half-time drums
//   A'     bars 32-47  the theme again with a second voice in thirds and busier drums
//   outro  bars 48-55  the opening motif once more, then long notes fading to silence
#include "song.h"

#include <functional>

#include "notation.h"
#include "voices.h"

namespace media {

namespace {

constexpr double beats_per_minute = 140;
constexpr double step_seconds = 60.0 / beats_per_minute / 4;

constexpr int intro_bar = 0;
constexpr int theme_bar = 8;
constexpr int middle_bar = 24;
constexpr int reprise_bar = 32;
constexpr int outro_bar = 48;
constexpr int end_bar = 56;

double time_at(int bar, int step = 0) { return (bar * steps_per_bar + step) * step_seconds; }

// ---- Notes -------------------------------------------------------------------------

const char* const theme_first_half =
    "A4:3 C5:3 E5:2 A5:4 G5:2 E5:2 | F5:3 E5:3 C5:2 A4:6 r:2 |"
    "G4:3 C5:3 E5:2 G5:4 F5:2 E5:2 | D5:3 E5:3 D5:2 B4:6 r:2 |"
    "A4:3 C5:3 E5:2 A5:4 B5:2 C6:2 | C6:3 B5:3 A5:2 F5:4 A5:4 |";
const char* const theme_first_ending = "D5:3 F5:3 A5:2 G5:2 F5:2 E5:2 D5:2 | E5:6 D5:2 C5:2 B4:2 G#4:4";
const char* const theme_second_ending = "A5:3 G5:3 F5:2 G5:3 A5:3 B5:2 | C6:4 B5:2 A5:10";
const char* const theme_chords = "Am F C G Am F Dm E Am F C G Am F F+G Am";

const char* const middle_melody =
    "A5:6 G5:2 F5:4 C5:4 | D5:6 E5:2 G5:4 B5:4 | B5:6 A5:2 G5:4 E5:4 | A5:8 E5:4 C5:4 |"
    "D5:6 E5:2 F5:4 A5:4 | G5:6 F5:2 D5:4 B4:4 | G#5:6 A5:2 B5:4 D6:4 | C6:4 B5:4 G#5:4 E5:4";
const char* const middle_chords = "F G Em Am Dm G E7 E";

const char* const intro_hint = "E5:16 | F5:16 | F5:8 A5:8 | G#5:16";

const char* const outro_melody =
    "A4:3 C5:3 E5:2 A5:4 G5:2 E5:2 | F5:3 E5:3 C5:2 A4:6 r:2 |"
    "G4:3 C5:3 E5:2 G5:4 F5:2 E5:2 | D5:3 E5:3 D5:2 B4:6 r:2 |"
    "A5:16 | A5:8 C6:8 | B5:16 | A5:16";
const char* const outro_chords = "Am F C G Am F E Am";

std::string theme() { return std::string(theme_first_half) + theme_first_ending + "|" + theme_first_half + theme_second_ending; }

// ---- Writing parts -----------------------------------------------------------------

// A note leaves a short gap before the next one so repeated notes are heard as such.
double sounding_length(int steps) { return steps * step_seconds - 0.02; }

// A pitch of the chord's root class placed in the given octave range.
int root_from(const Chord& chord, int lowest) { return lowest + (chord.root - lowest % 12 + 12) % 12; }

void add_melody(Part& part, int first_bar, std::string_view melody, float velocity = 1,
                const std::function<int(int)>& transform = nullptr) {
    for (const StepNote& note : parse_melody(melody)) {
        Tone tone;
        tone.start = time_at(first_bar, note.step);
        tone.length = sounding_length(note.length);
        tone.pitch = transform ? transform(note.pitch) : note.pitch;
        tone.velocity = velocity;
        part.tones.push_back(tone);
    }
}

enum class BassStyle { drive, dotted, held };

void add_bass(Part& part, int first_bar, std::string_view chords, BassStyle style) {
    struct Step { int offset; int length; };
    // Octave jumps in eighths, the bass of a hundred demo tunes; the dotted rhythm of the
    // middle part; or one long note.
    static const std::vector<Step> drive = {{0, 2}, {12, 2}, {0, 2}, {12, 2}, {0, 2}, {12, 2}, {7, 2}, {12, 2}};
    static const std::vector<Step> dotted = {{0, 3}, {0, 3}, {12, 2}, {0, 3}, {7, 3}, {12, 2}};
    for (const ChordSpan& span : parse_chords(chords)) {
        int root = root_from(span.chord, 40);  // E2 to D#3
        const std::vector<Step>& pattern = style == BassStyle::drive ? drive : dotted;
        if (style == BassStyle::held) {
            part.tones.push_back({time_at(first_bar, span.step), sounding_length(span.length), root, 1, {}});
            continue;
        }
        int step = 0;
        for (size_t i = 0; step < span.length; i = (i + 1) % pattern.size()) {
            double held = style == BassStyle::drive ? 0.75 * pattern[i].length * step_seconds
                                                    : sounding_length(pattern[i].length);
            part.tones.push_back({time_at(first_bar, span.step + step), held, root + pattern[i].offset, 1, {}});
            step += pattern[i].length;
        }
    }
}

// Sixteenth-note broken chords; the velocity can swell from one value to another.
void add_arpeggio(Part& part, int first_bar, std::string_view chords, float velocity_from = 1,
                  float velocity_to = 1) {
    static const int order[8] = {0, 1, 2, 3, 1, 2, 3, 2};
    std::vector<ChordSpan> spans = parse_chords(chords);
    const int total_steps = spans.empty() ? 0 : spans.back().step + spans.back().length;
    for (const ChordSpan& span : spans) {
        int base = root_from(span.chord, 55);  // G3 to F#4
        int tones[4] = {base + span.chord.intervals[0], base + span.chord.intervals[1],
                        base + span.chord.intervals[2], base + 12};
        for (int s = 0; s < span.length; ++s) {
            int step = span.step + s;
            float progress = static_cast<float>(step) / static_cast<float>(total_steps);
            float velocity = velocity_from + (velocity_to - velocity_from) * progress;
            // Off-beat sixteenths a little softer, for a lilt.
            if (step % 2 == 1) velocity *= 0.8f;
            part.tones.push_back({time_at(first_bar, step), 0.8 * step_seconds, tones[order[step % 8]], velocity, {}});
        }
    }
}

// Chords as one voice stepping through the chord's notes fifty times a second, two
// strokes a bar.
void add_chord_strokes(Part& part, int first_bar, std::string_view chords) {
    for (const ChordSpan& span : parse_chords(chords)) {
        int base = root_from(span.chord, 57);  // A3 to G#4
        for (int half = 0; half < span.length; half += 8)
            part.tones.push_back({time_at(first_bar, span.step + half), sounding_length(8), base, 1,
                                  span.chord.intervals});
    }
}

// ---- Drums -------------------------------------------------------------------------

// One bar per pattern, a character per sixteenth. Kick and snare: x hits. Hi-hats:
// C accented closed, c soft closed, o open.
struct DrumPattern {
    const char* kick;
    const char* snare;
    const char* hats;
};

const DrumPattern intro_groove = {"x.......x.......", "................", "..c...c...c...c."};
const DrumPattern drive_groove = {"x......x..x.....", "....x.......x...", "C.c.C.c.C.c.C.o."};
const DrumPattern busy_groove = {"x......x..x...x.", "....x.......x...", "CcccCcccCcccCco."};
const DrumPattern half_time_groove = {"x.........x.....", "........x.......", "C.c.C.c.C.c.C.c."};
const DrumPattern sparse_groove = {"x...............", "................", "..c...c...c...c."};

enum class Fill { none, pickup, roll, broken_roll };

void add_drum_bar(std::vector<Hit>& hits, int bar, const DrumPattern& pattern, Fill fill) {
    // Fills take over the last half bar (a roll) or its last two sixteenths (a pickup).
    const int fill_from = fill == Fill::none ? steps_per_bar : fill == Fill::pickup ? 14 : 8;
    for (int step = 0; step < steps_per_bar; ++step) {
        double t = time_at(bar, step);
        if (step >= fill_from) continue;
        if (pattern.kick[step] == 'x') hits.push_back({t, Drum::kick, 1});
        if (pattern.snare[step] == 'x') hits.push_back({t, Drum::snare, 1});
        switch (pattern.hats[step]) {
            case 'C': hits.push_back({t, Drum::closed_hat, 1}); break;
            case 'c': hits.push_back({t, Drum::closed_hat, 0.55f}); break;
            case 'o': hits.push_back({t, Drum::open_hat, 0.8f}); break;
            default: break;
        }
    }
    if (fill == Fill::none) return;
    if (fill == Fill::pickup) {
        hits.push_back({time_at(bar, 14), Drum::snare, 0.6f});
        hits.push_back({time_at(bar, 15), Drum::snare, 0.8f});
        return;
    }
    hits.push_back({time_at(bar, 8), Drum::kick, 1});
    for (int step = 8; step < steps_per_bar; ++step) {
        if (fill == Fill::broken_roll && (step == 9 || step == 11)) continue;
        hits.push_back({time_at(bar, step), Drum::snare, 0.35f + 0.65f * (step - 8) / 7.0f});
    }
}

void add_drums(std::vector<Hit>& hits, int first_bar, int bars, const DrumPattern& pattern, Fill last_bar_fill,
               int pickup_bar = -1) {
    for (int bar = first_bar; bar < first_bar + bars; ++bar) {
        Fill fill = bar == first_bar + bars - 1 ? last_bar_fill : bar == pickup_bar ? Fill::pickup : Fill::none;
        add_drum_bar(hits, bar, pattern, fill);
    }
}

void add_crash(std::vector<Hit>& hits, int bar) { hits.push_back({time_at(bar), Drum::crash, 1}); }

}  // namespace

Song compose_song() {
    Song song;
    Part lead{"lead", lead_voice(), {}};
    Part flute{"flute", flute_voice(), {}};
    Part harmony{"harmony", harmony_voice(), {}};
    Part arpeggio{"arpeggio", arpeggio_voice(), {}};
    Part chords{"chords", chord_voice(), {}};
    Part bass{"bass", bass_voice(), {}};
    std::vector<Hit>& hits = song.hits;

    // Intro: the arpeggio swells alone for four bars, then the band comes in.
    add_arpeggio(arpeggio, intro_bar, "Am F C G", 0.4f, 1.0f);
    add_arpeggio(arpeggio, intro_bar + 4, "Am F Dm E");
    add_bass(bass, intro_bar + 4, "Am F Dm E", BassStyle::drive);
    add_melody(flute, intro_bar + 4, intro_hint, 0.75f);
    add_crash(hits, intro_bar + 4);
    add_drums(hits, intro_bar + 4, 4, intro_groove, Fill::roll);

    // A: the theme.
    const std::string theme_notes = theme();
    add_melody(lead, theme_bar, theme_notes);
    add_bass(bass, theme_bar, theme_chords, BassStyle::drive);
    add_arpeggio(arpeggio, theme_bar, theme_chords);
    add_crash(hits, theme_bar);
    add_crash(hits, theme_bar + 8);
    add_drums(hits, theme_bar, 16, drive_groove, Fill::roll, theme_bar + 7);

    // B: the middle part.
    add_melody(flute, middle_bar, middle_melody);
    add_bass(bass, middle_bar, middle_chords, BassStyle::dotted);
    add_chord_strokes(chords, middle_bar, middle_chords);
    add_crash(hits, middle_bar);
    add_drums(hits, middle_bar, 8, half_time_groove, Fill::broken_roll, middle_bar + 3);

    // A': the theme with a second voice in thirds.
    add_melody(lead, reprise_bar, theme_notes);
    add_melody(harmony, reprise_bar, theme_notes, 1, third_below_in_a_minor);
    add_bass(bass, reprise_bar, theme_chords, BassStyle::drive);
    add_arpeggio(arpeggio, reprise_bar, theme_chords);
    add_crash(hits, reprise_bar);
    add_crash(hits, reprise_bar + 8);
    add_drums(hits, reprise_bar, 16, busy_groove, Fill::roll, reprise_bar + 7);

    // Outro: the opening motif, then long notes while everything fades.
    add_melody(lead, outro_bar, outro_melody);
    add_arpeggio(arpeggio, outro_bar, outro_chords);
    add_bass(bass, outro_bar, "Am F C G", BassStyle::drive);
    add_bass(bass, outro_bar + 4, "Am F E Am", BassStyle::held);
    add_crash(hits, outro_bar);
    add_drums(hits, outro_bar, 4, drive_groove, Fill::none);
    add_drums(hits, outro_bar + 4, 3, sparse_groove, Fill::none);
    hits.push_back({time_at(end_bar - 1), Drum::kick, 1});
    add_crash(hits, end_bar - 1);

    song.parts = {lead, flute, harmony, arpeggio, chords, bass};
    song.length_seconds = time_at(end_bar) + 2.0;
    song.fade_start_seconds = time_at(outro_bar + 3);
    song.echo_delay_seconds = 3 * step_seconds;  // a dotted eighth
    song.echo_feedback = 0.4f;
    return song;
}

}  // namespace media
