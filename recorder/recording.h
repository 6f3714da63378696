// The recording in progress: the program's script runs on the recorder's one
// thread as the program thread, on the headless backend's virtual clock, and
// every sleep of the script hands control here to do what the housekeeping
// thread and the window would have done meanwhile: housekeeping passes every
// 16 ms, the keys pressed and released at their times, and the sound mixed up to the new
// time. Frames come in through the frame builder's hook.
//
// Times: the virtual clock (clock_ms) starts at 0 when the runtime starts;
// recording time starts at frame 1 (the caption), the first sample of
// audio.wav and the first frame of the video.
//
// Threads: a single thread does everything, which is what makes two
// recordings with the same options identical.
#pragma once

#include <vazizuvo/capture.h>

#include "recorder/frame_output.h"
#include "recorder/options.h"
#include "recorder/progress_bar.h"
#include "recorder/recording_length.h"
#include "recorder/wave_writer.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

constexpr int64_t no_end = std::numeric_limits<int64_t>::max();

struct RecordingState {
    RecorderOptions options;
    std::string dir;  // the output folder, absolute

    int64_t origin_ms = -1;         // clock_ms of frame 1; -1 before it
    int64_t end_clock_ms = no_end;  // clock_ms at which --seconds ends the recording
    int32_t frames = 0;             // frames recorded
    int64_t last_frame_ms = 0;      // recording time of the last frame

    int64_t next_pass_ms = capture_pass_period_ms;  // clock_ms of the next pass
    bool build_pass = false;  // parity of the last pass; the first pass builds
    bool in_pass = false;     // a pass (or the end) is running: sleeps inside it pass no time here
    size_t next_key = 0;      // index into options.key_actions

    int64_t audio_mixed = 0;  // sample frames mixed since clock 0
    std::vector<int16_t> audio_chunk;

    FrameOutput output;
    WaveWriter wave;
    std::FILE* times = nullptr;  // frames.tsv
    int times_error = 0;         // errno of the first failed write to it
    ProgressBar progress;
    std::string failure;  // the first write that failed; empty while all is well

    void reset();
};

extern RecordingState recording;

// --- Its lifetime (recording.cpp) ---

// Creates the output folder, takes it for this recording (output_folder.h)
// and opens the files. False with a message in error when that fails; a note
// for the user (ffmpeg missing) goes to note.
bool begin_recording(const RecorderOptions& options, std::string* error, std::string* note);

// Records why the recording failed (the first reason only).
void note_failure(const std::string& what);

// The reason of the first failed write, or empty.
std::string first_write_failure();

// Ends the recording at clock_ms when a write to any of its files has
// failed: a full disk stops it at once instead of leaving a row of empty
// frames.
void stop_on_failed_write(int64_t clock_ms);

// Ends the recording at clock_ms: the sound mixed up to then, the files
// finished, then the runtime's exit sequence (the audio device closed last).
// Exit code 0, or 1 when a file could not be written or the script stopped
// at an error, or 128 + the signal's number when a signal stopped it
// (stop_signals.h).
[[noreturn]] void end_recording(int64_t clock_ms);

// --- What comes into it ---

// The frame builder's hook: records the screen as frame n + 1, or ends the
// recording when frame n was the last asked for or a signal asked it to stop
// (frame_capture.cpp).
void on_frame(const CapturedFrame& screen);

// Mixes the sound up to clock_ms, keeping what falls into the recording
// (audio_capture.cpp).
void mix_audio_until(int64_t clock_ms);

// The headless backend's on_sleep: passes due, keys due, sound up to now
// (virtual_housekeeping.cpp).
void on_virtual_sleep(int32_t now_ms);
