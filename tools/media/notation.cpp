// Parsing of the melody and chord notation.
#include "notation.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace media {

namespace {

// %.*s prints the views by their length, since they need not end in a null character; the program
// exits with status 1, so callers never see a return.
[[noreturn]] void notation_error(std::string_view what, std::string_view where) {
    std::fprintf(stderr, "notation error: %.*s in \"%.*s\"\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(where.size()), where.data());
    std::exit(1);
}

// Every separator starts a new part: "a||b" gives "a", "", "b", a text ending in the separator
// gives an empty last part, and an empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Only spaces divide words, and runs of them produce no empty words.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) result.push_back(text.substr(start, i - start));
    }
    return result;
}

// used reports how many characters the letter and any accidental took; "Cb" gives -1, which wraps
// to 11.
int pitch_class(std::string_view name, size_t& used) {
    static const int letter_classes[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.empty() || name[0] < 'A' || name[0] > 'G') notation_error("unknown note letter", name);
    int pc = letter_classes[name[0] - 'A'];
    used = 1;
    if (name.size() > 1 && name[1] == '#') {
        pc += 1;
        used = 2;
    } else if (name.size() > 1 && name[1] == 'b') {
        pc -= 1;
        used = 2;
    }
    return (pc + 12) % 12;
}

int parse_length(std::string_view text, std::string_view where) {
    int length = 0;
    for (char c : text) {
        if (c < '0' || c > '9') notation_error("bad length", where);
        length = length * 10 + (c - '0');
    }
    // An empty length reaches this check as 0 and is refused.
    if (length <= 0) notation_error("bad length", where);
    return length;
}

}  // namespace

// "A4" gives pitch class 9 and octave 4, so (4 + 1) * 12 + 9 = 69.
int parse_pitch(std::string_view name) {
    size_t used = 0;
    int pc = pitch_class(name, used);
    std::string_view octave_text = name.substr(used);
    if (octave_text.size() != 1 || octave_text[0] < '0' || octave_text[0] > '8')
        notation_error("bad octave", name);
    int octave = octave_text[0] - '0';
    // A note spelled with B sharp or C flat crosses the octave boundary; none is used here.
    return (octave + 1) * 12 + pc;
}

std::vector<StepNote> parse_melody(std::string_view text) {
    std::vector<StepNote> notes;
    int bar_start = 0;
    for (std::string_view bar : split(text, '|')) {
        // Steps run on from bar to bar, so each bar's count starts where the previous bar ended.
        int step = bar_start;
        for (std::string_view word : words(bar)) {
            size_t colon = word.find(':');
            if (colon == std::string_view::npos) notation_error("note without length", word);
            int length = parse_length(word.substr(colon + 1), word);
            std::string_view name = word.substr(0, colon);
            // A rest only moves the step forward.
            if (name != "r") notes.push_back({step, length, parse_pitch(name)});
            step += length;
        }
        // A trailing '|' makes an empty last bar, which fails this check.
        if (step - bar_start != steps_per_bar) notation_error("bar does not add up to 16 sixteenths", bar);
        bar_start = step;
    }
    return notes;
}

std::vector<ChordSpan> parse_chords(std::string_view text) {
    std::vector<ChordSpan> spans;
    int bar_start = 0;
    for (std::string_view bar : words(text)) {
        std::vector<std::string_view> halves = split(bar, '+');
        if (halves.size() > 2) notation_error("more than two chords in a bar", bar);
        // "F+G" gives two spans of 8 sixteenths and a single name fills all 16; an empty half
        // fails in pitch_class.
        int length = steps_per_bar / static_cast<int>(halves.size());
        int step = bar_start;
        for (std::string_view name : halves) {
            size_t used = 0;
            Chord chord;
            chord.root = pitch_class(name, used);
            std::string_view quality = name.substr(used);
            bool minor = !quality.empty() && quality[0] == 'm';
            if (minor) quality.remove_prefix(1);
            // "G7" gives 0, 4, 7, 10 and "Am7" gives 0, 3, 7, 10; any other suffix stops the
            // program.
            chord.intervals = {0, minor ? 3 : 4, 7};
            if (quality == "7") chord.intervals.push_back(10);
            else if (!quality.empty()) notation_error("unknown chord quality", name);
            spans.push_back({step, length, chord});
            step += length;
        }
        bar_start += steps_per_bar;
    }
    return spans;
}

int third_below_in_a_minor(int pitch) {
    static const int scale[7] = {9, 11, 0, 2, 4, 5, 7};  // A natural minor
    int pc = pitch % 12;
    if (pc == 8) pc = 7;  // the leading note G sharp harmonises as G
    int degree = 0;
    while (degree < 7 && scale[degree] != pc) ++degree;
    if (degree == 7) return pitch - 3;  // not in the scale: a plain minor third
    // Five degrees up the seven-note scale is two degrees down, the diatonic third below: C (72)
    // finds A, a distance of 3, giving 69; B (71) finds G, giving 67.
    int target = scale[(degree + 5) % 7];
    // The distance uses the real pitch class, so G sharp (68), looked up as G, lands on E at 64, a
    // major third down.
    int distance = (pitch % 12 - target + 12) % 12;
    return pitch - distance;
}

}  // namespace media
