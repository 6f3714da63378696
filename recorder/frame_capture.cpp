// Frames from the frame builder: every frame it is asked for, built or
// dropped as unchanged, becomes the next recorded frame, timed by the
// virtual clock. Frame 1 starts the recording's time.
#include "recorder/recording.h"

#include "recorder/stop_signals.h"

#include <vazizuvo/capture.h>

#include <cerrno>
#include <cmath>

void on_frame(const CapturedFrame& screen)
{
    RecordingState& r = recording;
    int64_t now = capture_clock_ms();
    if (r.origin_ms < 0) {
        r.origin_ms = now;
        if (r.options.frames <= 0)
            r.end_clock_ms = now + std::llround(r.options.seconds * 1000);
    }
    if (now >= r.end_clock_ms)
        end_recording(r.end_clock_ms);
    // The frame after the last one asked for ends the recording, so that the
    // last one is shown for as long as the script showed it. A signal to stop
    // makes the last frame recorded the last one asked for.
    bool last_asked = r.options.frames > 0 && r.frames >= r.options.frames;
    if (r.frames > 0 && (last_asked || stop_signal() != 0))
        end_recording(now);

    ++r.frames;
    r.last_frame_ms = now - r.origin_ms;
    output_frame(r.output, r.frames, screen, r.last_frame_ms);
    if (std::fprintf(r.times, "%d\t%lld\t%lld\n", static_cast<int>(r.frames),
                     static_cast<long long>(r.last_frame_ms), static_cast<long long>(now)) < 0 &&
        r.times_error == 0)
        r.times_error = errno;
    stop_on_failed_write(now);
}
