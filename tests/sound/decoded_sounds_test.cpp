// The demo's music and a resampled WAV decode to the same samples on every
// platform the runtime builds for: fixed hashes of what sound_open keeps
// after its conversion to 16-bit 44,100 Hz blocks, the same constants in the
// Linux, the Windows and the browser test runs.
//
// Where mpg123 and speexdsp run as portable C (the browser build), their
// float rounding puts a few samples one step away from the x86-64 vector
// code's: those samples are listed in a fixture, and the blocks must give
// the same hashes once the listed steps are taken, each of them one step,
// in fewer than one sample in a thousand, with no sample more or less.
#include "runtime/sound/sound_open.h"
#include "runtime/sound/sound_state.h"
#include "tests/sound/sound_fixtures.h"
#include "tests/support/media_hash.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using DecodedSoundsTest = RuntimeTest;

// 0.5 s of stereo at 48,000 Hz from integer arithmetic only (no libm, whose
// last bits may differ between C libraries): a sawtooth on the left, a
// square with noise from a linear congruential generator on the right.
std::vector<uint8_t> stereo_48000_wav()
{
    std::vector<int16_t> samples;
    uint32_t noise = 12345;
    for (int32_t i = 0; i < 24000; ++i) {
        noise = noise * 1103515245u + 12345u;
        samples.push_back(static_cast<int16_t>((i * 300) % 40000 - 20000));
        samples.push_back(static_cast<int16_t>((i / 55) % 2 ? 12000 : -12000) +
                          static_cast<int16_t>(static_cast<int32_t>(noise >> 20) - 2048));
    }
    return build_wav({.channels = 2, .sample_rate = 48000, .data = sample_bytes(samples)});
}

// Desktop sample minus portable one (+1 or -1), by sample index, for each
// "case channel" section of fixtures/sound/portable_decoder_differences.txt.
using Steps = std::map<size_t, int>;

std::map<std::string, Steps> portable_decoder_steps()
{
    std::ifstream file(std::string(TEST_SOURCE_DIR) +
                       "/fixtures/sound/portable_decoder_differences.txt");
    EXPECT_TRUE(file.is_open());
    std::map<std::string, Steps> sections;
    std::string line;
    while (file >> std::ws && std::getline(file, line)) {
        if (line[0] == '#')
            continue;
        std::istringstream header(line);
        std::string name, channel;
        size_t count = 0;
        header >> name >> channel >> count;
        Steps& steps = sections[name + " " + channel];
        size_t index = 0;
        for (size_t i = 0; i < count; ++i) {
            size_t distance = 0;
            char sign = 0;
            file >> distance >> sign;
            index += distance;
            steps[index] = sign == '+' ? 1 : sign == '-' ? -1 : 0;
        }
        EXPECT_EQ(steps.size(), count) << line;
    }
    return sections;
}

// The block with the listed steps taken; every step must be one and lie in
// the block, and fewer than one sample in a thousand may need one.
std::vector<int16_t> with_steps(std::vector<int16_t> samples, const Steps& steps)
{
    EXPECT_LT(steps.size() * 1000, samples.size());
    for (const auto& [index, step] : steps) {
        EXPECT_EQ(std::abs(step), 1) << "sample " << index;
        if (index >= samples.size()) {
            ADD_FAILURE() << "sample " << index << " is past the block's " << samples.size();
            break;
        }
        samples[index] = static_cast<int16_t>(samples[index] + step);
    }
    return samples;
}

TEST_F(DecodedSoundsTest, SamplesHashToFixedValues)
{
    const std::string music = std::string(TEST_SOURCE_DIR) + "/../assets/vornak2.mp3";
    const std::vector<uint8_t> wav = stereo_48000_wav();
    struct Case {
        const char* name;
        const char* steps;  // its sections in the fixture
        SoundHandle handle;
        size_t samples;
        uint64_t left, right;
    } cases[] = {
        {"vornak2.mp3", "mp3", sound_open(text(music), text(""), 0), 4323456,
         0x1c2b78bc43d070aau, 0x02fe8c049ff39bc4u},
        {"48,000 Hz WAV", "wav", sound_open_bytes(wav.data(), static_cast<int32_t>(wav.size())),
         22050, 0xebfecb1ad8793358u, 0xe8ce8ca1508ff110u},
    };
    const std::map<std::string, Steps> steps =
        TEST_PORTABLE_SOUND_DECODERS ? portable_decoder_steps() : std::map<std::string, Steps>{};
    auto block = [&](const Case& c, const std::vector<int16_t>& samples, const char* channel) {
        auto found = steps.find(std::string(c.steps) + " " + channel);
        return found == steps.end() ? samples : with_steps(samples, found->second);
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.handle, 0) << c.name;
        const SoundData& data = *sound.sound_data_table.get(sound.sound_table.get(c.handle)->data);
        EXPECT_EQ(data.sample_rate, 44100) << c.name;
        EXPECT_EQ(data.left.size(), c.samples) << c.name;
        EXPECT_EQ(data.right.size(), c.samples) << c.name;
        const uint64_t left = fnv1a64(block(c, data.left, "left"));
        const uint64_t right = fnv1a64(block(c, data.right, "right"));
        EXPECT_EQ(left, c.left) << c.name << std::hex << ": left 0x" << left;
        EXPECT_EQ(right, c.right) << c.name << std::hex << ": right 0x" << right;
    }
}

}  // namespace
