// The compact text notation the tune is written in, and its parsing.
//   Melody: notes "A4:3 C#5:2 r:4 ..." with the length in sixteenth notes after the colon
//   (r is a rest); '|' separates bars, and every bar must add up to 16 sixteenths.
//   Chords: one name per bar ("Am F C G7"); "F+G" splits a bar into two halves.
// A mistake in the notation stops the program with a message naming it.
#pragma once

#include <string_view>
#include <vector>

namespace media {

constexpr int steps_per_bar = 16;

struct StepNote {
    int step = 0;    // from the start of the melody, in sixteenths
    int length = 0;  // in sixteenths
    int pitch = 0;   // MIDI note number
};

struct Chord {
    int root = 0;                // pitch class, 0 = C
    std::vector<int> intervals;  // semitones above the root, the root's 0 included
};

struct ChordSpan {
    int step = 0;
    int length = 0;
    Chord chord;
};

int parse_pitch(std::string_view name);
std::vector<StepNote> parse_melody(std::string_view text);
std::vector<ChordSpan> parse_chords(std::string_view text);

// The diatonic third below a note in A minor (the raised G sharp counts as G), for a
// second voice that follows the melody in parallel thirds.
int third_below_in_a_minor(int pitch);

}  // namespace media
