// Sound fixtures for the sound tests: WAV files built byte by byte, MP3 and
// Ogg files made at test time by sox, lame and oggenc in a temporary folder,
// and measurements of what a decoded block holds.
#pragma once

#include "runtime/core/text_string.h"

#include <cstdint>
#include <string>
#include <vector>

// The fields of a WAV file to build; every default gives a valid file.
struct WavLayout {
    uint16_t format_tag = 1;
    uint16_t channels = 1;
    uint32_t sample_rate = 44100;
    uint16_t bits = 16;
    uint32_t fmt_length = 16;  // 18 adds the two-byte extension
    // Chunks placed between "fmt " and "data": identifier and body (an odd
    // body gets its pad byte).
    std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks_before_data = {};
    std::vector<uint8_t> data = {};
    // Length written into the "data" header when non-zero, whatever the
    // bytes that follow.
    uint32_t stated_data_length = 0;
};

std::vector<uint8_t> build_wav(const WavLayout& layout);

// Little-endian 16-bit samples as bytes.
std::vector<uint8_t> sample_bytes(const std::vector<int16_t>& samples);

// A folder for this test program's files, made on first use and removed at
// exit.
const std::string& fixture_folder();

// Runs a shell command line; fails the calling test when it does not succeed.
void run_tool(const std::string& command);

// Whether the build machine's encoders (sox, lame, oggenc) can be started from
// here: neither a Windows test program under Wine nor a wasm one under node
// can start Linux programs. Tests that need encoded fixtures skip with the
// reason below when not.
bool host_encoders_reachable();
inline constexpr const char* no_host_encoders =
    "sox, lame and oggenc are Linux programs, which this test program cannot start";

// Sets an environment variable of this process, replacing any value.
void set_environment(const std::string& name, const std::string& value);

// Makes (once) a file in the fixture folder with a sox command whose output
// name is the placeholder OUT, optionally followed by an encoder command
// reading IN and writing OUT: returns the encoded file's path.
std::string make_fixture(const std::string& name, const std::string& sox_arguments,
                         const std::string& encoder = "");

std::vector<uint8_t> read_bytes(const std::string& path);
std::string write_bytes(const std::string& name, const std::vector<uint8_t>& bytes);

// A non-temporary TextString holding text.
TextString text(const std::string& value);

// Amplitude (0 to 32768 for a full-scale sine) of the frequency's component
// in samples[first, first + count) at 44,100 Hz.
double tone_amplitude(const std::vector<int16_t>& samples, double frequency, size_t first = 0,
                      size_t count = 0);

// The frame count a LAME Info tag in the first frame states, or -1.
int64_t info_tag_frames(const std::vector<uint8_t>& mp3);
