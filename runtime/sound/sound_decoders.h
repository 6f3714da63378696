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

// The most bytes a block of samples decoded from a file of file_length bytes
// may take. Sample blocks count their length in a signed 32-bit value, and no
// header value may turn a small file into a huge allocation: a block may hold
// 32 MiB or 4,096 times the file, whichever is more. Real files stay far
// below that (an Ogg file of pure silence expands about 1,600 times).
int64_t decoded_size_limit(int64_t file_length);
