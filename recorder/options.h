// The recorder's command line: how much to record, where, in which format and
// which keys to type when. Single-threaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class OutputFormat { png, y4m, mp4 };

// A key going down or up at a recording time.
struct KeyAction {
    int64_t at_ms = 0;
    int32_t key = 0;  // a KeyCode (vazizuvo/keyboard.h, vazizuvo/capture.h)
    bool down = true;
};

// How long --key T:NAME holds its key: one frame of the 60-per-second video.
constexpr int64_t one_frame_hold_ms = 17;

struct RecorderOptions {
    // The program recorded, by the name its recorder is called by less
    // "-record": it names the video file and the recorder's messages.
    std::string program = "program";
    // How much: frames > 0 records that many frames; otherwise seconds of
    // recording time.
    int32_t frames = 0;
    double seconds = 0;
    std::string out_dir = "recording";
    OutputFormat format = OutputFormat::png;
    // Keys down and up in time order (ties in the order given): --key T types
    // Space at T; --key T:NAME[:D] holds NAME from T for D seconds (one
    // frame without D); --shift T presses and releases Shift at T, a key that
    // ends a wait without making a key entry.
    std::vector<KeyAction> key_actions;
    bool keys_given = false;  // any --key
};

// Length recorded when neither --frames nor --seconds is given: the caption
// frame and one full 700-pass animation cycle.
constexpr int32_t default_frames = 701;

// Reads the arguments after the program name. False with a message in error
// for an unknown option, a bad value or a length whose sound audio.wav could
// not hold (recording_length.h); help set for --help.
bool parse_options(int argc, char** argv, RecorderOptions* options, bool* help,
                   std::string* error);

// The usage text for --help and errors, for the recorder of program.
std::string usage_text(const std::string& program);

// The KeyCode of a key name of --key (Space, Enter, Escape, Tab, Backspace,
// Left, Right, Up, Down, Shift, or one printable character as typed), in
// any case for the names; 0 for none.
int32_t key_named(const std::string& name);

// The program a recorder records, from the recorder's own path: "demo" for
// .../demo-record or demo-record.exe.
std::string program_of_recorder(const std::string& recorder_path);
