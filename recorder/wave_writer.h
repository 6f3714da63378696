// Writing the recording's sound as a RIFF WAVE file of signed 16-bit stereo
// samples, appended as they are mixed; the header's sizes are filled in when
// the file is finished. Single-threaded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Bytes of one sample frame: left and right, 16 bits each.
constexpr int64_t wave_frame_bytes = 4;
// The most sample frames one file holds: its RIFF size, the data's bytes
// plus 36 for the rest of the 44-byte header, is a 32-bit field.
constexpr int64_t wave_most_frames = (0xFFFFFFFFll - 36) / wave_frame_bytes;

struct WaveWriter {
    std::FILE* file = nullptr;
    int32_t rate = 0;
    int64_t frames = 0;  // sample frames written
    bool failed = false;
    int error = 0;  // errno of the first failed write
};

// Creates path anew with a header for rate; false when it cannot be written.
bool wave_open(WaveWriter& wave, const std::string& path, int32_t rate);

// Appends frames sample frames, left and right interleaved.
void wave_append(WaveWriter& wave, const int16_t* samples, int64_t frames);

// Fills in the sizes and closes the file; false when any write failed.
// error then says why.
bool wave_finish(WaveWriter& wave);
