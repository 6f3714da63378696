// Sound playback through the default audio device with OpenAL Soft: every
// channel is a buffer of signed 16-bit mono samples at 44,100 Hz played by a
// source of its own, a stereo sound's two sources just left and right of the
// listener.
//
// Threads: audio_open on the main thread at start-up; sound_play,
// sound_play_looping, sound_stop and sound_refresh on the program thread;
// sound_update on the housekeeping thread; audio_close on the housekeeping
// thread at the end. OpenAL mixes on threads of its own.
#pragma once

#include <vazizuvo/sound.h>

#include "runtime/sound/sound_state.h"

// Opens the default device and makes a context current for the process; ends
// the process with code 111 without a device, 222 without a context. Acts
// once.
void audio_open();

// What audio_open does once it has a device, which may be another kind of
// device (loopback.h): makes a context with attributes current for the
// process (ending the process with code 222 without one), sets up the
// listener and marks the audio as open.
void audio_use_device(ALCdevice* device, const ALCint* attributes);

// Closes the device. The process exits right after.
void audio_close();

// Brings an entry in line with its sources: reads the play state, deletes the
// sources of a stopped sound (outside sound_play), applies position, volume
// and position jumps.
void sound_refresh(SoundEntry& entry);

// One pass of the housekeeping thread: ends running limits that are due and
// marks closed sounds that have stopped for freeing.
void sound_update();
