// Every input that ever crashed the sound decoding harness, opened again: each
// must give a clean result.
#include "runtime/core/core_state.h"
#include "runtime/sound/sound_open.h"
#include "runtime/sound/sound_state.h"
#include "tests/sound/sound_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SoundCrashReplay, EveryKeptInputOpensWithoutFault)
{
    // The inputs sit in the source tree under fixtures/sound/crashes; with no such folder the test
    // skips rather than fails.
    std::filesystem::path folder = std::filesystem::path(TEST_SOURCE_DIR) / "fixtures/sound/crashes";
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "no crash inputs kept";
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (!file.is_regular_file())
            continue;
        // Both states are reset before each input, so an error or table entry left by one input
        // cannot change how the next one opens.
        core.reset();
        sound.reset();
        std::vector<uint8_t> bytes = read_bytes(file.path().string());
        // A zero handle means the bytes were refused, which also counts as a clean result; only an
        // accepted sound's data is checked.
        SoundHandle handle = sound_open_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        if (handle != 0) {
            const SoundData& data = *sound.sound_data_table.get(sound.sound_table.get(handle)->data);
            EXPECT_EQ(data.sample_rate, 44100) << file.path();
            EXPECT_TRUE(data.channels == 1 || data.channels == 2) << file.path();
            if (data.channels == 2) {
                EXPECT_EQ(data.left.size(), data.right.size()) << file.path();
            }
        }
        // Counts every regular file opened, accepted or not; the count goes into the test report
        // as a property.
        ++replayed;
    }
    // Drops the last input's entries so they do not reach the tests that run after this one.
    sound.reset();
    RecordProperty("replayed", replayed);
}

}  // namespace
