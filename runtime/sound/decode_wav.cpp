// parse_wav_sound: integer PCM from a RIFF WAVE file, found by walking its
// chunks. Every offset is checked against the file before it is read.
//
// Threads: program thread.
#include "runtime/sound/sound_decoders.h"
#include "runtime/sound/sound_state.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

uint32_t read_u16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t read_u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

int32_t parse_wav_sound(const uint8_t* bytes, int32_t length)
{
    if (length < 44 || std::memcmp(bytes + 12, "fmt ", 4) != 0 || read_u16(bytes + 20) != 1 ||
        std::memcmp(bytes, "RIFF", 4) != 0)
        return 0;
    uint32_t channels = read_u16(bytes + 22);
    uint32_t sample_rate = read_u32(bytes + 24);
    uint32_t bits = read_u16(bytes + 34);
    // Only one or two channels can be played, and a rate of 0 or one beyond
    // the signed 32-bit field cannot be converted: such files are refused
    // here rather than after decoding. Widths up to 32 bits are converted.
    if (channels < 1 || channels > 2 || sample_rate == 0 || sample_rate > INT32_MAX || bits < 1 ||
        bits > 32)
        return 0;

    const int64_t end = length;
    int64_t chunk = 20 + int64_t(read_u32(bytes + 16));
    const uint8_t* data_bytes = nullptr;
    int64_t data_length = 0;
    while (chunk + 8 <= end) {
        int64_t chunk_length = read_u32(bytes + chunk + 4);
        if (std::memcmp(bytes + chunk, "data", 4) == 0) {
            // A chunk that claims more than the file holds is cut to the file.
            data_bytes = bytes + chunk + 8;
            data_length = std::min(chunk_length, end - (chunk + 8));
            break;
        }
        chunk += 8 + chunk_length + (chunk_length & 1);
    }
    if (!data_bytes)
        return 0;

    // Only whole frames are kept, so every channel gets the same count.
    int64_t frame_bytes = int64_t(channels) * ((bits + 7) / 8);
    data_length -= data_length % frame_bytes;
    // The data chunk gives the length, so a sound over the ceiling is
    // refused before a block is made for it.
    if (!sound_length_allowed(data_length / frame_bytes, sample_rate))
        return 0;

    std::vector<int16_t> samples;
    std::vector<uint8_t> stored_samples;
    if (bits == 16) {
        samples.resize(static_cast<size_t>(data_length / 2));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(read_u16(data_bytes + 2 * i));
    } else {
        stored_samples.assign(data_bytes, data_bytes + data_length);
    }

    int32_t index = sound.sound_data_table.add();
    SoundData* data = sound.sound_data_table.get(index);
    if (!data)
        return 0;
    data->samples = std::move(samples);
    data->stored_samples = std::move(stored_samples);
    data->channels = static_cast<uint8_t>(channels);
    data->sample_rate = static_cast<int32_t>(sample_rate);
    data->bits = static_cast<int32_t>(bits);
    data->unsigned_samples = bits == 8;
    data->share_count = 1;
    return index;
}
