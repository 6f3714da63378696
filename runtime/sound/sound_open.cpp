// sound_open and the pipeline from a file's bytes to an entry of sound_table.
//
// Threads: program thread.
#include "runtime/sound/sound_open.h"

#include "runtime/core/errors.h"
#include "runtime/platform/platform.h"
#include "runtime/sound/playback.h"
#include "runtime/sound/sound_convert.h"
#include "runtime/sound/sound_decoders.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

int32_t decode_by_first_bytes(const uint8_t* bytes, int32_t length)
{
    if (length >= 3 && std::memcmp(bytes, "Ogg", 3) == 0)
        return decode_ogg_sound(bytes, length);
    if (length >= 12 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
        return parse_wav_sound(bytes, length);
    return decode_mp3_sound(bytes, length);
}

// Converts the decoded data and enters it; false leaves the data for the
// caller to release.
SoundHandle enter_sound(int32_t data_index, int32_t length)
{
    SoundData& data = *sound.sound_data_table.get(data_index);
    convert_to_16_bits(data);
    if (!resample_to_44100(data, length) || !split_channels(data))
        return 0;

    SoundHandle handle = sound.sound_table.add();
    SoundEntry* entry = sound.sound_table.get(handle);
    if (!entry)
        return 0;
    entry->closed = 0;
    entry->data = data_index;
    entry->volume = 1.0f;
    if (data.channels == 2) {
        entry->position_left[0] = -0.01f;
        entry->position_right[0] = 0.01f;
    }
    entry->position_changed = 1;
    entry->kind = SoundKind::decoded;
    sound_refresh(*entry);
    return handle;
}

}  // namespace

SoundHandle sound_open_bytes(const uint8_t* bytes, int32_t length)
{
    if (!bytes || length < 0)
        return 0;
    int32_t data_index = 0;
    try {
        data_index = decode_by_first_bytes(bytes, length);
        if (data_index == 0)
            return 0;
        SoundHandle handle = enter_sound(data_index, length);
        if (handle == 0)
            sound.sound_data_table.remove(data_index);
        return handle;
    } catch (const std::bad_alloc&) {
        // Blocks held by the decoders are released on the way out; only a
        // data element already entered is left to free.
        if (data_index != 0)
            sound.sound_data_table.remove(data_index);
        return 0;
    }
}

SoundHandle sound_open(const TextString& file_name, const TextString& requirements, int32_t passed)
{
    (void)requirements;
    (void)passed;
    sound_sweep();
    if (error_pending())
        return 0;
    if (file_name.length <= 0)
        return 0;
    std::vector<uint8_t> bytes;
    if (!read_regular_file(std::string(file_name.view()), &bytes))
        return 0;
    return sound_open_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}
