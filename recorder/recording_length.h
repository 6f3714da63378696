// How long a recording may be. audio.wav keeps its sizes in 32-bit fields
// (wave_writer.h), so its sound must stay under 4 GiB: a little under 6 h
// 46 min at 44,100 Hz stereo. A longer recording would fail only when the
// sound reached that size, hours in; the options refuse it up front.
//
// A recording's length, from frame 1's clock time to its end, is what the
// sound covers: sample frame n belongs to clock time n / 44.1 ms, so L ms
// hold at most ceil(44.1 L) sample frames, whatever frame 1's clock time.
// --seconds S ends at S * 1000 ms (to the nearest millisecond). --frames N
// ends when frame N + 1 would be shown, and the demo shows its frames so:
// frame 1 (the caption) at 0, frames 2 and 3 when the caption's pause ends
// (2 s at most), then one every 1/60 s of the animation's cadence (now and
// then a millisecond late: the cadence is counted in floating point), or,
// under the end prompt, which only a typed key brings up, one every other
// 16 ms housekeeping pass. Single-threaded.
#pragma once

#include <cstdint>

constexpr int32_t audio_rate = 44100;

// The longest recording, in milliseconds, whose sound audio.wav holds.
int64_t longest_recording_ms();

// The most frames --frames may ask for; fewer with keys typed, since the end
// prompt may show frames at half the animation's rate.
int32_t most_frames(bool keys_typed);
