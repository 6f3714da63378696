// Sound mixed into memory instead of played: OpenAL Soft's loopback device
// mixes only when asked, so a program that runs the runtime on a virtual clock
// (the recorder) takes exactly the samples of the time that has passed, and a
// sound lands at the sample where sound_play ran.
//
// Threads: audio_open_loopback on the main thread before any runtime thread
// starts, in place of audio_open; audio_render on the one thread that moves
// the virtual clock. audio_close closes the device as usual.
#pragma once

#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <vector>

struct LoopbackState {
    // The extension's entry points, looked up by audio_open_loopback.
    LPALCLOOPBACKOPENDEVICESOFT open_device = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT format_supported = nullptr;
    LPALCRENDERSAMPLESSOFT render_samples = nullptr;
    // Float samples as the device mixes them; reused, only grows.
    std::vector<float> mix_buffer;

    void reset();
};

extern LoopbackState loopback;

// Opens a loopback device mixing stereo at rate and makes it the runtime's
// audio device, so that start-up's audio_open then does nothing. False, with
// nothing opened, when the OpenAL library has no loopback device or cannot
// mix that format.
bool audio_open_loopback(int32_t rate);

// Mixes the next frames sample frames into out as signed 16-bit pairs, left
// first. Only after audio_open_loopback succeeded.
void audio_render(int16_t* out, int32_t frames);
