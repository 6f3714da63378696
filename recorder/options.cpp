// Parsing the recorder's options.
#include "recorder/options.h"

#include "recorder/recording_length.h"

#include <vazizuvo/capture.h>
#include <vazizuvo/keyboard.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// A whole number 1 .. 10,000,000, nothing else.
bool parse_count(const std::string& text, int32_t* out)
{
    // The digit check comes before strtol, so signs, spaces and trailing letters are refused
    // outright. Eight digits at most keeps strtol far from overflow and still admits 10000000.
    // "00000012" passes as 12, and "99999999" fails the range check below.
    if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value < 1 || value > 10000000)
        return false;
    *out = static_cast<int32_t>(value);
    return true;
}

// Seconds 0 .. one day, as a plain decimal number.
bool parse_seconds(const std::string& text, double* out)
{
    // Only digits and dots pass, so "-1", "1e3", "inf" and "nan" never reach strtod.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // end must reach the text's end: "1.2.3" stops at the second dot, and a lone "." parses
    // nothing, so both are refused.
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 0 || value > 86400)
        return false;
    *out = value;
    return true;
}

// --key's value: T, T:NAME or T:NAME:D, as the key's actions.
bool parse_key(const std::string& text, std::vector<KeyAction>* actions)
{
    // Without a colon, first is npos and substr(0, npos) takes the whole text as the time.
    size_t first = text.find(':');
    double at = 0;
    if (!parse_seconds(text.substr(0, first), &at))
        return false;
    // Rounded to whole milliseconds, so 1.5 gives 1500 and 0.0004 gives 0.
    int64_t at_ms = std::llround(at * 1000);
    // A bare T types Space: down and up at the same millisecond.
    if (first == std::string::npos) {
        actions->push_back({at_ms, key_code_space, true});
        actions->push_back({at_ms, key_code_space, false});
        return true;
    }
    size_t second = text.find(':', first + 1);
    // The name runs between the colons, or to the end when there is no second colon. For
    // "2:Left:0.5", first is 1 and second is 6, so the length is 4 and the name is "Left".
    int32_t key = key_named(text.substr(first + 1, second == std::string::npos ? second : second - first - 1));
    // Without D the hold is one frame: 17 ms becomes 0.017 s and rounds back to 17 ms below.
    double held = one_frame_hold_ms / 1000.0;
    // An unknown name (key_named gives 0) or a bad D refuses the whole value. Both actions are
    // pushed only after every part has parsed, so a refused value adds nothing; "2:Left:" has an
    // empty D and is refused.
    if (key == 0 || (second != std::string::npos && !parse_seconds(text.substr(second + 1), &held)))
        return false;
    actions->push_back({at_ms, key, true});
    // The release comes at T + D: "2:Left:0.5" goes down at 2000 and up at 2500.
    actions->push_back({at_ms + std::llround(held * 1000), key, false});
    return true;
}

// Names match exactly and in lower case only, so "PNG" is refused.
bool parse_format(const std::string& text, OutputFormat* out)
{
    if (text == "png")
        *out = OutputFormat::png;
    else if (text == "y4m")
        *out = OutputFormat::y4m;
    else if (text == "mp4")
        *out = OutputFormat::mp4;
    else
        return false;
    return true;
}

// At least one frame of the 60-per-second video: a shorter recording would
// hold no frame at all.
bool long_enough(double seconds)
{
    // For example, 0.0166 s gives 0.996 frames and is refused, while 0.017 gives 1.02 and passes.
    return seconds * 60 >= 1;
}

// Milliseconds as seconds with three decimals.
std::string as_seconds(int64_t ms)
{
    // Adding 1000 and dropping the first digit pads the remainder to three digits. 12005 ms gives
    // "1005", then "005", and reads "12.005".
    std::string decimals = std::to_string(1000 + ms % 1000).substr(1);
    return std::to_string(ms / 1000) + "." + decimals;
}

// A recording whose sound audio.wav could not hold would fail hours in; it
// is refused before anything starts. The length given names the limit in its
// own unit.
bool fits_the_wave_file(const RecorderOptions& options, const std::string& length_text,
                        std::string* error)
{
    if (options.frames > 0) {
        bool keys = options.keys_given;
        int32_t most = most_frames(keys);
        if (options.frames <= most)
            return true;
        *error = "--frames " + length_text + " is longer than audio.wav can hold: at most " +
                 std::to_string(most) + " frames" +
                 (keys ? " with --key (under the end prompt a frame comes every 32 ms)" : "");
        return false;
    }
    // Seconds are compared in whole milliseconds, rounded the same way as the key times.
    if (std::llround(options.seconds * 1000) <= longest_recording_ms())
        return true;
    *error = "--seconds " + length_text + " is longer than audio.wav can hold: at most " +
             as_seconds(longest_recording_ms()) + " seconds";
    return false;
}

}  // namespace

std::string usage_text(const std::string& program)
{
    // The recorder's name is the program's name plus "-record", the reverse of
    // program_of_recorder.
    std::string recorder = program + "-record";
    return "usage: " + recorder + " [--frames N | --seconds S] [--out DIR] [--key T]...\n" +
           std::string(recorder.size() + 8, ' ') + "[--shift T]... [--format png|y4m|mp4]\n" +
           "Runs " + program + " without a window on a virtual clock and writes what it shows\n"
           "and plays: DIR/frame-000001.png ... (png), DIR/" + program + ".y4m (y4m) or DIR/" +
           program + ".mp4\n"
           "(mp4, through ffmpeg), with DIR/audio.wav and DIR/frames.tsv.\n"
           "  --frames N   record N frames (default 701)\n"
           "  --seconds S  record S seconds from the first frame on (at least 1/60)\n"
           "  --out DIR    folder for the files (default: recording)\n"
           "  --key T[:NAME[:D]]\n"
           "               at T seconds after the first frame type Space, or hold the key\n"
           "               NAME (Left, Right, Up, Down, Escape, Enter, Space, Tab,\n"
           "               Backspace, Shift, or a character) for D seconds (default one\n"
           "               frame); repeatable\n"
           "  --shift T    press Shift T seconds after the first frame; repeatable\n"
           "  --format F   png (default), y4m or mp4\n"
           "A recording lasts at most about 6 h 46 min: audio.wav cannot hold more sound.\n"
           "SIGINT (Ctrl+C), SIGTERM and SIGHUP end it at its next frame with its files\n"
           "finished, exiting 128 + the signal's number; a second signal ends it at once.\n";
}

int32_t key_named(const std::string& name)
{
    // A single printable character is its own code with its case kept, so "a" and "A" differ. A
    // one-letter name never reaches the table.
    if (name.size() == 1 && std::isprint(static_cast<unsigned char>(name[0])))
        return static_cast<unsigned char>(name[0]);
    // Longer names are compared in lower case, so "LEFT" and "left" both match.
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const struct {
        const char* name;
        int32_t key;
    } names[] = {
        {"space", key_code_space}, {"enter", key_code_enter},   {"escape", key_code_escape},
        {"tab", 9},                {"backspace", 8},            {"left", key_code_left},
        {"right", key_code_right}, {"up", key_code_up},         {"down", key_code_down},
        {"shift", capture_key_left_shift},
    };
    for (const auto& entry : names) {
        if (lower == entry.name)
            return entry.key;
    }
    // 0 means no such key, which parse_key refuses.
    return 0;
}

std::string program_of_recorder(const std::string& recorder_path)
{
    // Without a separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
    // becomes the name.
    std::string name = recorder_path.substr(recorder_path.find_last_of("/\\") + 1);
    // ".exe" is stripped before "-record", so "demo-record.exe" becomes "demo". The size test
    // keeps a name that is only a suffix: "-record" stays as it is.
    for (const char* suffix : {".exe", "-record"}) {
        std::string end = suffix;
        if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
            name.erase(name.size() - end.size());
    }
    // An empty name, as from a path ending in a slash, falls back to "program".
    return name.empty() ? "program" : name;
}

// Options are applied in the order given. The first error ends parsing, leaving the values already
// set in options.
bool parse_options(int argc, char** argv, RecorderOptions* options, bool* help, std::string* error)
{
    *help = false;
    bool length_given = false;
    std::string length_text;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        // --help stops parsing where it stands: options after it go unread, but an error before it
        // is reported instead.
        if (name == "--help" || name == "-h") {
            *help = true;
            return true;
        }
        if (name != "--frames" && name != "--seconds" && name != "--out" && name != "--key" &&
            name != "--shift" && name != "--format") {
            *error = "unknown option " + name;
            return false;
        }
        if (i + 1 >= argc) {
            *error = name + " needs a value";
            return false;
        }
        // The ++i consumes the value, so the loop resumes at the next name. A value is taken as
        // is, so "--out --frames" names the folder "--frames".
        std::string value = argv[++i];
        bool ok = true;
        if (name == "--frames" || name == "--seconds") {
            // Repeating either option, or giving both, is refused even when the values agree.
            if (length_given) {
                *error = "give one of --frames and --seconds, once";
                return false;
            }
            length_given = true;
            // Kept so fits_the_wave_file can quote the length as typed.
            length_text = value;
            ok = name == "--frames" ? parse_count(value, &options->frames)
                                    : parse_seconds(value, &options->seconds);
            // Only --seconds needs this check, since parse_count already requires at least one
            // frame.
            if (ok && name == "--seconds" && !long_enough(options->seconds)) {
                *error = "--seconds " + value + " is shorter than one frame (1/60 s)";
                return false;
            }
        } else if (name == "--out") {
            ok = !value.empty();
            options->out_dir = value;
        } else if (name == "--key") {
            ok = parse_key(value, &options->key_actions);
            // Set for any --key; it changes the frame limit checked at the end, and --shift leaves
            // it unset.
            options->keys_given = true;
        } else if (name == "--shift") {
            double seconds = 0;
            ok = parse_seconds(value, &seconds);
            int64_t at_ms = std::llround(seconds * 1000);
            // Shift goes down and up at one millisecond, like a bare --key T but with the left
            // Shift code.
            options->key_actions.push_back({at_ms, capture_key_left_shift, true});
            options->key_actions.push_back({at_ms, capture_key_left_shift, false});
        } else {
            // The only name left here is --format.
            ok = parse_format(value, &options->format);
        }
        if (!ok) {
            *error = "bad value for " + name + ": " + value;
            return false;
        }
    }
    // The default applies only when no length option appeared; seconds then stays as it was.
    if (!length_given)
        options->frames = default_frames;
    // stable_sort keeps the given order at equal times, so each down stays before its up at the
    // same millisecond.
    std::stable_sort(options->key_actions.begin(), options->key_actions.end(),
                     [](const KeyAction& a, const KeyAction& b) { return a.at_ms < b.at_ms; });
    // Checked after the loop, since the --frames limit depends on whether any --key came, and a
    // --key may follow the length.
    return fits_the_wave_file(*options, length_text, error);
}
