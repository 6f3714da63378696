// Sounds: a file (MP3, Ogg Vorbis or RIFF WAVE) decoded whole into memory
// and played through the default audio device.
//
// Threads: the program thread only.
#pragma once

#include <vazizuvo/strings.h>

#include <cstdint>

// An opened sound; 0 means nothing was opened.
using SoundHandle = int32_t;

// Bits of sound_open's `passed` mask.
constexpr int32_t sound_open_passed_requirements = 1;

// The handle of the opened sound, or 0 when the file is missing, cannot be
// decoded or is over the length limit. Never raises an error. The
// requirements are not examined.
SoundHandle sound_open(const TextString& file_name, const TextString& requirements, int32_t passed);

// Starts the sound from the beginning, or resumes it when paused. Handle 0
// does nothing; a handle not in use raises 5.
void sound_play(SoundHandle handle);

// sound_play with looping on.
void sound_play_looping(SoundHandle handle);

// Stops the sound.
void sound_stop(SoundHandle handle);
