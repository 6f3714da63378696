// RIFF WAVE output: a 44-byte header, then little-endian 16-bit pairs.
#include "recorder/wave_writer.h"

#include "recorder/output_file.h"

#include <cerrno>

#include <vector>

namespace {

// Stereo: each frame holds one left and one right 16-bit sample, so a frame is 4 bytes.
constexpr int32_t channel_count = 2;
constexpr int32_t bytes_per_frame = static_cast<int32_t>(wave_frame_bytes);

// Stores the low 16 bits of value, least significant byte first as RIFF requires; any higher bits
// are dropped.
void put_u16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// The low half goes first and the high half second, so 0x12345678 is stored as the bytes 78 56 34
// 12.
void put_u32(uint8_t* at, uint32_t value)
{
    put_u16(at, value & 0xFFFF);
    put_u16(at + 2, value >> 16);
}

// Fills all 44 bytes. The four dots in the tag string only hold places, because the RIFF size is
// written over them at offset 4.
void make_header(uint8_t header[44], int32_t rate, uint32_t data_bytes)
{
    const char* tags = "RIFF....WAVEfmt ";
    for (int i = 0; i < 16; ++i)
        header[i] = static_cast<uint8_t>(tags[i]);
    // The RIFF size counts everything after its own 8 bytes: the other 36 header bytes plus the
    // data.
    put_u32(header + 4, data_bytes + 36);
    put_u32(header + 16, 16);  // size of the format chunk
    put_u16(header + 20, 1);   // integer PCM
    put_u16(header + 22, channel_count);
    put_u32(header + 24, static_cast<uint32_t>(rate));
    // Byte rate: at 44100 Hz this is 44100 * 4 = 176400.
    put_u32(header + 28, static_cast<uint32_t>(rate) * bytes_per_frame);
    put_u16(header + 32, bytes_per_frame);
    put_u16(header + 34, 16);
    header[36] = 'd';
    header[37] = 'a';
    header[38] = 't';
    header[39] = 'a';
    put_u32(header + 40, data_bytes);
}

// Marks the writer failed, keeping the reason of the first failure.
void fail(WaveWriter& wave, int error)
{
    if (!wave.failed)
        wave.error = error;
    wave.failed = true;
}

}  // namespace

bool wave_open(WaveWriter& wave, const std::string& path, int32_t rate)
{
    // Clears anything left from an earlier file, so failed and error start fresh.
    wave = WaveWriter{};
    wave.rate = rate;
    wave.file = create_output_file(path);
    if (!wave.file) {
        fail(wave, errno);
        return false;
    }
    uint8_t header[44];
    // Both sizes are 0 here; wave_finish writes the header again with the real count.
    make_header(header, rate, 0);
    if (std::fwrite(header, 1, sizeof header, wave.file) != sizeof header)
        fail(wave, errno);
    return !wave.failed;
}

void wave_append(WaveWriter& wave, const int16_t* samples, int64_t frames)
{
    if (!wave.file || wave.failed || frames <= 0)
        return;
    // Checked before anything is written, so frames never exceeds wave_most_frames and the size
    // wave_finish computes fits its 32-bit field.
    if (wave.frames + frames > wave_most_frames) {
        fail(wave, EFBIG);
        return;
    }
    // The bytes are built one at a time, so the file is little-endian whatever the host's byte
    // order.
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * bytes_per_frame);
    for (size_t i = 0; i < static_cast<size_t>(frames) * channel_count; ++i)
        put_u16(bytes.data() + i * 2, static_cast<uint16_t>(samples[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), wave.file) != bytes.size())
        fail(wave, errno);
    wave.frames += frames;
}

bool wave_finish(WaveWriter& wave)
{
    // Returns false when wave_open could not create the file or the writer is already finished.
    if (!wave.file)
        return false;
    uint8_t header[44];
    make_header(header, wave.rate, static_cast<uint32_t>(wave.frames * bytes_per_frame));
    // Seeks back and writes over the placeholder header from wave_open.
    if (std::fseek(wave.file, 0, SEEK_SET) != 0 ||
        std::fwrite(header, 1, sizeof header, wave.file) != sizeof header)
        fail(wave, errno);
    // The file is closed even when the header rewrite failed.
    if (std::fclose(wave.file) != 0)
        fail(wave, errno);
    wave.file = nullptr;
    return !wave.failed;
}
