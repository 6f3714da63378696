// Opening sounds: a file read whole, decoded by the adapter its first bytes
// name, converted to signed 16-bit samples at 44,100 Hz in one block per
// channel, and entered in sound_table.
//
// Threads: program thread.
#pragma once

#include "runtime/core/text_string.h"
#include "runtime/sound/sound_state.h"

#include <cstdint>

// Bits of sound_open's `passed` mask.
constexpr int32_t sound_open_passed_requirements = 1;

// The handle of the opened sound, or 0 when the file is missing, cannot be
// decoded or is longer than longest_sound_frames (sound_decoders.h). Never
// raises an error. The requirements are not examined.
SoundHandle sound_open(const TextString& file_name, const TextString& requirements, int32_t passed);

// sound_open's work after the file is read: recognise, decode, convert and
// enter the sound. Also the entry point for sounds held in memory.
SoundHandle sound_open_bytes(const uint8_t* bytes, int32_t length);
