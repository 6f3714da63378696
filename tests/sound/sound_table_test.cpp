// sound_table and sound_data_table numbering, and sound_sweep.
#include "runtime/core/core_state.h"
#include "runtime/sound/sound_open.h"
#include "runtime/sound/sound_state.h"
#include "tests/sound/sound_fixtures.h"

#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

namespace {

// open_tone makes a mono WAV of two equal samples. Each entry's left[0] therefore shows which open
// produced it.
class SoundTableTest : public RuntimeTest {
protected:

    static SoundHandle open_tone(int16_t value)
    {
        std::vector<uint8_t> wav = build_wav({.data = sample_bytes({value, value})});
        return sound_open_bytes(wav.data(), static_cast<int32_t>(wav.size()));
    }
    static void mark_for_freeing(SoundHandle handle)
    {
        // Only marks the entry. Nothing is released until sound_sweep runs.
        sound.sound_table.get(handle)->close_state = CloseState::freed;
    }
};

TEST_F(SoundTableTest, FreedIndicesAreReusedMostRecentFirst)
{
    EXPECT_EQ(open_tone(1), 1);
    EXPECT_EQ(open_tone(2), 2);
    EXPECT_EQ(open_tone(3), 3);
    EXPECT_EQ(open_tone(4), 4);

    // 2 is freed, then 3, in separate sweeps. Reopening then hands out 3 before 2, and only after
    // both does a new index, 5, appear.
    mark_for_freeing(2);
    sound_sweep();
    mark_for_freeing(3);
    sound_sweep();
    EXPECT_EQ(sound.sound_table.get(2), nullptr);
    EXPECT_EQ(sound.sound_table.get(3), nullptr);
    EXPECT_EQ(sound.sound_data_table.get(2), nullptr);

    EXPECT_EQ(open_tone(5), 3);
    EXPECT_EQ(open_tone(6), 2);
    EXPECT_EQ(open_tone(7), 5);
    EXPECT_EQ(sound.sound_table.highest_index(), 5);
    // Each handle plays the samples it was opened with.
    int16_t expected[] = {0, 1, 6, 5, 4, 7};
    for (SoundHandle handle = 1; handle <= 5; ++handle) {
        const SoundEntry* entry = sound.sound_table.get(handle);
        EXPECT_EQ(sound.sound_data_table.get(entry->data)->left[0], expected[handle]) << handle;
    }
}

TEST_F(SoundTableTest, ReusedEntryStartsZeroFilled)
{
    SoundHandle handle = open_tone(1);
    SoundEntry& entry = *sound.sound_table.get(handle);
    // Non-default values are set so that the reused entry can show each one reset.
    entry.volume = 0.25f;
    entry.volume_changed = 1;
    entry.limit_state = LimitState::running;
    entry.limit_end_ms = 99;
    entry.jump_requested = 1;
    entry.play_state = PlayState::playing;
    mark_for_freeing(handle);
    sound_sweep();

    ASSERT_EQ(open_tone(2), handle);
    const SoundEntry& reused = *sound.sound_table.get(handle);
    EXPECT_EQ(reused.volume, 1.0f);
    EXPECT_EQ(reused.volume_changed, 0);
    EXPECT_EQ(reused.limit_state.load(), LimitState::none);
    EXPECT_EQ(reused.limit_end_ms.load(), 0);
    EXPECT_EQ(reused.jump_requested, 0);
    EXPECT_EQ(reused.play_state.load(), PlayState::stopped);
    EXPECT_EQ(reused.position_left[0], 0.0f);
}

TEST_F(SoundTableTest, SharedDataOutlivesOneOfItsEntries)
{
    SoundHandle first = open_tone(1);
    SoundHandle second = open_tone(2);
    // A second entry that plays the first one's samples.
    SoundEntry& sharer = *sound.sound_table.get(second);
    int32_t own_data = sharer.data;
    sharer.data = sound.sound_table.get(first)->data;
    sound.sound_data_table.remove(own_data);
    sound.sound_data_table.get(sharer.data)->share_count = 2;

    mark_for_freeing(first);
    // The first sweep only lowers the share count to 1 and keeps the samples. The second sweep,
    // once no entry uses the data, removes it.
    sound_sweep();
    const SoundData* data = sound.sound_data_table.get(sharer.data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->share_count, 1);
    EXPECT_EQ(data->left[0], 1);

    int32_t data_index = sharer.data;
    mark_for_freeing(second);
    sound_sweep();
    EXPECT_EQ(sound.sound_data_table.get(data_index), nullptr);
}

TEST_F(SoundTableTest, OpeningSweepsFirst)
{
    SoundHandle handle = open_tone(1);
    mark_for_freeing(handle);
    WavLayout layout{.data = sample_bytes({9})};
    std::string path = write_bytes("sweep.wav", build_wav(layout));
    // The entry is marked but never swept. Getting the same handle back shows that sound_open
    // sweeps before it picks an index.
    EXPECT_EQ(sound_open(text(path), text(""), 0), handle);
}

}  // namespace
