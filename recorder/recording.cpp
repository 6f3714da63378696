// The recording's state and its lifetime: the start (the output folder and
// files), the first failure kept, and the end (the sound up to the end time,
// the files finished, a word on where they are, then the runtime's own exit
// sequence, which closes the audio device last and exits). Frames and sound
// come in through frame_capture.cpp and audio_capture.cpp.
//
// Sections: state, start, failures, end.
#include "recorder/recording.h"

#include "recorder/output_file.h"
#include "recorder/output_folder.h"
#include "recorder/stop_signals.h"

#include <vazizuvo/capture.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>

RecordingState recording;

void RecordingState::reset()
{
    if (times)
        std::fclose(times);
    *this = RecordingState{};
}

namespace {

// A folder keeps one recording: frames left by an earlier, longer one would
// read as part of this one.
void remove_old_frames(const std::filesystem::path& dir)
{
    static const std::regex frame_name("frame-[0-9]{6}\\.png");
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (std::regex_match(entry.path().filename().string(), frame_name))
            std::filesystem::remove(entry.path(), error);
    }
}

}  // namespace

bool begin_recording(const RecorderOptions& options, std::string* error, std::string* note)
{
    RecordingState& r = recording;
    r.reset();
    r.options = options;
    std::error_code fs_error;
    std::filesystem::path dir = std::filesystem::absolute(options.out_dir, fs_error);
    if (fs_error) {
        *error = "cannot make the folder " + options.out_dir + ": " + fs_error.message();
        return false;
    }
    r.dir = dir.lexically_normal().string();
    if (!r.dir.empty() && r.dir.back() == '/' && r.dir.size() > 1)
        r.dir.pop_back();
    if (int made = make_folder(r.dir)) {
        *error = "cannot make the folder " + options.out_dir + ": " + std::strerror(made);
        return false;
    }
    // Taken before anything in it is removed or opened, so that a recording
    // already at work there loses nothing.
    if (int taken = take_folder(r.dir)) {
        *error = taken == EWOULDBLOCK
                     ? "the folder " + options.out_dir + " is in use by another recording"
                     : "cannot lock the folder " + options.out_dir + ": " + std::strerror(taken);
        return false;
    }
    remove_old_frames(r.dir);

    if (!wave_open(r.wave, r.dir + "/audio.wav", audio_rate)) {
        *error = write_failure(r.dir + "/audio.wav", r.wave.error);
        return false;
    }
    r.times = create_output_file(r.dir + "/frames.tsv");
    if (!r.times || std::fputs("frame\ttime_ms\tclock_ms\n", r.times) < 0) {
        *error = write_failure(r.dir + "/frames.tsv", errno);
        return false;
    }
    if (!output_open(r.output, options.format, r.dir, options.program, note, error))
        return false;
    progress_start(r.progress);
    return true;
}

void note_failure(const std::string& what)
{
    if (recording.failure.empty() && !what.empty())
        recording.failure = what;
}

std::string first_write_failure()
{
    RecordingState& r = recording;
    if (r.wave.failed)
        return write_failure(r.dir + "/audio.wav", r.wave.error);
    if (r.times_error != 0)
        return write_failure(r.dir + "/frames.tsv", r.times_error);
    return output_failure(r.output);
}

void stop_on_failed_write(int64_t clock_ms)
{
    std::string failure = first_write_failure();
    if (failure.empty())
        return;
    note_failure(failure);
    end_recording(clock_ms);
}

namespace {

void report(const RecordingState& r, int64_t length_ms)
{
    std::printf("Recorded %d frames, %.3f s, into %s:\n", static_cast<int>(r.frames),
                static_cast<double>(length_ms) / 1000, r.dir.c_str());
    switch (r.output.format) {
    case OutputFormat::png:
        if (r.frames > 0)
            std::printf("  frame-000001.png ... frame-%06d.png\n", static_cast<int>(r.frames));
        break;
    case OutputFormat::y4m:
    case OutputFormat::mp4:
        std::printf("  %s\n", r.output.video_path.c_str());
        break;
    }
    std::printf("  audio.wav, frames.tsv\n");
    std::fflush(stdout);
}

// When the script stopped at an error (its dialog answered No, as the
// recorder answers the first one), what a batch job must be told: the
// error's code and line, and how far the recording got.
std::string script_stop(const RecordingState& r)
{
    CapturedError error;
    if (!capture_script_error(&error))
        return "";
    return "the script stopped with error " + std::to_string(error.code) + " (" + error.text +
           ") at line " + std::to_string(error.line) + " after " + std::to_string(r.frames) +
           " frames";
}

}  // namespace

void end_recording(int64_t clock_ms)
{
    RecordingState& r = recording;
    // Sleeps from here on (in the exit sequence) pass no time for the
    // recording.
    r.in_pass = true;
    // A signal from here on finds the files being finished anyway; only a
    // second one, which ends the recorder at once, changes anything.
    int stopped_by = stop_signal();
    note_failure(script_stop(r));
    int64_t length_ms = 0;
    if (r.origin_ms >= 0) {
        mix_audio_until(clock_ms);
        length_ms = clock_ms - r.origin_ms;
    } else if (stopped_by == 0) {
        note_failure(r.options.program + " ended before it showed a frame");
    }
    progress_finish(r.progress);
    // A failed write is told before what it brought about at the end.
    std::string write_error = first_write_failure();
    note_failure(write_error);
    if (!wave_finish(r.wave))
        note_failure(write_failure(r.dir + "/audio.wav", r.wave.error));
    if (r.times) {
        if (std::fclose(r.times) != 0 && r.times_error == 0)
            r.times_error = errno;
        r.times = nullptr;
        if (r.times_error != 0)
            note_failure(write_failure(r.dir + "/frames.tsv", r.times_error));
    }
    std::string output_error;
    bool complete = write_error.empty() && r.frames > 0;
    if (!output_finish(r.output, length_ms, r.dir + "/audio.wav", complete, &output_error))
        note_failure(output_error);
    if (r.failure.empty())
        report(r, length_ms);
    else
        std::fprintf(stderr, "%s-record: %s\n", r.options.program.c_str(), r.failure.c_str());
    if (stopped_by != 0)
        std::fprintf(stderr, "%s-record: stopped by %s after %d frames\n",
                     r.options.program.c_str(), signal_name(stopped_by), static_cast<int>(r.frames));
    // Stopped from outside, it ends as a program ended by the signal is
    // reported by a shell; a file not written whole outweighs that.
    capture_end(!r.failure.empty() ? 1 : stopped_by != 0 ? 128 + stopped_by : 0);
}
