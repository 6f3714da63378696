// Width conversion, rate conversion and the channel split of sound_open.
//
// Threads: program thread.
#include "runtime/sound/sound_convert.h"

#include "runtime/sound/sound_decoders.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The rate every stored sound ends at; sound_length_allowed and resample_to_44100 both measure
// against it.
constexpr int32_t output_rate = 44100;

struct ResamplerDestroyer {
    void operator()(SpeexResamplerState* state) const { speex_resampler_destroy(state); }
};

// Swapping with an empty vector frees the capacity too, which clear() would keep; every failure
// path calls this, so a failed step leaves no sample block behind.
void release_samples(SoundData& data)
{
    std::vector<int16_t>().swap(data.samples);
    std::vector<uint8_t>().swap(data.stored_samples);
}

}  // namespace

bool sound_length_allowed(int64_t frames, int64_t rate)
{
    // Both products stay far below 2^63: frames is held to 2^26 first, and a
    // rate comes from a 32-bit field.
    if (frames < 0 || frames > longest_sound_frames || rate <= 0 || rate > INT32_MAX)
        return false;
    // Compares the length once brought to 44,100 Hz: 2^26 frames at 22,050 Hz would double to 2^27
    // and fail, while 2^26 frames at 88,200 Hz halve and pass.
    return frames * output_rate <= longest_sound_frames * rate;
}

int64_t decoded_size_limit(int64_t file_length)
{
    constexpr int64_t floor_bytes = int64_t(32) << 20;
    // For example, a 4 KiB file gives 16 MiB, raised to the 32 MiB floor; a 1 MiB file gives 4
    // GiB, cut to INT32_MAX.
    int64_t limit = std::max(floor_bytes, file_length * 4096);
    return std::min<int64_t>(limit, INT32_MAX);
}

void convert_to_16_bits(SoundData& data)
{
    if (data.bits == 16 && !data.unsigned_samples)
        return;
    // Samples sit in containers of whole bytes, little-endian, with the
    // value in the top bits; 8 bits and fewer are unsigned.
    const std::vector<uint8_t>& stored = data.stored_samples;
    // 24-bit samples take 3 bytes, and the two top bytes are kept; a bit count of 0 gives width 0
    // and an empty result, and bytes short of a whole sample at the end are dropped.
    size_t width = static_cast<size_t>((data.bits + 7) / 8);
    std::vector<int16_t> converted(width == 0 ? 0 : stored.size() / width);
    for (size_t i = 0; i < converted.size(); ++i) {
        const uint8_t* sample = stored.data() + i * width;
        // Unsigned 8-bit 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        if (width == 1)
            converted[i] = static_cast<int16_t>((int32_t(sample[0]) - 128) * 256);
        else
            converted[i] = static_cast<int16_t>(sample[width - 2] | sample[width - 1] << 8);
    }
    std::vector<uint8_t>().swap(data.stored_samples);
    data.samples = std::move(converted);
    data.bits = 16;
    data.unsigned_samples = 0;
}

bool resample_to_44100(SoundData& data, int64_t file_length)
{
    if (data.sample_rate == output_rate)
        return true;
    if (data.channels == 0 || data.sample_rate <= 0) {
        release_samples(data);
        return false;
    }
    int error = 0;
    std::unique_ptr<SpeexResamplerState, ResamplerDestroyer> resampler(speex_resampler_init(
        data.channels, static_cast<spx_uint32_t>(data.sample_rate), output_rate, 0, &error));
    if (!resampler) {
        release_samples(data);
        return false;
    }
    int64_t samples_bytes = static_cast<int64_t>(data.samples.size()) * 2;
    // Frames per channel; a trailing partial frame is left out.
    int64_t input_frames = (samples_bytes / data.channels) / 2;
    // Output frames plus 10% of the input and 100 more as margin: 1,000 frames at 22,050 Hz give
    // 100 + 1000 * 2.1 = 2,200 frames.
    double capacity_value =
        100.0 + static_cast<double>(samples_bytes) / data.channels / 2.0 *
                    (0.1 + static_cast<double>(output_rate) / data.sample_rate);
    // A tiny rate in a header would otherwise ask for a huge block.
    if (capacity_value * data.channels * 2 > static_cast<double>(decoded_size_limit(file_length))) {
        release_samples(data);
        return false;
    }
    int64_t capacity = static_cast<int64_t>(capacity_value);
    std::vector<int16_t> resampled(static_cast<size_t>(capacity * data.channels));
    // In and out: on entry the frames offered and the room given, on return the frames actually
    // read and written, so the block is cut to written below.
    spx_uint32_t consumed = static_cast<spx_uint32_t>(input_frames);
    spx_uint32_t written = static_cast<spx_uint32_t>(capacity);
    if (speex_resampler_process_interleaved_int(resampler.get(), data.samples.data(), &consumed,
                                                resampled.data(), &written) != RESAMPLER_ERR_SUCCESS) {
        release_samples(data);
        return false;
    }
    resampler.reset();
    release_samples(data);
    resampled.resize(static_cast<size_t>(written) * data.channels);
    resampled.shrink_to_fit();
    data.samples = std::move(resampled);
    data.sample_rate = output_rate;
    return true;
}

bool split_channels(SoundData& data)
{
    if (data.channels == 1) {
        data.left = std::move(data.samples);
        // Set explicitly, so the moved-from vector is surely empty.
        data.samples = {};
        data.right = {};
        return true;
    }
    if (data.channels != 2) {
        release_samples(data);
        return false;
    }
    // A trailing half frame has no partner and is left out.
    size_t frames = data.samples.size() / 2;
    std::vector<int16_t> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = data.samples[2 * i];
        right[i] = data.samples[2 * i + 1];
    }
    release_samples(data);
    data.left = std::move(left);
    data.right = std::move(right);
    return true;
}
