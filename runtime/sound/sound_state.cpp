// The sound tables' elements, their reset, and sound_sweep.
//
// Threads: program thread (tests call reset with no other thread running).
#include "runtime/sound/sound_state.h"

#include <AL/al.h>

// The one process-wide instance that every sound function here reads and writes.
SoundState sound;

void SoundData::clear()
{
    // Swapping with empty vectors gives the memory back, which clear() alone
    // would keep.
    std::vector<int16_t>().swap(samples);
    std::vector<uint8_t>().swap(stored_samples);
    std::vector<int16_t>().swap(left);
    std::vector<int16_t>().swap(right);
    channels = 0;
    unsigned_samples = 0;
    sample_rate = 0;
    bits = 0;
    share_count = 0;
}

void SoundEntry::clear()
{
    closed = 0;
    kind = SoundKind::none;
    data = 0;
    buffer_left = buffer_right = 0;
    buffer_format = buffer_rate = 0;
    source_left = 0;
    source_right = 0;
    volume = 0;
    volume_changed = 0;
    close_state = CloseState::open;
    limit_state = LimitState::none;
    limit_seconds = 0;
    limit_end_ms = 0;
    jump_pending = jump_requested = 0;
    jump_seconds = 0;
    for (int i = 0; i < 3; ++i)
        position_left[i] = position_right[i] = 0;
    position_changed = 0;
    play_state = PlayState::stopped;
}

void SoundState::reset()
{
    sound_table.reset();
    sound_data_table.reset();
    device = nullptr;
    context = nullptr;
    audio_done = false;
    play_in_progress = false;
}

namespace {

void delete_openal_objects(SoundEntry& entry)
{
    // source_left is atomic, so it is loaded into a plain ALuint whose address alDeleteSources can
    // take; the other handles are plain fields and are passed directly.
    ALuint source = entry.source_left;
    if (source != 0)
        alDeleteSources(1, &source);
    if (entry.source_right != 0)
        alDeleteSources(1, &entry.source_right);
    if (entry.buffer_left != 0)
        alDeleteBuffers(1, &entry.buffer_left);
    if (entry.buffer_right != 0)
        alDeleteBuffers(1, &entry.buffer_right);
    // Zeroing keeps the entry from naming OpenAL objects that were just deleted.
    entry.source_left = 0;
    entry.source_right = entry.buffer_left = entry.buffer_right = 0;
}

}  // namespace

void sound_sweep()
{
    // Indices run from 1 up to highest inclusive, because handle 0 is the value that means no
    // sound.
    int32_t highest = sound.sound_table.highest_index();
    for (int32_t index = 1; index <= highest; ++index) {
        SoundEntry* entry = sound.sound_table.get(index);
        if (!entry || entry->close_state.load() != CloseState::freed)
            continue;
        delete_openal_objects(*entry);
        if (SoundData* data = sound.sound_data_table.get(entry->data)) {
            // A share_count of 0 or 1 means this entry is the last user, so the block is removed;
            // with 3 it drops to 2 and the data stays for the other entries.
            if (data->share_count < 2)
                sound.sound_data_table.remove(entry->data);
            else
                --data->share_count;
        }
        // The entry is removed only after its data index has been used above.
        sound.sound_table.remove(index);
    }
}
