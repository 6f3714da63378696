// sound_open: format recognition, the three adapters, conversion to 16 bits,
// resampling to 44,100 Hz, the channel split and every way to get 0.
#include "runtime/core/core_state.h"
#include "runtime/sound/sound_open.h"
#include "runtime/sound/sound_state.h"
#include "tests/sound/sound_fixtures.h"
#if TEST_HAS_FIFOS
#include "tests/support/fifo.h"
#endif

#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

namespace {

// Fixture whose helpers open sounds and read their decoded data back from the sound tables.
class SoundOpenTest : public RuntimeTest {
protected:

    // Opens by name, passing the path with an empty second text and 0, the form every by-name test
    // here uses.
    static SoundHandle open_file(const std::string& path)
    {
        return sound_open(text(path), text(""), 0);
    }
    static SoundHandle open_bytes(const std::vector<uint8_t>& bytes)
    {
        return sound_open_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    // Goes from the handle's entry to its data index and then to the SoundData. There is no null
    // check, so call it only with a handle already asserted non-zero.
    static SoundData& data_of(SoundHandle handle)
    {
        return *sound.sound_data_table.get(sound.sound_table.get(handle)->data);
    }
};

// 1 s, 440 Hz on the left and 660 Hz on the right.
std::string stereo_mp3()
{
    // Both tones are cut by 6 dB so neither channel clips. The file name is shared with
    // TagsAndTrailingBytesLeaveTheSamplesAlone, which reuses the same file through make_fixture's
    // existence check.
    return make_fixture("stereo44.mp3", "-n -r 44100 -c 2 -b 16 OUT synth 1 sine 440 sine 660 gain -6",
                        "lame --quiet -b 128 IN OUT");
}

std::string mono48_mp3()
{
    return make_fixture("mono48.mp3", "-n -r 48000 -c 1 -b 16 OUT synth 1 sine 440 gain -6",
                        "lame --quiet -b 64 IN OUT");
}

TEST_F(SoundOpenTest, StereoMp3At44100GivesTwoEqualBlocksWithoutResampling)
{
    if (!host_encoders_reachable())
        GTEST_SKIP() << no_host_encoders;
    std::string path = stereo_mp3();
    SoundHandle handle = open_file(path);
    // Handle 1 is expected because this is the first sound opened in the test.
    ASSERT_EQ(handle, 1);

    const SoundData& data = data_of(handle);
    EXPECT_EQ(data.channels, 2);
    EXPECT_EQ(data.sample_rate, 44100);
    EXPECT_EQ(data.bits, 16);
    EXPECT_EQ(data.share_count, 1);
    // A decoded sound keeps its samples per channel in left and right, leaving samples empty.
    EXPECT_TRUE(data.samples.empty());
    // Every audio frame is kept whole (no gapless trimming, no resampling):
    // as many 1152-sample frames as the encoder's Info tag counts.
    int64_t frames = info_tag_frames(read_bytes(path));
    ASSERT_GT(frames, 0);
    // Each MPEG-1 Layer III frame decodes to 1,152 samples per channel. An Info tag of 40 frames
    // therefore means 46,080 samples.
    EXPECT_EQ(int64_t(data.left.size()), frames * 1152);
    EXPECT_EQ(data.left.size(), data.right.size());
    // Each channel holds its own tone.
    EXPECT_GT(tone_amplitude(data.left, 440), 10000);
    EXPECT_LT(tone_amplitude(data.left, 660), 300);
    EXPECT_GT(tone_amplitude(data.right, 660), 10000);
    EXPECT_LT(tone_amplitude(data.right, 440), 300);

    const SoundEntry& entry = *sound.sound_table.get(handle);
    EXPECT_EQ(entry.kind.load(), SoundKind::decoded);
    EXPECT_EQ(entry.volume, 1.0f);
    EXPECT_EQ(entry.volume_changed, 0);
    EXPECT_EQ(entry.position_changed, 1);
    EXPECT_EQ(entry.position_left[0], -0.01f);
    EXPECT_EQ(entry.position_right[0], 0.01f);
    EXPECT_EQ(entry.source_left.load(), 0u);
    EXPECT_EQ(entry.play_state.load(), PlayState::stopped);
}

TEST_F(SoundOpenTest, Mp3At48000IsResampledTo44100)
{
    if (!host_encoders_reachable())
        GTEST_SKIP() << no_host_encoders;
    std::string path = mono48_mp3();
    SoundHandle handle = open_file(path);
    ASSERT_NE(handle, 0);
    const SoundData& data = data_of(handle);
    EXPECT_EQ(data.sample_rate, 44100);
    EXPECT_EQ(data.channels, 1);
    EXPECT_TRUE(data.right.empty());
    double decoded_frames = double(info_tag_frames(read_bytes(path)) * 1152);
    // The expected length is scaled by 44,100 / 48,000 = 0.91875, within 1%. For example, 50,688
    // decoded samples become about 46,570.
    EXPECT_NEAR(double(data.left.size()), decoded_frames * 44100.0 / 48000.0, decoded_frames * 0.01);
    // Still the same tone after the rate change.
    EXPECT_GT(tone_amplitude(data.left, 440, 4410, 22050), 10000);
}

// An ID3v2 tag whose body holds a valid-looking Layer III header, as binary
// tag content (pictures) can.
std::vector<uint8_t> id3_tag_with_false_sync()
{
    // A PRIV frame: its identifier, a four-byte big-endian size of 40, and two flag bytes.
    std::vector<uint8_t> body = {'P', 'R', 'I', 'V', 0, 0, 0, 40, 0, 0};
    std::vector<uint8_t> content = {0xFF, 0xFB, 0x90, 0x64};
    // The content is filled out to the 40 bytes the frame header states.
    content.resize(40, 0x55);
    body.insert(body.end(), content.begin(), content.end());
    // ID3v2.3 header: version 3.0, no flags, and a syncsafe size. The body is 10 + 40 = 50 bytes,
    // under 128, so the size fits in the last byte alone.
    std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, static_cast<uint8_t>(body.size())};
    tag.insert(tag.end(), body.begin(), body.end());
    return tag;
}

TEST_F(SoundOpenTest, TagsAndTrailingBytesLeaveTheSamplesAlone)
{
    if (!host_encoders_reachable())
        GTEST_SKIP() << no_host_encoders;
    std::vector<uint8_t> plain = read_bytes(stereo_mp3());
    ASSERT_NE(open_bytes(plain), 0);
    // The plain file is the first sound opened in this test, so its handle is 1. Its left channel
    // is the reference for every case.
    const std::vector<int16_t> expected = data_of(1).left;

    std::string lame_tagged = make_fixture(
        "tagged.mp3", "-n -r 44100 -c 2 -b 16 OUT synth 1 sine 440 sine 660 gain -6",
        "lame --quiet -b 128 --add-id3v2 --pad-id3v2 --tt Title --ta Artist IN OUT");
    std::vector<uint8_t> false_sync = id3_tag_with_false_sync();
    false_sync.insert(false_sync.end(), plain.begin(), plain.end());
    std::vector<uint8_t> trailing = plain;
    // Appends 300 zero bytes of junk, then "TAGtitle" (8 bytes) plus 120 spaces. That makes a
    // 128-byte ID3v1 block.
    trailing.resize(plain.size() + 300, 0);
    const char id3v1[] = "TAGtitle";
    trailing.insert(trailing.end(), id3v1, id3v1 + 8);
    trailing.resize(trailing.size() + 120, ' ');

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"tag made by lame", read_bytes(lame_tagged)},
        {"tag holding a false frame header", false_sync},
        {"junk and an ID3v1 tag after the last frame", trailing},
    };
    // Makes sure lame really wrote an ID3v2 tag at the start; otherwise the first case would test
    // nothing.
    ASSERT_EQ(std::memcmp(cases[0].bytes.data(), "ID3", 3), 0);
    for (const Case& c : cases) {
        SoundHandle handle = open_bytes(c.bytes);
        ASSERT_NE(handle, 0) << c.name;
        EXPECT_EQ(data_of(handle).left, expected) << c.name;
    }
}

TEST_F(SoundOpenTest, EightBitWavBecomesSigned16Bit)
{
    WavLayout layout;
    layout.bits = 8;
    // Unsigned 8-bit samples become (value - 128) × 256. So 255 gives 32,512, 0 gives -32,768, 129
    // gives 256 and 127 gives -256.
    layout.data = {128, 255, 0, 129, 127};
    SoundHandle handle = open_bytes(build_wav(layout));
    ASSERT_EQ(handle, 1);
    const SoundData& data = data_of(handle);
    EXPECT_EQ(data.left, (std::vector<int16_t>{0, 32512, -32768, 256, -256}));
    EXPECT_EQ(data.bits, 16);
    EXPECT_EQ(data.unsigned_samples, 0);
    EXPECT_EQ(data.channels, 1);
}

TEST_F(SoundOpenTest, ChunkWalkReadsWhatTheHeaderStates)
{
    const std::vector<int16_t> samples = {1, -2, 300, -32768, 32767, 0};
    // In the worked cases, 5 data bytes hold two whole samples and the fifth byte is dropped. The
    // 24-bit bytes 01 34 12 form 0x123401, whose top 16 bits are 0x1234, and 00 00 80 gives
    // 0x8000, which is -32,768.
    struct Case {
        const char* name;
        WavLayout layout;
        std::vector<int16_t> expected;
    } cases[] = {
        {"18-byte fmt chunk", {.fmt_length = 18, .data = sample_bytes(samples)}, samples},
        {"odd-length LIST chunk before data",
         {.chunks_before_data = {{"LIST", {'I', 'N', 'F', 'O', 'x'}}}, .data = sample_bytes(samples)},
         samples},
        {"two chunks before data, one odd",
         {.fmt_length = 18,
          .chunks_before_data = {{"fact", {1, 0, 0, 0}}, {"junk", {9, 9, 9}}},
          .data = sample_bytes(samples)},
         samples},
        {"data chunk stating more than the file holds is cut to the file",
         {.data = sample_bytes(samples), .stated_data_length = 100000},
         samples},
        {"odd data length drops the half sample", {.data = {1, 0, 2, 0, 3}}, {1, 2}},
        {"24-bit samples keep their top 16 bits",
         {.bits = 24, .data = {0x01, 0x34, 0x12, 0xFF, 0xCD, 0xAB, 0x00, 0x00, 0x80}},
         {0x1234, int16_t(0xABCD), -32768}},
        {"32-bit samples keep their top 16 bits",
         {.bits = 32, .data = {0xFF, 0xFF, 0x34, 0x12, 0x00, 0x00, 0xFF, 0x7F}},
         {0x1234, 32767}},
    };
    for (const Case& c : cases) {
        // Emptying the tables before each case lets every case expect handle 1.
        sound.reset();
        SoundHandle handle = open_bytes(build_wav(c.layout));
        ASSERT_EQ(handle, 1) << c.name;
        EXPECT_EQ(data_of(handle).left, c.expected) << c.name;
    }
}

TEST_F(SoundOpenTest, StereoWavIsSplitIntoChannels)
{
    WavLayout layout;
    layout.channels = 2;
    // The samples are interleaved as left, right pairs, so odd positions go left and even
    // positions go right.
    layout.data = sample_bytes({1, 2, 3, 4, 5, 6});
    SoundHandle handle = open_bytes(build_wav(layout));
    ASSERT_NE(handle, 0);
    EXPECT_EQ(data_of(handle).left, (std::vector<int16_t>{1, 3, 5}));
    EXPECT_EQ(data_of(handle).right, (std::vector<int16_t>{2, 4, 6}));
}

TEST_F(SoundOpenTest, OtherRatesAreResampled)
{
    // 0.5 s of 440 Hz at 22,050 Hz becomes about 1 s worth of 44,100 Hz.
    std::vector<int16_t> tone(11025);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(std::lround(16000 * std::sin(2 * std::numbers::pi * 440 * double(i) / 22050)));
    WavLayout layout;
    layout.sample_rate = 22050;
    layout.data = sample_bytes(tone);
    SoundHandle handle = open_bytes(build_wav(layout));
    ASSERT_NE(handle, 0);
    const SoundData& data = data_of(handle);
    EXPECT_EQ(data.sample_rate, 44100);
    // 11,025 samples at 22,050 Hz are 0.5 s, which is 22,050 samples at 44,100 Hz, checked within
    // 1%.
    EXPECT_NEAR(double(data.left.size()), 22050.0, 220.0);
    EXPECT_GT(tone_amplitude(data.left, 440, 2000, 18000), 14000);

    if (!host_encoders_reachable())
        return;  // the Ogg Vorbis half needs an encoder
    std::string ogg = make_fixture("mono22.ogg", "-n -r 22050 -c 1 -b 16 OUT synth 1 sine 440 gain -6",
                                   "oggenc -Q IN -o OUT");
    SoundHandle from_ogg = open_file(ogg);
    ASSERT_NE(from_ogg, 0);
    EXPECT_NEAR(double(data_of(from_ogg).left.size()), 44100.0, 1500.0);
}

TEST_F(SoundOpenTest, OggVorbisDecodes)
{
    if (!host_encoders_reachable())
        GTEST_SKIP() << no_host_encoders;
    std::string path = make_fixture(
        "stereo44.ogg", "-n -r 44100 -c 2 -b 16 OUT synth 1 sine 440 sine 660 gain -6",
        "oggenc -Q IN -o OUT");
    SoundHandle handle = open_file(path);
    ASSERT_EQ(handle, 1);
    const SoundData& data = data_of(handle);
    EXPECT_EQ(data.channels, 2);
    EXPECT_NEAR(double(data.left.size()), 44100.0, 1200.0);
    EXPECT_GT(tone_amplitude(data.left, 440, 4410, 22050), 10000);
    EXPECT_LT(tone_amplitude(data.left, 660, 4410, 22050), 300);
    EXPECT_GT(tone_amplitude(data.right, 660, 4410, 22050), 10000);
}

TEST_F(SoundOpenTest, FailuresGiveZeroAndOpenNothing)
{
    std::vector<uint8_t> wav = build_wav({.data = sample_bytes({1, 2})});
    // Copies the valid WAV and overwrites bytes at an offset of the default layout: 0 "RIFF", 8
    // "WAVE", 12 "fmt ", 20 the format tag, 22 channels, 24 rate, 34 bits and 36 "data".
    auto patched = [&](size_t offset, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> copy = wav;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + long(offset));
        return copy;
    };
    std::vector<uint8_t> not_wave = wav;
    std::memcpy(not_wave.data() + 8, "WAVX", 4);
    std::vector<uint8_t> no_data = wav;
    std::memcpy(no_data.data() + 36, "date", 4);
    // 65,536 frames at 1 Hz scale to 65,536 × 44,100, about 2.9 billion frames at 44,100 Hz.
    std::vector<uint8_t> tiny_rate_data(65536, 0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"WAVE bytes missing: goes to the MP3 decoder", not_wave},
        {"not RIFF", patched(0, {'R', 'I', 'F', 'X'})},
        {"no fmt chunk at 12", patched(12, {'f', 'm', 't', 'x'})},
        {"not integer PCM", patched(20, {3, 0})},
        {"shorter than 44 bytes", std::vector<uint8_t>(wav.begin(), wav.begin() + 43)},
        {"no data chunk", no_data},
        {"no channels", patched(22, {0, 0})},
        {"three channels", patched(22, {3, 0})},
        {"rate 0", patched(24, {0, 0, 0, 0})},
        {"0 bits", patched(34, {0, 0})},
        {"rate 1 Hz would need gigabytes",
         build_wav({.sample_rate = 1, .data = tiny_rate_data})},
        {"no MP3 frame", std::vector<uint8_t>(5000, 0x11)},
        {"11 bytes", std::vector<uint8_t>{0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0, 0, 0, 0}},
        {"only a free-format frame", [] {
             std::vector<uint8_t> bytes(2000, 0);
             bytes[0] = 0xFF, bytes[1] = 0xFB, bytes[2] = 0x04;
             return bytes;
         }()},
        {"empty", {}},
    };
    // The Ogg cases need the encoders, so they are added only when those can run.
    if (host_encoders_reachable()) {
        std::vector<uint8_t> ogg_bytes = read_bytes(make_fixture(
            "short.ogg", "-n -r 44100 -c 1 -b 16 OUT synth 0.2 sine 440", "oggenc -Q IN -o OUT"));
        cases.push_back({"six-channel Ogg",
                         read_bytes(make_fixture("six.ogg", "-n -r 44100 -c 6 -b 16 OUT synth 0.2 sine 440",
                                                 "oggenc -Q IN -o OUT"))});
        cases.push_back({"Ogg cut inside its headers",
                         std::vector<uint8_t>(ogg_bytes.begin(), ogg_bytes.begin() + 40)});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(open_bytes(c.bytes), 0) << c.name;
        // A highest index still at 0 after each case shows that no entry was ever made, not even
        // briefly.
        EXPECT_EQ(sound.sound_table.highest_index(), 0) << c.name;
    }
    // Every failure released its SoundData.
    for (int32_t i = 1; i <= sound.sound_data_table.highest_index(); ++i)
        EXPECT_EQ(sound.sound_data_table.get(i), nullptr);
    EXPECT_EQ(core.pending_error.load(), 0);
}

TEST_F(SoundOpenTest, NamesThatOpenNothing)
{
    std::string wav = write_bytes("ok.wav", build_wav({.data = sample_bytes({5})}));
    EXPECT_EQ(open_file(""), 0);
    EXPECT_EQ(open_file(fixture_folder() + "/missing.wav"), 0);
    // The fixture folder itself names a directory, not a file.
    EXPECT_EQ(open_file(fixture_folder()), 0);
    // While an error is pending, opening a valid file gives 0 and leaves the pending value alone.
    // Once it is cleared, the same file opens as handle 1.
    core.pending_error = 5;
    EXPECT_EQ(open_file(wav), 0);
    EXPECT_EQ(sound.sound_table.highest_index(), 0);
    EXPECT_EQ(core.pending_error.load(), 5);
    core.pending_error = 0;
    EXPECT_EQ(open_file(wav), 1);
}

// Opening a FIFO for reading waits for a writer; a sound's name must give 0
// at once instead, as a damaged file does.
TEST_F(SoundOpenTest, AFifoInPlaceOfTheSoundGivesZeroAtOnce)
{
#if !TEST_HAS_FIFOS
    GTEST_SKIP() << "this system has no FIFOs in its file system";
#else
    // The folder is removed and recreated so that a FIFO left from an earlier run cannot stop
    // make_fifo.
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "sound_open_fifo";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string fifo = (folder / "vornak2.mp3").string();
    ASSERT_TRUE(make_fifo(fifo));
    // Starting at -1 tells a call that never set the result apart from one that returned 0.
    SoundHandle result = -1;
    EXPECT_TRUE(returns_within(std::chrono::seconds(20), fifo, [&] { result = open_file(fifo); }))
        << "sound_open waited on the FIFO";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sound.sound_table.highest_index(), 0);
    std::filesystem::remove_all(folder);
#endif
}

}  // namespace
