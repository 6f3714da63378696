/*
 * Decodes RIFF WAVE files into interleaved floats in -1..1. read_wave_file reads the whole file,
 * checks the RIFF and WAVE tags, then walks the chunks from byte 12: a fmt chunk sets format,
 * channels, rate and bits (the extensible form taking its sub-format), and the first data chunk
 * after it is decoded sample by sample through sample_at and returned. Any check that fails
 * returns a WaveSound with ok false and the reason in error. first_sound_frame then scans the
 * samples for the first frame louder than a threshold.
 */
#include "tests/support/wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

uint32_t read_u32(const unsigned char* bytes)
{
    // Little-endian; the top byte is widened before the shift by 24, which would overflow an int
    // for bytes of 128 and up.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint16_t read_u16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

WaveSound failure(const std::string& why)
{
    WaveSound sound;
    sound.error = why;
    return sound;
}

constexpr uint16_t format_pcm = 1;
constexpr uint16_t format_float = 3;
constexpr uint16_t format_extensible = 0xFFFE;

// 8-bit samples are unsigned around 128: byte 0 gives -1 and 255 gives 0.9921875; 16-bit -32768
// gives -1.
float sample_at(const unsigned char* at, uint16_t format, int bits)
{
    if (format == format_float) {
        float value;
        std::memcpy(&value, at, 4);
        return value;
    }
    switch (bits) {
    case 8: return (static_cast<int>(at[0]) - 128) / 128.0f;
    case 16: return static_cast<int16_t>(read_u16(at)) / 32768.0f;
    case 24: {
        // The three bytes fill the top of a 32-bit word and the shift right by 8 sign-extends:
        // bytes 00 00 80 give -8388608, so -1.
        int32_t value = static_cast<int32_t>((at[0] << 8) | (at[1] << 16) |
                                             (static_cast<uint32_t>(at[2]) << 24)) >> 8;
        return value / 8388608.0f;
    }
    // Only 32-bit PCM reaches here; dividing in double keeps precision a float's 24-bit mantissa
    // would lose.
    default: return static_cast<float>(static_cast<int32_t>(read_u32(at)) / 2147483648.0);
    }
}

}  // namespace

WaveSound read_wave_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return failure("cannot open " + path);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return failure("not a RIFF WAVE file");

    uint16_t format = 0;
    int channels = 0, rate = 0, bits = 0;
    bool have_format = false;
    size_t pos = 12;
    // Every chunk starts with an 8-byte header: four-letter id, then little-endian size.
    while (pos + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + pos;
        uint64_t size = read_u32(chunk + 4);
        size_t body = pos + 8;
        // What the file holds past the chunk header, so reads stay within a truncated file.
        size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16)
                return failure("short format chunk");
            format = read_u16(chunk + 8);
            channels = read_u16(chunk + 10);
            rate = static_cast<int>(read_u32(chunk + 12));
            bits = read_u16(chunk + 22);
            // The extensible format keeps the real one in its sub-format's
            // first two bytes.
            if (format == format_extensible) {
                if (size < 40 || available < 40)
                    return failure("short extensible format chunk");
                // Body offset 24 is where the sub-format begins.
                format = read_u16(chunk + 8 + 24);
            }
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format)
                return failure("data before format");
            bool known = (format == format_pcm && (bits == 8 || bits == 16 || bits == 24 ||
                                                    bits == 32)) ||
                         (format == format_float && bits == 32);
            if (!known || channels < 1 || rate < 1)
                return failure("unsupported sample format");
            size_t sample_bytes = static_cast<size_t>(bits / 8);
            size_t frame_bytes = sample_bytes * static_cast<size_t>(channels);
            // The writer finishes the size only when the device closes; an
            // unfinished header may claim nothing or too much.
            size_t data_bytes = size == 0 ? available : std::min<size_t>(size, available);
            // A trailing partial frame is dropped: 1001 bytes of 16-bit stereo give 250 frames.
            size_t frames = data_bytes / frame_bytes;
            WaveSound sound;
            sound.ok = true;
            sound.channels = channels;
            sound.rate = rate;
            // False when the RIFF size or data size disagrees with the file, including when other
            // chunks follow data.
            sound.header_complete = read_u32(bytes.data() + 4) == bytes.size() - 8 &&
                                    size == available;
            sound.samples.resize(frames * static_cast<size_t>(channels));
            for (size_t i = 0; i < sound.samples.size(); ++i)
                sound.samples[i] = sample_at(bytes.data() + body + i * sample_bytes, format, bits);
            return sound;
        }
        // Chunks are padded to an even length: a 7-byte body puts the next chunk 8 bytes on.
        pos = body + size + (size & 1);
    }
    // Also reached when fewer than 8 bytes remain for another chunk header.
    return failure("no data chunk");
}

long first_sound_frame(const WaveSound& sound, float threshold)
{
    for (size_t i = 0; i < sound.samples.size(); ++i)
        if (std::fabs(sound.samples[i]) > threshold)
            return static_cast<long>(i / static_cast<size_t>(sound.channels));
    return -1;
}
