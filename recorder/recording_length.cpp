// The recording's longest length, worked out from the wave file's limit.
#include "recorder/recording_length.h"

#include "recorder/wave_writer.h"

namespace {

constexpr int64_t caption_pause_ms = 2000;
constexpr int64_t animation_rate = 60;
constexpr int64_t prompt_frame_ms = 2 * 16;

// The longest a recording of frames frames can last, in milliseconds.
int64_t longest_length_ms(int64_t frames, bool keys_typed)
{
    // Frame 2 ends a one-frame recording.
    if (frames <= 1)
        return caption_pause_ms;
    if (keys_typed)
        return caption_pause_ms + (frames - 1) * prompt_frame_ms;
    // Frame N + 1 comes N - 2 animation frames after frame 3, rounded up to
    // the clock's millisecond, and one more for the cadence's rounding.
    int64_t steps = frames - 2;
    return caption_pause_ms + (steps * 1000 + animation_rate - 1) / animation_rate + 1;
}

}  // namespace

int64_t longest_recording_ms()
{
    // The largest L with ceil(L * rate / 1000) <= the frames the file holds.
    return wave_most_frames * 1000 / audio_rate;
}

int32_t most_frames(bool keys_typed)
{
    // The largest count whose longest length fits: found by halving, so that
    // the count and the length come from one rule.
    int64_t fits = 1;
    int64_t too_many = longest_recording_ms() + 2;
    while (too_many - fits > 1) {
        int64_t middle = fits + (too_many - fits) / 2;
        (longest_length_ms(middle, keys_typed) <= longest_recording_ms() ? fits : too_many) = middle;
    }
    return static_cast<int32_t>(fits);
}
