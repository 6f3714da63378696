// Playback through OpenAL Soft's silent null device, which mixes in real
// time: buffers, sources and their settings, restarts, resumes, stops, the
// handle checks, limits and closing in sound_update, and audio_open's exits.
#include "runtime/core/core_state.h"
#include "runtime/platform/headless/headless.h"
#include "runtime/sound/playback.h"
#include "runtime/sound/sound_open.h"
#include "runtime/sound/sound_state.h"
#include "tests/sound/sound_fixtures.h"

#include <AL/al.h>
#include "tests/support/death_test.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

// The browser's OpenAL plays through a page's AudioContext, which node has
// not: it opens no device at all.
constexpr const char* no_audio_device = "OpenAL opens no device where these tests run";

void wait_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The null device mixes on a thread of its own, as late as a busy machine
// lets it: a test waits for what it needs to have happened, up to a bound
// that only tells a stall from a fault.
bool wait_until(const std::function<bool()>& done)
{
    // Polls every 5 ms; twenty seconds is far beyond any mixing delay, so reaching it means the
    // awaited state never came.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        wait_ms(5);
    }
    return true;
}

// Each test gets an opened audio device on the null driver and has it closed afterwards; where no
// device can open, every test here skips.
class PlaybackTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        // Set before audio_open runs, so OpenAL Soft picks its null backend when the device is
        // opened.
        set_environment("ALSOFT_DRIVERS", "null");
        RuntimeTest::SetUp();
        if (!TEST_HAS_AUDIO_DEVICE)
            GTEST_SKIP() << no_audio_device;
        audio_open();
    }
    void TearDown() override
    {
        audio_close();
        RuntimeTest::TearDown();
    }

    // A sound of the given length: mono, or stereo with different samples on
    // each side.
    static SoundHandle open_sound(int milliseconds, int channels)
    {
        // The per-channel count is worked out before multiplying by channels, so both sides get
        // the same length: 500 ms stereo gives 22050 per side, 44100 values in all. Alternating by
        // index puts -1000 in every left (even) slot and +1000 in every right one.
        std::vector<int16_t> samples(size_t(44100 * milliseconds / 1000 * channels));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(i % 2 ? 1000 : -1000);
        WavLayout layout{.channels = static_cast<uint16_t>(channels), .data = sample_bytes(samples)};
        std::vector<uint8_t> wav = build_wav(layout);
        return sound_open_bytes(wav.data(), static_cast<int32_t>(wav.size()));
    }
    // The handle must name a live entry: the table's result is dereferenced without a check.
    static SoundEntry& entry(SoundHandle handle) { return *sound.sound_table.get(handle); }

    static ALint source_int(ALuint source, ALenum parameter)
    {
        // The -1 starting value is one that no query here can give back, so a failed query shows
        // up as a mismatch.
        ALint value = -1;
        alGetSourcei(source, parameter, &value);
        return value;
    }
    static float source_float(ALuint source, ALenum parameter)
    {
        float value = -1;
        alGetSourcef(source, parameter, &value);
        return value;
    }
    static std::vector<float> source_position(ALuint source)
    {
        // The 9s play the same part as source_int's -1: no position these tests expect.
        float x = 9, y = 9, z = 9;
        alGetSource3f(source, AL_POSITION, &x, &y, &z);
        return {x, y, z};
    }
};

// Mono plays on the left source alone, with no right source or buffer, placed at the listener with
// the runtime's distance settings.
TEST_F(PlaybackTest, MonoSoundPlaysOneSourceAtTheListener)
{
    SoundHandle handle = open_sound(1000, 1);
    sound_play(handle);
    const SoundEntry& e = entry(handle);
    ASSERT_NE(e.source_left.load(), 0u);
    EXPECT_NE(e.buffer_left, 0u);
    EXPECT_EQ(e.source_right, 0u);
    EXPECT_EQ(e.buffer_right, 0u);
    EXPECT_EQ(e.buffer_rate, 44100);
    EXPECT_EQ(e.buffer_format, AL_FORMAT_MONO16);
    EXPECT_EQ(e.play_state.load(), PlayState::playing);
    // Zero after play: the position was applied when the source was made.
    EXPECT_EQ(e.position_changed, 0);

    ALuint source = e.source_left.load();
    EXPECT_EQ(source_int(source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(source_int(source, AL_BUFFER), ALint(e.buffer_left));
    EXPECT_EQ(source_int(source, AL_LOOPING), AL_FALSE);
    EXPECT_EQ(source_position(source), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(source_float(source, AL_GAIN), 1.0f);
    EXPECT_EQ(source_float(source, AL_REFERENCE_DISTANCE), 0.01f);
    EXPECT_EQ(source_float(source, AL_MAX_DISTANCE), 10.0f);
    EXPECT_EQ(source_float(source, AL_ROLLOFF_FACTOR), 1.0f);
    ALint size = 0, frequency = 0;
    alGetBufferi(e.buffer_left, AL_SIZE, &size);
    alGetBufferi(e.buffer_left, AL_FREQUENCY, &frequency);
    // One second of mono 16-bit sound at 44,100 Hz: 44100 samples of 2 bytes give 88200 bytes.
    EXPECT_EQ(size, 88200);
    EXPECT_EQ(frequency, 44100);
    ALint model = alGetInteger(AL_DISTANCE_MODEL);
    EXPECT_EQ(model, AL_LINEAR_DISTANCE_CLAMPED);
}

// Stereo is played as two mono sources, each with its own buffer, set 0.01 to either side of the
// listener on the x axis.
TEST_F(PlaybackTest, StereoSoundPlaysTwoSourcesLeftAndRight)
{
    SoundHandle handle = open_sound(500, 2);
    sound_play(handle);
    const SoundEntry& e = entry(handle);
    ASSERT_NE(e.source_left.load(), 0u);
    ASSERT_NE(e.source_right, 0u);
    EXPECT_NE(e.buffer_right, e.buffer_left);
    EXPECT_EQ(source_position(e.source_left.load()), (std::vector<float>{-0.01f, 0, 0}));
    EXPECT_EQ(source_position(e.source_right), (std::vector<float>{0.01f, 0, 0}));
    EXPECT_EQ(source_int(e.source_left.load(), AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(source_int(e.source_right, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(source_int(e.source_right, AL_BUFFER), ALint(e.buffer_right));
}

TEST_F(PlaybackTest, PlayingAgainRestartsFromTheBeginning)
{
    // Long enough to be playing still however late the mixer runs.
    SoundHandle handle = open_sound(20000, 2);
    sound_play(handle);
    ALuint buffer = entry(handle).buffer_left;
    ALuint source = entry(handle).source_left.load();
    // Waiting past one second of samples makes a rewind visible: the offset must then fall below
    // 22050, half a second.
    ASSERT_TRUE(wait_until([&] { return source_int(source, AL_SAMPLE_OFFSET) > 44100; }));
    // Playing a sound that is still playing rewinds it on the same source and buffer rather than
    // making new ones.
    sound_play(handle);
    // Back near the start: within what a late mixer may play meanwhile.
    EXPECT_LT(source_int(source, AL_SAMPLE_OFFSET), 22050);
    EXPECT_LT(source_int(entry(handle).source_right, AL_SAMPLE_OFFSET), 22050);
    EXPECT_EQ(source_int(source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(entry(handle).source_left.load(), source);
    EXPECT_EQ(entry(handle).buffer_left, buffer);
}

TEST_F(PlaybackTest, PausedSoundResumes)
{
    SoundHandle handle = open_sound(2000, 1);
    sound_play(handle);
    ALuint source = entry(handle).source_left.load();
    // Unlike a playing sound, a paused one is not rewound: sound_play resumes it from the paused
    // offset or later.
    ASSERT_TRUE(wait_until([&] { return source_int(source, AL_SAMPLE_OFFSET) > 4000; }));
    alSourcePause(source);
    ALint paused_at = source_int(source, AL_SAMPLE_OFFSET);
    ASSERT_GT(paused_at, 4000);
    sound_play(handle);
    EXPECT_GE(source_int(source, AL_SAMPLE_OFFSET), paused_at);
    EXPECT_EQ(source_int(source, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(PlaybackTest, FinishedSoundPlaysAgainWithItsBuffers)
{
    // 50 ms is 2205 samples, so the source stops almost at once.
    SoundHandle handle = open_sound(50, 1);
    sound_play(handle);
    ALuint buffer = entry(handle).buffer_left;
    ALuint source = entry(handle).source_left.load();
    ASSERT_TRUE(wait_until([&] { return source_int(source, AL_SOURCE_STATE) == AL_STOPPED; }));
    EXPECT_EQ(entry(handle).play_state.load(), PlayState::playing);  // nothing has read it yet

    // A source that has stopped by itself plays again with the objects it already has.
    sound_play(handle);
    EXPECT_EQ(entry(handle).buffer_left, buffer);
    EXPECT_EQ(entry(handle).source_left.load(), source);
    EXPECT_EQ(source_int(source, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(PlaybackTest, RefreshGivesBackTheObjectsOfAFinishedSound)
{
    SoundHandle handle = open_sound(50, 2);
    sound_play(handle);
    ALuint source = entry(handle).source_left.load();
    ASSERT_TRUE(wait_until([&] { return source_int(source, AL_SOURCE_STATE) == AL_STOPPED; }));
    // Refreshing a stopped sound deletes its sources and buffers, zeroes the names and marks
    // volume and position as changed, so the next play sets them again.
    sound_refresh(entry(handle));
    const SoundEntry& e = entry(handle);
    EXPECT_EQ(e.play_state.load(), PlayState::stopped);
    EXPECT_EQ(e.source_left.load(), 0u);
    EXPECT_EQ(e.source_right, 0u);
    EXPECT_EQ(e.buffer_left, 0u);
    EXPECT_EQ(e.buffer_right, 0u);
    EXPECT_EQ(e.volume_changed, 1);
    EXPECT_EQ(e.position_changed, 1);
    EXPECT_FALSE(alIsSource(source));

    // The next play makes them anew, with the positions applied again.
    sound_play(handle);
    // The same reference still reads the entry after play; the right source is back at +0.01.
    ASSERT_NE(e.source_right, 0u);
    EXPECT_EQ(source_position(e.source_right), (std::vector<float>{0.01f, 0, 0}));
    EXPECT_EQ(source_int(e.source_left.load(), AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(PlaybackTest, StopStopsBothSources)
{
    SoundHandle handle = open_sound(2000, 2);
    sound_play(handle);
    // Stopping acts on both sources at once but does not touch play_state.
    sound_stop(handle);
    const SoundEntry& e = entry(handle);
    EXPECT_EQ(source_int(e.source_left.load(), AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(source_int(e.source_right, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(e.play_state.load(), PlayState::playing);  // left for the next refresh
}

TEST_F(PlaybackTest, LoopingVariantSetsLoopingForOnePlay)
{
    SoundHandle handle = open_sound(200, 2);
    // Looping is set for this play only: the plain sound_play after it turns AL_LOOPING off again.
    sound_play_looping(handle);
    EXPECT_EQ(source_int(entry(handle).source_left.load(), AL_LOOPING), AL_TRUE);
    EXPECT_EQ(source_int(entry(handle).source_right, AL_LOOPING), AL_TRUE);
    sound_play(handle);
    EXPECT_EQ(source_int(entry(handle).source_left.load(), AL_LOOPING), AL_FALSE);
}

TEST_F(PlaybackTest, HandleChecks)
{
    SoundHandle handle = open_sound(100, 1);
    // Handle 0 is passed over without an error.
    sound_play(0);
    sound_stop(0);
    EXPECT_EQ(core.pending_error.load(), 0);

    // Handles that name no opened sound, a negative one included, make both play and stop set the
    // pending error to 5.
    for (SoundHandle bad : {7, -1, 2}) {
        core.pending_error = 0;
        sound_play(bad);
        EXPECT_EQ(core.pending_error.load(), 5) << bad;
        core.pending_error = 0;
        sound_stop(bad);
        EXPECT_EQ(core.pending_error.load(), 5) << bad;
    }

    core.pending_error = 0;
    // A sound marked closed is refused with the same error, and no source is made for it.
    entry(handle).closed = 1;
    sound_play(handle);
    EXPECT_EQ(core.pending_error.load(), 5);
    EXPECT_EQ(entry(handle).source_left.load(), 0u);

    // With an error pending nothing happens, not even a new error.
    core.pending_error = 258;
    entry(handle).closed = 0;
    sound_play(handle);
    EXPECT_EQ(entry(handle).source_left.load(), 0u);
    EXPECT_EQ(core.pending_error.load(), 258);
}

TEST_F(PlaybackTest, RunningLimitStopsTheSoundOnTheFirstPassDue)
{
    SoundHandle handle = open_sound(2000, 1);
    // The headless clock drives the limit: armed with 0.25 s, play turns it to running with an end
    // of 5000 + 250 = 5250.
    headless.now_ms = 5000;
    entry(handle).limit_state = LimitState::armed;
    entry(handle).limit_seconds = 0.25;
    sound_play(handle);
    EXPECT_EQ(entry(handle).limit_state.load(), LimitState::running);
    EXPECT_EQ(entry(handle).limit_end_ms.load(), 5250);

    // At 5249 the sound keeps playing; at exactly 5250 the update stops it and clears the limit,
    // so the end time itself counts as due.
    headless.now_ms = 5249;
    sound_update();
    ALuint source = entry(handle).source_left.load();
    EXPECT_EQ(source_int(source, AL_SOURCE_STATE), AL_PLAYING);
    headless.now_ms = 5250;
    sound_update();
    EXPECT_EQ(entry(handle).limit_state.load(), LimitState::none);
    EXPECT_EQ(source_int(source, AL_SOURCE_STATE), AL_STOPPED);
}

TEST_F(PlaybackTest, ClosedSoundIsFreedOnceStopped)
{
    // Two seconds of sound: playing still at the first update on a machine
    // that is merely busy.
    SoundHandle handle = open_sound(2000, 1);
    sound_play(handle);
    ALuint source = entry(handle).source_left.load();
    // Closing after playback only marks the entry; the update frees it once its source has
    // stopped, and the sweep then removes it.
    entry(handle).close_state = CloseState::after_playback;
    sound_update();
    EXPECT_EQ(entry(handle).close_state.load(), CloseState::after_playback);  // still playing
    ASSERT_TRUE(wait_until([&] { return source_int(source, AL_SOURCE_STATE) == AL_STOPPED; }));
    sound_update();
    EXPECT_EQ(entry(handle).close_state.load(), CloseState::freed);
    sound_sweep();
    EXPECT_EQ(sound.sound_table.get(handle), nullptr);
    // The freed handle is free for reuse: the next sound opened gets it.
    EXPECT_EQ(open_sound(50, 1), handle);
}

TEST(AudioOpen, NoDeviceEndsTheProcessWith111)
{
    // The threadsafe style re-runs the test binary for the death test, so the child starts without
    // the parent's OpenAL threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the child, a driver list naming no real driver leaves audio_open with no device, and it
    // must end the process with code 111; any error output is accepted.
    EXPECT_EXIT_OR_SKIP(
        {
            // A driver list naming no real driver leaves OpenAL no device.
            set_environment("ALSOFT_DRIVERS", "no-such-driver");
            sound.reset();
            audio_open();
        },
        ::testing::ExitedWithCode(111), "");
}

TEST(AudioOpen, ActsOnce)
{
    // Needs a real null device, so it skips where OpenAL opens none.
    if (!TEST_HAS_AUDIO_DEVICE)
        GTEST_SKIP() << no_audio_device;
    set_environment("ALSOFT_DRIVERS", "null");
    // Starts from a reset sound state, with the null driver chosen beforehand.
    sound.reset();
    audio_open();
    ALCdevice* device = sound.device;
    ASSERT_NE(device, nullptr);
    // A second audio_open keeps the device it already has instead of opening another.
    audio_open();
    EXPECT_EQ(sound.device, device);
    audio_close();
    // Closing clears the device, and the final reset leaves no sound state for later tests.
    EXPECT_EQ(sound.device, nullptr);
    sound.reset();
}

}  // namespace
