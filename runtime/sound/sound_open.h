// Opening sounds: a file read whole, decoded by the adapter its first bytes
// name, converted to signed 16-bit samples at 44,100 Hz in one block per
// channel, and entered in sound_table.
//
// Threads: program thread.
#pragma once

#include <vazizuvo/sound.h>

#include "runtime/core/text_string.h"
#include "runtime/sound/sound_state.h"

#include <cstdint>

// sound_open's work after the file is read: recognise, decode, convert and
// enter the sound. Also the entry point for sounds held in memory.
SoundHandle sound_open_bytes(const uint8_t* bytes, int32_t length);
