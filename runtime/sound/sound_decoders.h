// The three format adapters of sound_open. Each takes a file's bytes and
// gives the index of a new SoundData in sound_data_table holding the decoded
// samples at the file's own rate and width, or 0.
//
// Threads: program thread (the tables are written).
#pragma once

#include <cstdint>

int32_t decode_mp3_sound(const uint8_t* bytes, int32_t length);
int32_t parse_wav_sound(const uint8_t* bytes, int32_t length);
int32_t decode_ogg_sound(const uint8_t* bytes, int32_t length);

// The longest sound kept: 2^26 sample frames per channel, about 25 minutes
// at 44,100 Hz. A small file can code hours of silence (or say it holds them),
// and the blocks of a sound grow with its length, so the length itself has a
// ceiling: a sound must stay within it both as decoded and once brought to
// 44,100 Hz.
constexpr int64_t longest_sound_frames = int64_t{1} << 26;

// True when frames sample frames per channel at rate (per second) stay within
// longest_sound_frames, as they are and at 44,100 Hz.
bool sound_length_allowed(int64_t frames, int64_t rate);

// The most bytes a block of samples decoded from a file of file_length bytes
// may take. Sample blocks count their length in a signed 32-bit value, and no
// header value may turn a small file into a huge allocation: a block may hold
// 32 MiB or 4,096 times the file, whichever is more. Real files stay far
// below that (an Ogg file of pure silence expands about 1,600 times).
int64_t decoded_size_limit(int64_t file_length);
