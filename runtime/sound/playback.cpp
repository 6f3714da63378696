// audio_open, audio_close, and playing, stopping and refreshing sounds.
//
// Threads: see playback.h. sound_update touches only entries with a running
// limit or a pending close, which the program thread leaves alone.
#include "runtime/sound/playback.h"

#include "runtime/core/errors.h"
#include "runtime/platform/platform.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace {

constexpr int32_t buffer_rate = 44100;

void read_play_state(SoundEntry& entry)
{
    ALint state = 0;
    alGetSourcei(entry.source_left.load(), AL_SOURCE_STATE, &state);
    switch (state) {
    case AL_INITIAL:
    case AL_STOPPED: entry.play_state = PlayState::stopped; break;
    case AL_PLAYING: entry.play_state = PlayState::playing; break;
    case AL_PAUSED: entry.play_state = PlayState::paused; break;
    default: break;  // no answer: the state stays as it was
    }
}

// The entry's sources, left first; returns how many there are.
ALsizei entry_sources(const SoundEntry& entry, ALuint sources[2])
{
    sources[0] = entry.source_left.load();
    sources[1] = entry.source_right;
    return entry.source_right != 0 ? 2 : 1;
}

void set_source_float(const SoundEntry& entry, ALenum parameter, float value)
{
    ALuint sources[2];
    ALsizei count = entry_sources(entry, sources);
    for (ALsizei i = 0; i < count; ++i)
        alSourcef(sources[i], parameter, value);
}

// The entry of handle for play and stop, raising 5 for a handle that names
// no open decoded sound; nullptr also for handle 0, which raises nothing.
SoundEntry* playable_entry(SoundHandle handle)
{
    if (handle == 0)
        return nullptr;
    SoundEntry* entry = sound.sound_table.get(handle);
    if (!entry || entry->closed || entry->kind.load() != SoundKind::decoded) {
        raise_error(5);
        return nullptr;
    }
    return entry;
}

// sound_stop after its checks. sound_update uses it directly, so that only
// the program thread ever frees entries.
void stop_entry(SoundEntry& entry)
{
    sound_refresh(entry);
    if (entry.source_left.load() != 0 && entry.play_state.load() != PlayState::stopped) {
        ALuint sources[2];
        ALsizei count = entry_sources(entry, sources);
        alSourceStopv(count, sources);
        if (entry.limit_state.load() == LimitState::running)
            entry.limit_state = LimitState::none;
    }
}

void create_buffers(SoundEntry& entry, const SoundData& data)
{
    bool stereo = data.channels == 2;
    alGenBuffers(1, &entry.buffer_left);
    if (entry.buffer_right == 0 && stereo)
        alGenBuffers(1, &entry.buffer_right);
    entry.buffer_rate = buffer_rate;
    entry.buffer_format = AL_FORMAT_MONO16;
    // alBufferData copies, so the blocks stay with the SoundData.
    alBufferData(entry.buffer_left, AL_FORMAT_MONO16, data.left.data(),
                 static_cast<ALsizei>(data.left.size() * 2), buffer_rate);
    if (stereo)
        alBufferData(entry.buffer_right, AL_FORMAT_MONO16, data.right.data(),
                     static_cast<ALsizei>(data.right.size() * 2), buffer_rate);
}

ALuint create_source(ALuint buffer)
{
    ALuint source = 0;
    alGenSources(1, &source);
    alSourcef(source, AL_REFERENCE_DISTANCE, 0.01f);
    alSourcef(source, AL_MAX_DISTANCE, 10.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    return source;
}

}  // namespace

void audio_open()
{
    if (sound.audio_done)
        return;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        exit_process(111);
    // No attributes: the device mixes at its own default rate.
    audio_use_device(device, nullptr);
}

void audio_use_device(ALCdevice* device, const ALCint* attributes)
{
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context)
        exit_process(222);
    alcMakeContextCurrent(context);
    // The listener keeps OpenAL's default orientation: facing -z, up +y.
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    sound.device = device;
    sound.context = context;
    sound.audio_done = true;
}

void audio_close()
{
    // Sounds are neither stopped nor freed: the process ends right after.
    if (sound.device)
        alcCloseDevice(sound.device);
    sound.device = nullptr;
    sound.context = nullptr;
}

void sound_refresh(SoundEntry& entry)
{
    if (entry.kind.load() != SoundKind::decoded || entry.source_left.load() == 0)
        return;
    read_play_state(entry);
    if (entry.play_state.load() == PlayState::stopped && !sound.play_in_progress.load() &&
        !entry.jump_pending) {
        // A finished sound gives its OpenAL objects back; the next play makes
        // them anew from the samples.
        ALuint source = entry.source_left.load();
        alDeleteSources(1, &source);
        alDeleteBuffers(1, &entry.buffer_left);
        entry.source_left = 0;
        entry.buffer_left = 0;
        if (entry.source_right != 0) {
            alDeleteSources(1, &entry.source_right);
            alDeleteBuffers(1, &entry.buffer_right);
            entry.source_right = 0;
            entry.buffer_right = 0;
        }
        entry.volume_changed = 1;
        entry.position_changed = 1;
    }
    if (entry.limit_state.load() == LimitState::running &&
        entry.play_state.load() != PlayState::playing)
        entry.limit_state = LimitState::none;
    ALuint source_left = entry.source_left.load();
    if (source_left == 0)
        return;
    if (entry.position_changed) {
        entry.position_changed = 0;
        alSource3f(source_left, AL_POSITION, entry.position_left[0], entry.position_left[1],
                   entry.position_left[2]);
        if (entry.source_right != 0)
            alSource3f(entry.source_right, AL_POSITION, entry.position_right[0],
                       entry.position_right[1], entry.position_right[2]);
    }
    if (entry.volume_changed) {
        entry.volume_changed = 0;
        set_source_float(entry, AL_GAIN, entry.volume);
    }
    if (entry.jump_pending && entry.play_state.load() != PlayState::stopped)
        entry.jump_pending = 0;
    if (entry.jump_requested) {
        entry.jump_requested = 0;
        set_source_float(entry, AL_SEC_OFFSET, entry.jump_seconds);
        entry.jump_pending = 1;
    }
}

namespace {

// sound_play and sound_play_looping: starts the sound from its beginning,
// repeating it for ever when looping.
void start_sound(SoundHandle handle, bool looping)
{
    if (error_pending())
        return;
    sound_sweep();
    SoundEntry* entry = playable_entry(handle);
    if (!entry)
        return;
    const SoundData* data = sound.sound_data_table.get(entry->data);
    if (!data)
        return;

    if (entry->buffer_left == 0)
        create_buffers(*entry, *data);
    if (entry->source_left.load() == 0) {
        entry->source_left = create_source(entry->buffer_left);
        if (entry->source_right == 0 && entry->buffer_right != 0)
            entry->source_right = create_source(entry->buffer_right);
    }

    // A sound already playing is stopped first, so that it starts again from
    // the beginning; its sources are kept for the new start.
    sound.play_in_progress = true;
    sound_refresh(*entry);
    if (entry->play_state.load() == PlayState::playing) {
        sound_stop(handle);
        sound_refresh(*entry);
    }
    sound.play_in_progress = false;

    ALuint sources[2];
    ALsizei count = entry_sources(*entry, sources);
    for (ALsizei i = 0; i < count; ++i)
        alSourcei(sources[i], AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    // Both channels start in one call, so they stay in step.
    alSourcePlayv(count, sources);
    entry->play_state = PlayState::playing;

    if (entry->limit_state.load() == LimitState::running)
        entry->limit_state = LimitState::none;
    if (entry->limit_state.load() == LimitState::armed) {
        entry->limit_end_ms =
            static_cast<int64_t>(1000.0 * entry->limit_seconds + static_cast<double>(clock_ms()));
        entry->limit_state = LimitState::running;
    }
}

}  // namespace

void sound_play(SoundHandle handle)
{
    start_sound(handle, false);
}

void sound_play_looping(SoundHandle handle)
{
    start_sound(handle, true);
}

void sound_stop(SoundHandle handle)
{
    if (error_pending())
        return;
    sound_sweep();
    SoundEntry* entry = playable_entry(handle);
    if (!entry)
        return;
    stop_entry(*entry);
}

void sound_update()
{
    bool clock_read = false;
    int64_t now = 0;
    int32_t highest = sound.sound_table.highest_index();
    for (int32_t index = 1; index <= highest; ++index) {
        SoundEntry* entry = sound.sound_table.get(index);
        if (!entry || entry->kind.load() != SoundKind::decoded)
            continue;  // raw sample streams do not exist in this system
        if (entry->limit_state.load() == LimitState::running) {
            if (!clock_read) {
                now = clock_ms();
                clock_read = true;
            }
            if (entry->limit_end_ms.load() <= now) {
                entry->limit_state = LimitState::none;
                stop_entry(*entry);
            }
        }
        if (entry->close_state.load() == CloseState::after_playback) {
            read_play_state(*entry);
            if (entry->play_state.load() != PlayState::playing)
                entry->close_state = CloseState::freed;
        }
    }
}
