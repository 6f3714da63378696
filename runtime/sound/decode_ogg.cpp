// decode_ogg_sound: an Ogg Vorbis file decoded from memory by stb_vorbis into
// interleaved signed 16-bit samples. The decoding loop is stb_vorbis's own
// decode-from-memory loop with a bound on the block it grows, since a crafted
// file of tiny packets could otherwise ask for gigabytes; stb_vorbis's own
// tables live in a bounded arena for the same reason.
//
// Threads: program thread.
#include "runtime/sound/sound_decoders.h"
#include "runtime/sound/sound_state.h"
#include "runtime/sound/vorbis_headers.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct VorbisCloser {
    void operator()(stb_vorbis* decoder) const { stb_vorbis_close(decoder); }
};

// The most samples per channel that one Vorbis packet can give.
constexpr int64_t max_frame_samples = 4096;

// Opens the stream with stb_vorbis's memory held in arena: the code books a
// header describes could otherwise ask for any amount. Real files need a few
// hundred kilobytes; the arena grows only when stb_vorbis runs out, up to
// 64 MiB (never past what the file may decode to).
stb_vorbis* open_in_arena(const uint8_t* bytes, int32_t length, std::unique_ptr<char[]>* arena)
{
    const int64_t limit = std::min<int64_t>(int64_t(64) << 20, decoded_size_limit(length));
    for (int64_t size = int64_t(1) << 20;; size *= 8) {
        size = std::min(size, limit);
        arena->reset(new char[static_cast<size_t>(size)]);
        stb_vorbis_alloc alloc{arena->get(), static_cast<int>(size)};
        int error = 0;
        stb_vorbis* decoder = stb_vorbis_open_memory(bytes, length, &error, &alloc);
        if (decoder || error != VORBIS_outofmem || size >= limit)
            return decoder;
    }
}

}  // namespace

int32_t decode_ogg_sound(const uint8_t* bytes, int32_t length)
{
    if (!vorbis_headers_safe(bytes, length))
        return 0;
    std::unique_ptr<char[]> arena;  // outlives the decoder that uses it
    std::unique_ptr<stb_vorbis, VorbisCloser> decoder(open_in_arena(bytes, length, &arena));
    if (!decoder)
        return 0;
    stb_vorbis_info info = stb_vorbis_get_info(decoder.get());
    int channels = info.channels;
    // More than two channels cannot be played; refusing them before
    // decoding gives the same 0 as the channel split would.
    if (channels < 1 || channels > 2 || info.sample_rate == 0 || info.sample_rate > INT32_MAX)
        return 0;

    std::vector<int16_t> samples(static_cast<size_t>(channels * max_frame_samples));
    int64_t used = 0;  // shorts
    for (;;) {
        int64_t room = static_cast<int64_t>(samples.size()) - used;
        int frames = stb_vorbis_get_frame_short_interleaved(decoder.get(), channels,
                                                             samples.data() + used,
                                                             static_cast<int>(room));
        if (frames == 0)
            break;
        used += int64_t(frames) * channels;
        // Checked packet by packet: the length a stream's last page states
        // is only a claim, which a file can make as small as it likes.
        if (!sound_length_allowed(used / channels, info.sample_rate))
            return 0;
        if (used + channels * max_frame_samples > static_cast<int64_t>(samples.size())) {
            int64_t grown = std::min(static_cast<int64_t>(samples.size()) * 2,
                                     decoded_size_limit(length) / 2);
            if (used + channels * max_frame_samples > grown)
                return 0;
            samples.resize(static_cast<size_t>(grown));
        }
    }
    samples.resize(static_cast<size_t>(used));
    samples.shrink_to_fit();

    int32_t index = sound.sound_data_table.add();
    SoundData* data = sound.sound_data_table.get(index);
    if (!data)
        return 0;
    data->samples = std::move(samples);
    data->channels = static_cast<uint8_t>(channels);
    data->sample_rate = static_cast<int32_t>(info.sample_rate);
    data->bits = 16;
    data->unsigned_samples = 0;
    data->share_count = 1;
    return index;
}
