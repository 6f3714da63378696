// The last stage of the music: the echo, the fade-out and the level, applied to the whole mix.
#pragma once

#include "synth.h"

namespace media {

// A ping-pong echo of the send bus added to the mix: repeats alternate between the sides
// and lose their highs as they fade.
void add_echo(StereoMix& mix, const StereoMix& send, double delay_seconds, float feedback);

// Fades from full level at fade_start to silence at the end of the mix (quadratic curve).
void fade_out(StereoMix& mix, double fade_start_seconds);

// Scales the mix so its highest sample peak sits at peak_dbfs; gives the peak found before.
float normalise(StereoMix& mix, float peak_dbfs);

}  // namespace media
