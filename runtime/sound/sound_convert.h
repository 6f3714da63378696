// The steps that bring a decoded sound to its stored form: signed 16 bits,
// 44,100 Hz, one block per channel.
//
// Threads: program thread.
#pragma once

#include "runtime/sound/sound_state.h"

#include <cstdint>

// Samples of any other width become signed 16-bit: unsigned 8-bit v gives
// (v - 128) * 256; wider integer samples keep their top 16 bits.
void convert_to_16_bits(SoundData& data);

// Resamples to 44,100 Hz with speexdsp at quality 0. False on failure, with
// the samples released. file_length bounds the new block.
bool resample_to_44100(SoundData& data, int64_t file_length);

// Moves the samples into left (and right). False for a channel count other
// than 1 or 2, with the samples released.
bool split_channels(SoundData& data);
