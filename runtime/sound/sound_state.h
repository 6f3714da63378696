// Process-wide sound state: the table of opened sounds, the table of decoded
// sample blocks they play, the OpenAL device and the play flags.
//
// Threads: the program thread opens, plays, stops and frees sounds; the
// housekeeping thread's sound_update walks sound_table at the same time and
// touches only the atomic fields of an entry. OpenAL mixes on threads of its
// own.
#pragma once

#include <vazizuvo/sound.h>

#include "runtime/sound/slot_table.h"

#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <vector>

// One decoded sound, shared by every entry that plays it. Program thread only.
struct SoundData {
    // Interleaved signed 16-bit samples while decoding; released by the
    // channel split (mono hands the block on as left).
    std::vector<int16_t> samples;
    // A WAV file's samples as stored, for widths other than 16 bits, until
    // the conversion to 16 bits.
    std::vector<uint8_t> stored_samples;
    uint8_t channels = 0;
    std::vector<int16_t> left;   // the only channel (mono) or the left one
    std::vector<int16_t> right;  // empty for mono
    uint8_t unsigned_samples = 0;  // stored_samples are unsigned 8-bit
    int32_t sample_rate = 0;       // per channel; 44,100 once opened
    int32_t bits = 0;              // 16 once opened
    int32_t share_count = 0;       // entries using this data

    // Zero-filled, every block released.
    void clear();
};

enum class SoundKind : uint8_t { none = 0, raw_stream = 1, decoded = 2 };

// Play states as read from a source.
enum class PlayState : uint8_t { stopped, playing, paused };

// A handle's way to its release: open; to be closed once its playback has
// stopped (the housekeeping thread then moves it on); freed by the next
// sound_sweep.
enum class CloseState : uint8_t { open, after_playback, freed };

// A play-time limit: none; armed, started by the next play; running (the
// housekeeping thread ends it at limit_end_ms).
enum class LimitState : uint8_t { none, armed, running };

// One opened sound and its playback state. Plain fields belong to the program
// thread; the atomic ones are also read or written by sound_update on the
// housekeeping thread.
struct SoundEntry {
    uint8_t closed = 0;                   // the script closed the handle
    std::atomic<SoundKind> kind{SoundKind::none};  // set at opening
    int32_t data = 0;                     // index in sound_data_table
    uint32_t buffer_left = 0, buffer_right = 0;  // OpenAL buffers; 0 none
    int32_t buffer_format = 0;
    int32_t buffer_rate = 0;
    std::atomic<uint32_t> source_left{0};  // OpenAL sources; 0 none
    uint32_t source_right = 0;
    float volume = 0;
    uint8_t volume_changed = 0;
    std::atomic<CloseState> close_state{CloseState::open};
    std::atomic<LimitState> limit_state{LimitState::none};
    double limit_seconds = 0;
    std::atomic<int64_t> limit_end_ms{0};  // clock_ms at which a running limit stops
    uint8_t jump_pending = 0;
    uint8_t jump_requested = 0;
    float jump_seconds = 0;
    float position_left[3] = {0, 0, 0};
    float position_right[3] = {0, 0, 0};
    uint8_t position_changed = 0;
    // As last read from source_left.
    std::atomic<PlayState> play_state{PlayState::stopped};

    void clear();
};

struct SoundState {
    SlotTable<SoundEntry> sound_table;
    SlotTable<SoundData> sound_data_table;

    // Made by audio_open on the main thread before the other threads start;
    // closed by audio_close on the housekeeping thread at the very end.
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool audio_done = false;
    // Set only inside sound_play, so that its sound_refresh keeps a stopped
    // sound's sources. Program thread writes; sound_refresh on the
    // housekeeping thread reads.
    std::atomic<bool> play_in_progress{false};

    // Frees every sound and forgets the device (without closing it). No
    // other thread may be using the tables.
    void reset();
};

extern SoundState sound;

// Frees every entry whose close_state is freed: its OpenAL sources and buffers
// and, unless another entry shares it, its SoundData. Program thread.
void sound_sweep();
