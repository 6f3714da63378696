// The end of a recording: the sound up to the end time, the files finished,
// a word on where they are, then the runtime's own exit sequence, which
// closes the audio device last and exits.
#include "recorder/recording.h"

#include "runtime/core/core_state.h"
#include "runtime/program/lifecycle.h"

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

}  // namespace

void end_recording(int64_t clock_ms)
{
    RecordingState& r = recording;
    // Sleeps from here on (in the exit sequence) pass no time for the
    // recording.
    r.in_pass = true;
    int64_t length_ms = 0;
    if (r.origin_ms >= 0) {
        mix_audio_until(clock_ms);
        length_ms = clock_ms - r.origin_ms;
    } else {
        note_failure("the demo ended before it showed a frame");
    }
    progress_finish(r.progress);
    if (!wave_finish(r.wave))
        note_failure("cannot write audio.wav");
    if (r.times && (std::ferror(r.times) != 0) | (std::fclose(r.times) != 0))
        note_failure("cannot write frames.tsv");
    r.times = nullptr;
    if (r.frames > 0 && !output_finish(r.output, length_ms, r.dir + "/audio.wav"))
        note_failure("cannot write " + r.output.video_path);
    if (r.failure.empty())
        report(r, length_ms);
    else
        std::fprintf(stderr, "demo-record: %s\n", r.failure.c_str());
    core.exit_code = r.failure.empty() ? 0 : 1;

    // The script runs no further statement, and there is no event-timer
    // thread to wait for: both count as finished.
    core.threads_finished.fetch_or(3);
    run_exit_sequence();
}
