// Fixture making and measuring for the sound tests.
#include "tests/sound/sound_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>

namespace {

// Appends the value's low byte, then its high byte (little-endian). Only the low 16 bits are
// written, because each cast to uint8_t drops the higher bits. For example, 0x1234 gives 34 12.
void put_u16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Writes four little-endian bytes as two 16-bit halves, low half first. For example, 44,100
// (0xAC44) gives 44 AC 00 00.
void put_u32(std::vector<uint8_t>& out, uint32_t value)
{
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

// Appends the characters with no terminating zero, so a four-character chunk identifier takes
// exactly four bytes.
void put_text(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// A function-local static, so fixture_folder and the exit handler share one path. It stays empty
// until a folder has been made.
std::string& folder_path()
{
    static std::string path;
    return path;
}

// Errors land in the ignored error_code, so removal at exit never throws, even if the folder is
// already gone.
void remove_fixture_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder_path(), ignored);
}

}  // namespace

// Builds the body after "RIFF" first, because the RIFF header states the body's size. The "fmt "
// fields come in WAV order: tag, channels, rate, byte rate, block align and bits.
std::vector<uint8_t> build_wav(const WavLayout& layout)
{
    std::vector<uint8_t> body;
    put_text(body, "WAVE");
    put_text(body, "fmt ");
    put_u32(body, layout.fmt_length);
    put_u16(body, layout.format_tag);
    put_u16(body, layout.channels);
    put_u32(body, layout.sample_rate);
    // Block align is the bytes per sample, rounded up, times the channel count. For 24-bit stereo
    // that is (24 + 7) / 8 = 3, times 2 = 6, so the byte rate at 44,100 Hz is 264,600.
    uint32_t block = layout.channels * ((layout.bits + 7u) / 8u);
    put_u32(body, layout.sample_rate * block);
    put_u16(body, block);
    put_u16(body, layout.bits);
    // Zero-fills the fmt chunk from its 16 written bytes up to the stated fmt_length. An 18-byte
    // chunk gets two zero bytes, an extension size of 0.
    for (uint32_t i = 16; i < layout.fmt_length; ++i)
        body.push_back(0);
    for (const auto& [id, chunk] : layout.chunks_before_data) {
        put_text(body, id);
        put_u32(body, static_cast<uint32_t>(chunk.size()));
        body.insert(body.end(), chunk.begin(), chunk.end());
        // RIFF chunks are word-aligned, so an odd body gets a pad byte. The pad byte is not
        // counted in the chunk's stated size.
        if (chunk.size() % 2)
            body.push_back(0);
    }
    put_text(body, "data");
    // A stated_data_length of zero means the real byte count. Any other value is written as given,
    // even if it differs from the bytes that follow.
    put_u32(body, layout.stated_data_length ? layout.stated_data_length
                                          : static_cast<uint32_t>(layout.data.size()));
    body.insert(body.end(), layout.data.begin(), layout.data.end());

    std::vector<uint8_t> file;
    put_text(file, "RIFF");
    // The RIFF size counts everything after its own field. With the default 16-byte fmt chunk, no
    // extra chunks and n data bytes, that is 4 + 24 + 8 + n = 36 + n, giving a 44 + n byte file.
    put_u32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The cast to uint16_t keeps the two's-complement bit pattern, so -2 becomes 0xFFFE and is written
// as FE FF.
std::vector<uint8_t> sample_bytes(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    for (int16_t sample : samples)
        put_u16(out, static_cast<uint16_t>(sample));
    return out;
}

const std::string& fixture_folder()
{
    std::string& path = folder_path();
    if (path.empty()) {
        // A new folder under a random name, so concurrent test programs
        // never share one.
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device entropy;
        // create_directory returns false when the name already exists, so a colliding random name
        // simply moves on to the next of at most 100 tries.
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            const std::filesystem::path candidate = base / ("sound-test-" + std::to_string(entropy()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error))
                path = candidate.generic_string();
        }
        // On failure the path stays empty, so a later call tries again. The exit handler is
        // registered only on the call that made the folder.
        if (path.empty())
            ADD_FAILURE() << "cannot make a temporary folder";
        else
            std::atexit(remove_fixture_folder);
    }
    return path;
}

// Shell stderr is discarded. A non-zero status fails the current test, but ASSERT_EQ returns only
// from run_tool, so callers still check their results, for example that the bytes read are not
// empty.
void run_tool(const std::string& command)
{
    int status = std::system((command + " 2>/dev/null").c_str());
    ASSERT_EQ(status, 0) << command;
}

// Decided when the test program is compiled; nothing is probed at run time.
bool host_encoders_reachable()
{
    return TEST_HOST_PROGRAMS != 0;
}

// POSIX setenv is given overwrite = 1, so an existing value is replaced, as _putenv_s does.
void set_environment(const std::string& name, const std::string& value)
{
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str());
#else
    setenv(name.c_str(), value.c_str(), 1);
#endif
}

// An existing output file is returned untouched, so each fixture is made once per folder and
// shared by every test naming it. Without an encoder, sox writes the final file directly;
// otherwise it writes name.source.wav for the encoder to read.
std::string make_fixture(const std::string& name, const std::string& sox_arguments,
                         const std::string& encoder)
{
    std::string out = fixture_folder() + "/" + name;
    if (std::filesystem::exists(out))
        return out;
    std::string raw = encoder.empty() ? out : out + ".source.wav";
    std::string sox = "sox -D " + sox_arguments;
    // Only the first OUT is replaced. sox's -D turns off dithering, so the samples sox writes are
    // the same on every run.
    sox.replace(sox.find("OUT"), 3, raw);
    run_tool(sox);
    if (!encoder.empty()) {
        std::string command = encoder;
        // IN is replaced before OUT, and each placeholder is replaced only at its first
        // occurrence.
        command.replace(command.find("IN"), 2, raw);
        command.replace(command.find("OUT"), 3, out);
        run_tool(command);
    }
    return out;
}

// A file that cannot be opened yields an empty vector, which callers test with
// ASSERT_FALSE(…empty()).
std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites any file of that name. The path is returned whether or not the write succeeded.
std::string write_bytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string path = fixture_folder() + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The value is copied into owned, and length is taken from its size.
TextString text(const std::string& value)
{
    TextString string;
    string.owned = value;
    string.length = static_cast<int32_t>(value.size());
    return string;
}

// A single-bin DFT at the given frequency. A count of 0, or a range running past the end, means
// everything from first to the end: with 100 samples and first = 20, count becomes 80.
double tone_amplitude(const std::vector<int16_t>& samples, double frequency, size_t first,
                      size_t count)
{
    if (count == 0 || first + count > samples.size())
        count = samples.size() > first ? samples.size() - first : 0;
    if (count == 0)
        return 0;
    // The phase step assumes 44,100 Hz whatever the sound's stated rate, because sounds are
    // compared after resampling.
    double step = 2.0 * std::numbers::pi * frequency / 44100.0;
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i) {
        re += samples[first + i] * std::cos(step * double(i));
        im -= samples[first + i] * std::sin(step * double(i));
    }
    // For a sine of amplitude A over whole cycles, the summed magnitude is about A times count /
    // 2, so multiplying by 2 / count recovers A: about 16,000 for a 16,000 peak tone.
    return 2.0 * std::sqrt(re * re + im * im) / double(count);
}

// Looks at the first 200 offsets for an "Info" or "Xing" identifier. The four flag bytes follow
// the identifier, and bit 0 of the last one, at i + 7, says a frame count is present. The count
// itself is the big-endian word at i + 8 to i + 11.
int64_t info_tag_frames(const std::vector<uint8_t>& mp3)
{
    // The i + 12 bound keeps the identifier, the flags and the count inside the buffer.
    for (size_t i = 0; i + 12 <= mp3.size() && i < 200; ++i) {
        if (std::memcmp(&mp3[i], "Info", 4) == 0 || std::memcmp(&mp3[i], "Xing", 4) == 0) {
            if (!(mp3[i + 7] & 1))
                return -1;
            return int64_t(mp3[i + 8]) << 24 | int64_t(mp3[i + 9]) << 16 | int64_t(mp3[i + 10]) << 8 |
                   mp3[i + 11];
        }
    }
    return -1;
}
