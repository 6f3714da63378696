// Whole-mix processing for the music generator.
#include "master.h"

#include <algorithm>
#include <cmath>

namespace media {

void add_echo(StereoMix& mix, const StereoMix& send, double delay_seconds, float feedback) {
    // Rounded to whole frames; each slot of the circular lines is read before it is overwritten,
    // so what comes out is what went in that many frames earlier.
    const size_t delay = static_cast<size_t>(std::llround(delay_seconds * sample_rate));
    std::vector<float> left_line(delay, 0.0f);
    std::vector<float> right_line(delay, 0.0f);
    float left_tone = 0, right_tone = 0;  // low-pass state in the feedback path
    size_t cursor = 0;
    for (size_t i = 0; i < mix.frames(); ++i) {
        float left_out = left_line[cursor];
        float right_out = right_line[cursor];
        // A one-pole low-pass on the lines' output takes some highs off every repeat before it is
        // fed back.
        left_tone += 0.45f * (left_out - left_tone);
        right_tone += 0.45f * (right_out - right_tone);
        // Dry input enters on the left; each repeat crosses to the other side.
        left_line[cursor] = 0.5f * (send.left[i] + send.right[i]) + feedback * right_tone;
        // The right line takes only fed-back left output, so a sound returns on the left after one
        // delay and on the right after two, each round scaled by feedback.
        right_line[cursor] = feedback * left_tone;
        cursor = (cursor + 1) % delay;
        mix.left[i] += left_out;
        mix.right[i] += right_out;
    }
}

void fade_out(StereoMix& mix, double fade_start_seconds) {
    const size_t first = static_cast<size_t>(std::llround(fade_start_seconds * sample_rate));
    if (first >= mix.frames()) return;
    const double span = static_cast<double>(mix.frames() - first);
    for (size_t i = first; i < mix.frames(); ++i) {
        // Halfway through the fade the gain is 0.5² = 0.25.
        double remaining = 1 - static_cast<double>(i - first) / span;
        float gain = static_cast<float>(remaining * remaining);
        mix.left[i] *= gain;
        mix.right[i] *= gain;
    }
}

float normalise(StereoMix& mix, float peak_dbfs) {
    float peak = 0;
    for (size_t i = 0; i < mix.frames(); ++i)
        peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
    // A silent mix is left as it is and gives 0, which avoids dividing by zero.
    if (peak == 0) return 0;
    // At -1 dBFS the target is about 0.891, so a peak of 2.0 gives a scale of about 0.446.
    const float scale = std::pow(10.0f, peak_dbfs / 20) / peak;
    for (size_t i = 0; i < mix.frames(); ++i) {
        mix.left[i] *= scale;
        mix.right[i] *= scale;
    }
    return peak;
}

}  // namespace media
