// The recording's state and its start: the output folder and files.
#include "recorder/recording.h"

#include "recorder/output_file.h"

#include <cerrno>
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

bool begin_recording(const RecorderOptions& options, std::string* error, std::string* note)
{
    RecordingState& r = recording;
    r.reset();
    r.options = options;
    std::error_code fs_error;
    std::filesystem::path dir = std::filesystem::absolute(options.out_dir, fs_error);
    if (!fs_error)
        std::filesystem::create_directories(dir, fs_error);
    if (fs_error || !std::filesystem::is_directory(dir)) {
        *error = "cannot make the folder " + options.out_dir;
        return false;
    }
    r.dir = dir.lexically_normal().string();
    if (!r.dir.empty() && r.dir.back() == '/' && r.dir.size() > 1)
        r.dir.pop_back();
    remove_old_frames(dir);

    if (!wave_open(r.wave, r.dir + "/audio.wav", audio_rate)) {
        *error = write_failure(r.dir + "/audio.wav", r.wave.error);
        return false;
    }
    r.times = create_output_file(r.dir + "/frames.tsv");
    if (!r.times || std::fputs("frame\ttime_ms\tclock_ms\n", r.times) < 0) {
        *error = write_failure(r.dir + "/frames.tsv", errno);
        return false;
    }
    if (!output_open(r.output, options.format, r.dir, note, error))
        return false;
    progress_start(r.progress);
    return true;
}
