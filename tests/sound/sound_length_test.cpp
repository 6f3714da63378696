// The ceiling on a sound's length: 2^26 sample frames per channel, as
// decoded and at 44,100 Hz. A sound over it gives 0 as a damaged file does:
// a WAV from its data chunk's length, before any block is made, an MP3 and an
// Ogg Vorbis file while they decode.
#include "runtime/core/core_state.h"
#include "runtime/sound/sound_decoders.h"
#include "runtime/sound/sound_open.h"
#include "runtime/sound/sound_state.h"
#include "tests/sound/sound_fixtures.h"

#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(SoundLengthAllowed, HoldsTheLengthAsDecodedAndAt44100Hz)
{
    struct Case {
        int64_t frames, rate;
        bool allowed;
    };
    const Case cases[] = {
        {0, 44100, true},
        {int64_t{1} << 26, 44100, true},
        {(int64_t{1} << 26) + 1, 44100, false},
        // Brought up from 8,000 Hz a frame becomes 5.5125 frames:
        // 2^26 x 8,000 / 44,100 = 12,173,943.58.
        {12173943, 8000, true},
        {12173944, 8000, false},
        {1521742, 1000, true},
        {1521743, 1000, false},
        // Above 44,100 Hz the decoded block is the longer one.
        {int64_t{1} << 26, 48000, true},
        {(int64_t{1} << 26) + 1, 48000, false},
        {1000, INT32_MAX, true},
        {int64_t{1} << 40, 44100, false},
        {-1, 44100, false},
        {100, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sound_length_allowed(c.frames, c.rate), c.allowed) << c.frames << " frames at " << c.rate;
}

class SoundLengthTest : public RuntimeTest {
protected:
    static SoundHandle open_bytes(const std::vector<uint8_t>& bytes)
    {
        return sound_open_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    static const SoundData& data_of(SoundHandle handle)
    {
        return *sound.sound_data_table.get(sound.sound_table.get(handle)->data);
    }
    // A refused sound opens nothing and leaves no data behind.
    static void expect_nothing_opened()
    {
        EXPECT_EQ(sound.sound_table.highest_index(), 0);
        for (int32_t i = 1; i <= sound.sound_data_table.highest_index(); ++i)
            EXPECT_EQ(sound.sound_data_table.get(i), nullptr);
        EXPECT_EQ(core.pending_error.load(), 0);
    }
};

TEST_F(SoundLengthTest, AWavOverTheCeilingIsRefusedFromItsDataChunk)
{
    // 8-bit mono at 1,000 Hz: 1.5 MB of file, one frame more than becomes
    // 2^26 frames at 44,100 Hz.
    const std::vector<uint8_t> wav =
        build_wav({.sample_rate = 1000, .bits = 8, .data = std::vector<uint8_t>(1521743, 128)});
    EXPECT_EQ(open_bytes(wav), 0);
    expect_nothing_opened();

    // What the file holds counts, not what its data chunk claims.
    const SoundHandle short_sound =
        open_bytes(build_wav({.data = sample_bytes({1, 2, 3}), .stated_data_length = 0xFFFFFFF0u}));
    ASSERT_NE(short_sound, 0);
    EXPECT_EQ(data_of(short_sound).left, (std::vector<int16_t>{1, 2, 3}));
}

// An MPEG-2.5 Layer III frame at 8,000 Hz and 8 kbit/s, single channel, its
// side information and data all zero: 576 frames of silence in 72 bytes, the
// lowest rate and the shortest frame there are.
std::vector<uint8_t> silent_mp3(int64_t mp3_frames)
{
    std::vector<uint8_t> frame(72, 0);
    frame[0] = 0xFF;
    frame[1] = 0xE3;  // MPEG-2.5, Layer III, no check word
    frame[2] = 0x18;  // 8 kbit/s, 8,000 Hz
    frame[3] = 0xC0;  // single channel
    std::vector<uint8_t> file;
    file.reserve(static_cast<size_t>(mp3_frames) * frame.size());
    for (int64_t i = 0; i < mp3_frames; ++i)
        file.insert(file.end(), frame.begin(), frame.end());
    return file;
}

TEST_F(SoundLengthTest, AnMp3OverTheCeilingIsRefusedWhileDecoding)
{
    // The frame decodes: a short run of it is a sound.
    const SoundHandle handle = open_bytes(silent_mp3(100));
    ASSERT_NE(handle, 0);
    EXPECT_NEAR(static_cast<double>(data_of(handle).left.size()), 100 * 576 * 44100.0 / 8000, 2000.0);
    sound.reset();

    // 2^26 x 8,000 / 44,100 / 576 = 21,135.3 frames; a few over, and a file
    // as long as the ceiling ten times over, which decoding stops early.
    for (int64_t mp3_frames : {int64_t{21140}, int64_t{211400}}) {
        SCOPED_TRACE(mp3_frames);
        sound.reset();
        EXPECT_EQ(open_bytes(silent_mp3(mp3_frames)), 0);
        expect_nothing_opened();
    }
}

TEST_F(SoundLengthTest, AnOggOverTheCeilingIsRefusedWhileDecoding)
{
    if (!host_encoders_reachable())
        GTEST_SKIP() << no_host_encoders;
    // 1,530 s of silence at 8,000 Hz: 2.8 MB that decode past the ceiling
    // (1,521.7 s).
    const std::vector<uint8_t> ogg = read_bytes(
        make_fixture("silence1530.ogg", "-n -r 8000 -c 1 -b 16 OUT trim 0 1530", "oggenc -Q IN -o OUT"));
    ASSERT_FALSE(ogg.empty());
    EXPECT_EQ(open_bytes(ogg), 0);
    expect_nothing_opened();
}

}  // namespace
