// RIFF WAVE output, little-endian fields written byte by byte so the host's order does not matter.
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace media {

namespace {

void put_u16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half then high half gives little-endian order: 44100 (0xAC44) becomes 44 AC 00 00.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// Copies exactly four characters; no terminating zero is written.
void put_tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Clamping before scaling makes an overloaded mix clip instead of wrapping; 0.5 becomes
// lround(16383.5) = 16384.
int16_t to_sample(float v) {
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

bool write_wav(const StereoMix& mix, const std::string& path) {
    const uint32_t channels = 2;
    const uint32_t bytes_per_frame = channels * 2;
    const uint32_t data_bytes = static_cast<uint32_t>(mix.frames()) * bytes_per_frame;
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    // Counts everything after this field: 4 for "WAVE", 24 for the fmt chunk, 8 for the data
    // header, then the samples.
    put_u32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1);  // integer PCM
    put_u16(out, channels);
    put_u32(out, sample_rate);
    put_u32(out, sample_rate * bytes_per_frame);
    put_u16(out, bytes_per_frame);
    put_u16(out, 16);
    put_tag(out, "data");
    put_u32(out, data_bytes);
    for (size_t i = 0; i < mix.frames(); ++i) {
        // The cast keeps the two's-complement bits; each frame is left then right.
        put_u16(out, static_cast<uint16_t>(to_sample(mix.left[i])));
        put_u16(out, static_cast<uint16_t>(to_sample(mix.right[i])));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // Close is still attempted after a failed write, and a failed close also fails the call.
    bool ok = file != nullptr && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (file != nullptr) ok = std::fclose(file) == 0 && ok;
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace media
