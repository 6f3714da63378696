// Reading the RIFF WAVE files that OpenAL Soft's wave writer leaves behind,
// so end-to-end tests can tell when sound started. Single-threaded.
#pragma once

#include <string>
#include <vector>

struct WaveSound {
    bool ok = false;
    std::string error;  // why the file could not be read, when !ok
    int channels = 0;
    int rate = 0;
    // The sizes in the header match the file: the writer finished it, which
    // it does when the device is closed.
    bool header_complete = false;
    std::vector<float> samples;  // interleaved, scaled to -1..1

    long frames() const { return channels > 0 ? static_cast<long>(samples.size()) / channels : 0; }
    double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0; }
};

// Reads integer PCM (8, 16, 24 or 32 bits) and 32-bit float files, plain or
// in the extensible format. A file whose header promises more data than it
// holds gives what it holds.
WaveSound read_wave_file(const std::string& path);

// The first frame where some channel's magnitude exceeds threshold, or -1.
long first_sound_frame(const WaveSound& sound, float threshold);
