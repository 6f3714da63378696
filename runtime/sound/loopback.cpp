// The loopback device: opening it with a fixed output format and mixing on
// demand into 16-bit stereo.
//
// Threads: see loopback.h.
#include "runtime/sound/loopback.h"

#include "runtime/sound/playback.h"

#include <algorithm>
#include <cmath>

LoopbackState loopback;

void LoopbackState::reset()
{
    open_device = nullptr;
    format_supported = nullptr;
    render_samples = nullptr;
    std::vector<float>().swap(mix_buffer);
}

namespace {

bool find_loopback_calls()
{
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE)
        return false;
    loopback.open_device = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    loopback.format_supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    loopback.render_samples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    return loopback.open_device && loopback.format_supported && loopback.render_samples;
}

int16_t to_16_bits(float sample)
{
    float scaled = sample * 32768.0f;
    return static_cast<int16_t>(std::lrint(std::clamp(scaled, -32768.0f, 32767.0f)));
}

}  // namespace

bool audio_open_loopback(int32_t rate)
{
    if (!find_loopback_calls())
        return false;
    ALCdevice* device = loopback.open_device(nullptr);
    if (!device)
        return false;
    // The device mixes in float and the conversion to 16 bits is ours: with
    // float output OpenAL Soft adds no dither, and with its limiter off it
    // adds no look-ahead delay, so silence stays exact zeros and a sound's
    // first sample lands where it was started. HRTF off keeps a listener's
    // own configuration out of the mix.
    if (loopback.format_supported(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        alcCloseDevice(device);
        return false;
    }
    const ALCint attributes[] = {
        ALC_FREQUENCY, rate,
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
        ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
        ALC_HRTF_SOFT, ALC_FALSE,
        ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
        0,
    };
    audio_use_device(device, attributes);
    return true;
}

void audio_render(int16_t* out, int32_t frames)
{
    if (frames <= 0)
        return;
    size_t values = static_cast<size_t>(frames) * 2;
    std::vector<float>& mix = loopback.mix_buffer;
    if (mix.size() < values)
        mix.resize(values);
    loopback.render_samples(sound.device, mix.data(), frames);
    for (size_t i = 0; i < values; ++i)
        out[i] = to_16_bits(mix[i]);
}
