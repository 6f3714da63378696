// The demo's music and a resampled WAV decode to the same samples on every
// platform the runtime builds for: fixed hashes of what sound_open keeps
// after its conversion to 16-bit 44,100 Hz blocks, the same constants in the
// Linux and the Windows test runs.
#include "runtime/sound/sound_open.h"
#include "runtime/sound/sound_state.h"
#include "tests/sound/sound_fixtures.h"
#include "tests/support/media_hash.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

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

TEST_F(DecodedSoundsTest, SamplesHashToFixedValues)
{
    const std::string music = std::string(TEST_SOURCE_DIR) + "/../assets/vornak2.mp3";
    const std::vector<uint8_t> wav = stereo_48000_wav();
    struct Case {
        const char* name;
        SoundHandle handle;
        size_t samples;
        uint64_t left, right;
    } cases[] = {
        {"vornak2.mp3", sound_open(text(music), text(""), 0), 4323456, 0x1c2b78bc43d070aau,
         0x02fe8c049ff39bc4u},
        {"48,000 Hz WAV", sound_open_bytes(wav.data(), static_cast<int32_t>(wav.size())), 22050,
         0xebfecb1ad8793358u, 0xe8ce8ca1508ff110u},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.handle, 0) << c.name;
        const SoundData& data = *sound.sound_data_table.get(sound.sound_table.get(c.handle)->data);
        EXPECT_EQ(data.sample_rate, 44100) << c.name;
        EXPECT_EQ(data.left.size(), c.samples) << c.name;
        EXPECT_EQ(data.right.size(), c.samples) << c.name;
        EXPECT_EQ(fnv1a64(data.left), c.left) << c.name << std::hex << ": left 0x" << fnv1a64(data.left);
        EXPECT_EQ(fnv1a64(data.right), c.right) << c.name << std::hex << ": right 0x" << fnv1a64(data.right);
    }
}

}  // namespace
