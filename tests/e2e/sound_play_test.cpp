// Playback end to end: the sound program plays WAV files while OpenAL Soft's
// wave writer records what the device mixes, and the recording is measured.
// Also the handle checks of sound_play and the exit without an audio device.
#include "tests/support/process.h"
#include "tests/support/wave_file.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double rate = 44100;
constexpr double tone_level = 0.5;  // of full scale, in every input file

struct Recording {
    int channels = 0;
    int sample_rate = 0;
    std::vector<std::vector<double>> samples;  // per channel, -1 .. 1
};

class SoundPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/sound-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // A WAV file of signed 16-bit tones, one frequency per channel.
    std::string write_tone_wav(const std::string& name, const std::vector<double>& frequencies,
                               double seconds)
    {
        uint32_t frames = static_cast<uint32_t>(seconds * rate);
        uint16_t channels = static_cast<uint16_t>(frequencies.size());
        std::vector<uint8_t> data;
        for (uint32_t i = 0; i < frames; ++i) {
            for (double frequency : frequencies) {
                int16_t value = static_cast<int16_t>(
                    std::lround(tone_level * 32767 * std::sin(2 * M_PI * frequency * i / rate)));
                data.push_back(static_cast<uint8_t>(value));
                data.push_back(static_cast<uint8_t>(uint16_t(value) >> 8));
            }
        }
        auto u16 = [](std::string& out, uint32_t v) {
            out += char(v & 0xFF);
            out += char((v >> 8) & 0xFF);
        };
        auto u32 = [&](std::string& out, uint32_t v) {
            u16(out, v & 0xFFFF);
            u16(out, v >> 16);
        };
        std::string file = "RIFF";
        u32(file, uint32_t(36 + data.size()));
        file += "WAVEfmt ";
        u32(file, 16);
        u16(file, 1);
        u16(file, channels);
        u32(file, uint32_t(rate));
        u32(file, uint32_t(rate) * channels * 2);
        u16(file, channels * 2);
        u16(file, 16);
        file += "data";
        u32(file, uint32_t(data.size()));
        file.append(data.begin(), data.end());
        std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << file;
        return path;
    }

    // Runs the sound program with OpenAL Soft writing its mix to a WAV file
    // of the given channel layout; returns the recording.
    Recording run_recorded(const std::vector<std::string>& args, const std::string& layout,
                           std::string* output = nullptr)
    {
        std::string recording = folder_ + "/recording.wav";
        std::string config = folder_ + "/alsoft.conf";
        std::ofstream(config) << "[general]\ndrivers=wave\nchannels=" << layout
                              << "\nfrequency=44100\n[wave]\nfile=" << recording << "\n";
        ChildProcess program = ChildProcess::start(
            built_program("e2e_sound_play"), args,
            {{"ALSOFT_CONF", config}, {"ALSOFT_DRIVERS", "wave"}});
        int code = -1;
        EXPECT_TRUE(program.wait_for_exit(20000, &code));
        EXPECT_EQ(code, 0) << program.stderr_text();
        if (output)
            *output = program.stderr_text();
        return read_recording(recording);
    }

    // The mix as one list of samples per channel.
    static Recording read_recording(const std::string& path)
    {
        WaveSound wave = read_wave_file(path);
        EXPECT_TRUE(wave.ok) << wave.error;
        Recording out;
        out.channels = wave.channels;
        out.sample_rate = wave.rate;
        out.samples.assign(size_t(wave.channels), {});
        for (size_t i = 0; i < wave.samples.size(); ++i)
            out.samples[i % size_t(wave.channels)].push_back(wave.samples[i]);
        return out;
    }

    std::string folder_;
};

// First and one past the last sample louder than a tenth of the tone.
std::pair<size_t, size_t> sounding_span(const std::vector<double>& samples)
{
    size_t first = samples.size(), last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > tone_level / 10) {
            first = std::min(first, i);
            last = i + 1;
        }
    }
    return {first, last};
}

// Amplitude of the frequency in samples[first, first + count).
double amplitude(const std::vector<double>& samples, double frequency, size_t first, size_t count)
{
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i) {
        re += samples[first + i] * std::cos(2 * M_PI * frequency * double(i) / rate);
        im -= samples[first + i] * std::sin(2 * M_PI * frequency * double(i) / rate);
    }
    return 2 * std::sqrt(re * re + im * im) / double(count);
}

TEST_F(SoundPlayback, MonoToneIsRecordedAtFullGain)
{
    std::string tone = write_tone_wav("tone.wav", {440}, 1.0);
    std::string output;
    Recording recording = run_recorded({"play", tone, "1400"}, "mono", &output);
    EXPECT_NE(output.find("handle 1\n"), std::string::npos) << output;
    ASSERT_EQ(recording.channels, 1);
    ASSERT_EQ(recording.sample_rate, 44100);
    auto [first, last] = sounding_span(recording.samples[0]);
    ASSERT_LT(first, last) << "nothing was heard";
    EXPECT_NEAR(double(last - first) / rate, 1.0, 0.01);
    size_t window = 22050;
    size_t middle = first + 11025;
    EXPECT_NEAR(amplitude(recording.samples[0], 440, middle, window), tone_level, tone_level * 0.02);
    EXPECT_LT(amplitude(recording.samples[0], 660, middle, window), 0.005);
}

TEST_F(SoundPlayback, StereoChannelsStayOnTheirSides)
{
    std::string tones = write_tone_wav("tones.wav", {440, 660}, 1.0);
    Recording recording = run_recorded({"play", tones, "1400"}, "stereo");
    ASSERT_EQ(recording.channels, 2);
    const std::vector<double>& left = recording.samples[0];
    const std::vector<double>& right = recording.samples[1];
    auto [first, last] = sounding_span(left);
    ASSERT_LT(first, last) << "nothing was heard";
    EXPECT_NEAR(double(last - first) / rate, 1.0, 0.01);
    size_t window = 22050;
    size_t middle = first + 11025;
    double left_440 = amplitude(left, 440, middle, window);
    double left_660 = amplitude(left, 660, middle, window);
    double right_440 = amplitude(right, 440, middle, window);
    double right_660 = amplitude(right, 660, middle, window);
    std::printf("left: 440 Hz %.4f, 660 Hz %.4f; right: 440 Hz %.4f, 660 Hz %.4f\n", left_440,
                left_660, right_440, right_660);
    EXPECT_NEAR(left_440, tone_level, tone_level * 0.02);
    EXPECT_NEAR(right_660, tone_level, tone_level * 0.02);
    EXPECT_LT(left_660, tone_level * 0.05);
    EXPECT_LT(right_440, tone_level * 0.05);
}

TEST_F(SoundPlayback, PlayingAPlayingSoundRestartsIt)
{
    // One second of tone, played again after half a second: the tone
    // sounds for one and a half seconds without a break.
    std::string tone = write_tone_wav("tone.wav", {440}, 1.0);
    Recording recording = run_recorded({"restart", tone, "500", "1400"}, "mono");
    ASSERT_EQ(recording.channels, 1);
    const std::vector<double>& samples = recording.samples[0];
    auto [first, last] = sounding_span(samples);
    ASSERT_LT(first, last) << "nothing was heard";
    double seconds = double(last - first) / rate;
    // The restart comes after the program's own half-second wait, which a
    // busy machine stretches; that it came before the first play ended is
    // what the gap check below shows.
    EXPECT_GT(seconds, 1.4);
    EXPECT_LT(seconds, 2.0);
    // A break would show as a window without the tone's peaks. The tone's
    // own strength is not measured here: a restart starts the sine again at
    // another phase, and a window holding both phases partly cancels.
    for (size_t at = first; at + 2205 <= last; at += 2205) {
        double peak = 0;
        for (size_t i = at; i < at + 2205; ++i)
            peak = std::max(peak, std::abs(samples[i]));
        EXPECT_GT(peak, tone_level * 0.5) << "gap at " << at / rate;
    }
}

TEST_F(SoundPlayback, HandleZeroDoesNothingAndAnUnknownHandleRaises5)
{
    std::string output;
    Recording recording = run_recorded({"handles"}, "mono", &output);
    EXPECT_NE(output.find("error after handle 0: 0\n"), std::string::npos) << output;
    EXPECT_NE(output.find("error after handle 7: 5\n"), std::string::npos) << output;
    ASSERT_EQ(recording.channels, 1);
    auto [first, last] = sounding_span(recording.samples[0]);
    EXPECT_GE(first, last) << "something was played";
}

TEST(SoundDevice, NoAudioDeviceEndsWith111BeforeAnyWindow)
{
    std::string display = private_display();
    XClient x(display);
    ASSERT_NE(x.display, nullptr);
    // A driver list naming no real driver leaves OpenAL Soft without a device.
    ChildProcess program = ChildProcess::start(built_program("e2e_sound_play"), {"start"},
                                               {{"DISPLAY", display},
                                                {"ALSOFT_DRIVERS", "no-such-driver"}});
    int code = -1;
    ASSERT_TRUE(program.wait_for_exit(10000, &code)) << program.stderr_text();
    EXPECT_EQ(code, 111) << program.stderr_text();
    EXPECT_EQ(program.stderr_text().find("script ran"), std::string::npos);
    EXPECT_EQ(x.find_window("Untitled"), 0u);
}

}  // namespace
