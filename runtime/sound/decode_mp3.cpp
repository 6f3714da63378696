// decode_mp3_sound: every MP3 frame of a file into one growing block.
//
// Threads: program thread.
#include "runtime/sound/mp3_frame_decoder.h"
#include "runtime/sound/sound_decoders.h"
#include "runtime/sound/sound_state.h"

#include <utility>
#include <vector>

namespace {

constexpr int32_t first_block_bytes = 2000000;
constexpr int32_t growth_bytes = 1000000;

}  // namespace

int32_t decode_mp3_sound(const uint8_t* bytes, int32_t length)
{
    Mp3FrameDecoder decoder;
    if (!decoder.ready())
        return 0;
    std::vector<int16_t> block(first_block_bytes / 2);
    int64_t capacity = first_block_bytes;
    int64_t total = 0;
    int32_t position = 0;
    Mp3FrameReport last_decoded;
    bool first_call = true;
    for (;;) {
        Mp3FrameReport report =
            decoder.decode_frame(bytes + position, length - position, block.data() + total / 2,
                                 static_cast<int32_t>(capacity - total));
        if (first_call && report.bytes_written <= 0)
            return 0;
        first_call = false;
        position += report.consumed;
        if (report.consumed > 0 && report.bytes_written >= 0) {
            total += report.bytes_written;
            if (report.bytes_written > 0)
                last_decoded = report;
        }
        // No header gives the length, so it is checked frame by frame, as
        // the sound would be if it ended here: the block is read with the
        // last frame's channels and converted from the last frame's rate.
        if (last_decoded.channels > 0 &&
            !sound_length_allowed(total / (2 * last_decoded.channels), last_decoded.sample_rate))
            return 0;
        // Room for a whole frame is always left after the output position.
        if (capacity - total <= growth_bytes - 1) {
            if (capacity + growth_bytes > decoded_size_limit(length))
                return 0;
            capacity += growth_bytes;
            block.resize(static_cast<size_t>(capacity / 2));
        }
        if (position >= length || report.consumed == 0)
            break;
    }

    int32_t index = sound.sound_data_table.add();
    SoundData* data = sound.sound_data_table.get(index);
    if (!data)
        return 0;
    block.resize(static_cast<size_t>(total / 2));
    block.shrink_to_fit();  // a short sound keeps no 2 MB block
    data->samples = std::move(block);
    data->channels = static_cast<uint8_t>(last_decoded.channels);
    data->sample_rate = last_decoded.sample_rate;
    data->bits = 16;
    data->unsigned_samples = 0;
    data->share_count = 1;
    return index;
}
