// The sound, mixed by the loopback device in step with the virtual clock:
// sample frame n belongs to clock time n / 44.1 ms, and audio.wav starts with
// the sample frame of frame 1's time.
#include "recorder/recording.h"

#include <vazizuvo/capture.h>

#include <algorithm>

namespace {

constexpr int64_t chunk_frames = 4096;

int64_t sample_frame_at(int64_t clock_ms)
{
    return clock_ms * audio_rate / 1000;
}

}  // namespace

void mix_audio_until(int64_t clock_ms)
{
    RecordingState& r = recording;
    int64_t target = sample_frame_at(clock_ms);
    while (r.audio_mixed < target) {
        int64_t count = std::min(target - r.audio_mixed, chunk_frames);
        r.audio_chunk.resize(static_cast<size_t>(count) * 2);
        capture_mix_sound(r.audio_chunk.data(), static_cast<int32_t>(count));
        // What was mixed before frame 1 is heard by nobody.
        if (r.origin_ms >= 0) {
            int64_t skip = std::clamp(sample_frame_at(r.origin_ms) - r.audio_mixed, int64_t{0}, count);
            wave_append(r.wave, r.audio_chunk.data() + skip * 2, count - skip);
        }
        r.audio_mixed += count;
    }
}
