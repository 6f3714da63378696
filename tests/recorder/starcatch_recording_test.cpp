// starcatch played from scripted keys in starcatch-record: the same keys at
// the same times play the same round, byte for byte; a hold changed at one
// moment changes the round from that frame on and not before; and walking
// the owl under the first star catches it, which the status bar counts and
// the chime sounds over the music, the owl drawn mirrored while it walks
// left.
#include "tests/support/recording_files.h"
#include "tests/support/starcatch_screens.h"
#include "tests/support/wave_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace starcatch;

constexpr int owl_step = 7;  // pixels a frame while an arrow is held
constexpr double frames_per_second = 60;

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// A recording of the game, in the order its options are given.
bool record(Recording& recording, const std::vector<std::string>& args)
{
    return recording.run(args, 120000, {}, built_program("starcatch-record"));
}

// The first frame at or after time_ms since frame 1, or 0.
int frame_at(const std::vector<RecordedFrameTime>& times, long long time_ms)
{
    for (const RecordedFrameTime& row : times)
        if (row.time_ms >= time_ms)
            return row.number;
    return 0;
}

// The first frame of play: the title screen is black where the sky is blue.
int first_play_frame(const Recording& recording, int frames)
{
    for (int number = 1; number <= frames; ++number)
        if (recording.frame(number).at(0, frame_height / 2) == sky)
            return number;
    return 0;
}

TEST(StarcatchRecording, TheSameKeysAtTheSameTimesPlayTheSameRoundByteForByte)
{
    // Start, walk both ways, catch the first star as it comes down on the
    // owl and miss two, walk on.
    const std::vector<std::string> play = {"--seconds", "7",          "--key", "0.5",
                                           "--key",     "1:Left:0.3", "--key", "1.6:Right:0.3",
                                           "--key",     "5:Right:0.4", "--key", "6:Left:0.2"};
    Recording first, second;
    ASSERT_TRUE(record(first, play));
    ASSERT_TRUE(record(second, play));
    ASSERT_EQ(first.exit_code, 0) << first.errors;
    ASSERT_EQ(second.exit_code, 0) << second.errors;

    std::vector<RecordedFrameTime> times = first.times();
    ASSERT_GT(times.size(), 400u);
    EXPECT_EQ(first.bytes("frames.tsv"), second.bytes("frames.tsv"));
    EXPECT_EQ(first.bytes("audio.wav").size(), 44u + 7 * 44100 * 4);
    EXPECT_TRUE(first.bytes("audio.wav") == second.bytes("audio.wav"));
    std::vector<int> differing;
    for (const RecordedFrameTime& row : times) {
        std::string a = first.bytes(Recording::frame_name(row.number));
        ASSERT_FALSE(a.empty()) << "frame " << row.number;
        if (a != second.bytes(Recording::frame_name(row.number)))
            differing.push_back(row.number);
    }
    EXPECT_EQ(differing, std::vector<int>{});
    // A round, not a still: stars fall, one was caught with its chime, and
    // the owl walked away from the middle, last to the left.
    RgbFrame last = first.frame(times.back().number);
    RgbFrame owl = owl_area(first.frame(first_play_frame(first, 60)), owl_start_x);
    EXPECT_FALSE(falling_stars(last).empty());
    EXPECT_EQ(score_fault(last, 1), "");
    int owl_at = find_owl(last, mirrored(owl));
    EXPECT_TRUE(owl_at >= 0 && owl_at != owl_start_x) << owl_at;
}

TEST(StarcatchRecording, AHoldChangedAtOneMomentChangesTheRoundFromThatFrameOn)
{
    const std::vector<std::string> start = {"--seconds", "4", "--key", "0.5"};
    struct Case {
        const char* what;
        std::string hold;          // in the first play
        std::string changed_hold;  // in the second
        long long changed_at_ms;   // when the two plays' keys first differ
    } cases[] = {
        {"held longer", "1:Right:0.5", "1:Right:0.8", 1500},
        {"the other way", "1.2:Right:0.5", "1.2:Left:0.5", 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = start, changed_args = start;
        args.insert(args.end(), {"--key", c.hold});
        changed_args.insert(changed_args.end(), {"--key", c.changed_hold});
        Recording play, changed;
        ASSERT_TRUE(record(play, args));
        ASSERT_TRUE(record(changed, changed_args));
        ASSERT_EQ(play.exit_code, 0) << play.errors;
        ASSERT_EQ(changed.exit_code, 0) << changed.errors;

        std::vector<RecordedFrameTime> times = play.times();
        int first_changed = frame_at(times, c.changed_at_ms);
        ASSERT_GT(first_changed, 1);
        // Alike up to the change, each frame unlike its twin from it on: the
        // owl stands elsewhere for the rest of the round.
        std::vector<int> wrong;
        int compared = 0;
        for (const RecordedFrameTime& row : times) {
            std::string other = changed.bytes(Recording::frame_name(row.number));
            if (other.empty())
                break;
            bool same = play.bytes(Recording::frame_name(row.number)) == other;
            if (same != (row.number < first_changed))
                wrong.push_back(row.number);
            ++compared;
        }
        EXPECT_EQ(wrong, std::vector<int>{}) << "the first changed frame should be "
                                             << first_changed;
        EXPECT_GT(compared, first_changed + 60);
    }
}

TEST(StarcatchRecording, WalkingUnderTheFirstStarCatchesItScoresAndChimesOverTheMusic)
{
    // The owl walks away to the left edge before the first star falls, so
    // that star is missed unless the owl walks back under it.
    constexpr long long left_from_ms = 700, left_until_ms = 1500;
    const std::vector<std::string> away = {
        "--seconds", "7", "--key", "0.5",
        "--key", seconds_text(left_from_ms / 1000.0) + ":Left:" +
                     seconds_text((left_until_ms - left_from_ms) / 1000.0)};
    Recording missed;
    ASSERT_TRUE(record(missed, away));
    ASSERT_EQ(missed.exit_code, 0) << missed.errors;
    std::vector<RecordedFrameTime> times = missed.times();
    int start = first_play_frame(missed, static_cast<int>(times.size()));
    ASSERT_GT(start, 0) << "the play never started";
    RgbFrame owl = owl_area(missed.frame(start), owl_start_x);
    ASSERT_NE(mirrored(owl), owl) << "the owl must not look the same both ways";
    ASSERT_EQ(score_fault(missed.frame(start), 0), "");

    // Walking left it is drawn mirrored, a step further each frame, and
    // stays so at the edge.
    int at = owl_start_x;
    for (int number = frame_at(times, left_from_ms); number < frame_at(times, left_until_ms + 200);
         ++number) {
        RgbFrame frame = missed.frame(number);
        int expected = times[static_cast<size_t>(number) - 1].time_ms < left_until_ms
                           ? std::max(0, at - owl_step)
                           : at;
        EXPECT_EQ(find_owl(frame, mirrored(owl)), expected) << "frame " << number;
        EXPECT_EQ(find_owl(frame, owl), -1) << "frame " << number;
        at = expected;
    }

    // The first star, wherever it shows whole.
    int seen_at = 0;
    SeenStar star;
    for (int number = start; number <= static_cast<int>(times.size()) && seen_at == 0; ++number)
        for (const SeenStar& s : falling_stars(missed.frame(number)))
            if (s.top > sky_top) {
                star = s;
                seen_at = number;
            }
    ASSERT_GT(seen_at, 0) << "no star fell";
    long long walk_from_ms =
        std::max(times[static_cast<size_t>(seen_at) - 1].time_ms, left_until_ms) + 100;
    int rest_x = find_owl(missed.frame(frame_at(times, walk_from_ms) - 1), mirrored(owl));
    ASSERT_GE(rest_x, 0);
    // Centred under the star, to within a step.
    int steps = static_cast<int>(
        std::lround((star.centre_x() - owl_width / 2 - rest_x) / static_cast<double>(owl_step)));
    ASSERT_GT(steps, 0);
    std::vector<std::string> under = away;
    under.insert(under.end(), {"--key", seconds_text(walk_from_ms / 1000.0) + ":Right:" +
                                            seconds_text(steps / frames_per_second)});
    Recording caught;
    ASSERT_TRUE(record(caught, under));
    ASSERT_EQ(caught.exit_code, 0) << caught.errors;
    // Alike in time up to the catch at least: the play that walked away
    // ends its round sooner.
    std::vector<RecordedFrameTime> caught_times = caught.times();

    // Walked back right it faces right again, under the star.
    int walked = frame_at(times, walk_from_ms + steps * 1000 / 60 + 100);
    int under_x = find_owl(caught.frame(walked), owl);
    EXPECT_GE(star.centre_x(), under_x + owl_step) << "frame " << walked;
    EXPECT_LT(star.centre_x(), under_x + owl_width - owl_step) << "frame " << walked;

    // The score counts the catch the moment the star reaches the owl; the
    // play that walked away still shows none then.
    int scored = 0;
    for (int number = walked; number <= static_cast<int>(caught_times.size()) && scored == 0;
         ++number)
        if (!score_fault(caught.frame(number), 0).empty())
            scored = number;
    ASSERT_GT(scored, 0) << "the star was never caught";
    ASSERT_GE(caught_times.size(), static_cast<size_t>(scored));
    ASSERT_EQ(caught_times[static_cast<size_t>(scored) - 1].time_ms,
              times[static_cast<size_t>(scored) - 1].time_ms);
    RgbFrame before = caught.frame(scored - 1);
    EXPECT_EQ(score_fault(caught.frame(scored), 1), "");
    EXPECT_EQ(score_fault(missed.frame(scored), 0), "");
    // The lowest star came down on the owl and is gone with the catch.
    std::vector<SeenStar> coming = falling_stars(before);
    std::vector<SeenStar> left = falling_stars(caught.frame(scored));
    ASSERT_FALSE(coming.empty());
    EXPECT_GE(coming[0].bottom, catch_top - 1);
    EXPECT_TRUE(coming[0].centre_x() >= under_x && coming[0].centre_x() < under_x + owl_width);
    EXPECT_TRUE(left.empty() || left[0].bottom < coming[0].bottom) << "the caught star stays";

    // The sound: the same music in both plays until the catch, and from
    // there the chime's own samples on top of it.
    RecordedSound with_chime = caught.sound(), music = missed.sound();
    ASSERT_TRUE(with_chime.ok && music.ok);
    ASSERT_EQ(with_chime.samples.size(), music.samples.size());
    WaveSound chime = read_wave_file(built_program("chime.wav"));
    ASSERT_TRUE(chime.ok) << chime.error;
    ASSERT_EQ(chime.channels, 2);
    ASSERT_EQ(chime.rate, with_chime.rate);
    long first_difference = -1;
    for (size_t i = 0; i < music.samples.size() && first_difference < 0; ++i)
        if (with_chime.samples[i] != music.samples[i])
            first_difference = static_cast<long>(i / 2);
    ASSERT_GE(first_difference, 0) << "no chime";
    long chime_start = first_difference - first_sound_frame(chime, 0.0f);
    long catch_sample = times[static_cast<size_t>(scored) - 1].time_ms * with_chime.rate / 1000;
    EXPECT_GE(chime_start, catch_sample - with_chime.rate / 100) << "heard before the catch";
    EXPECT_LE(chime_start, catch_sample + with_chime.rate * 3 / 100) << "heard late";
    double product = 0, added_energy = 0, chime_energy = 0, music_energy = 0, mixed_energy = 0;
    size_t chime_end = static_cast<size_t>(chime_start + chime.frames()) * 2;
    ASSERT_LT(chime_end + with_chime.rate / 2, music.samples.size());
    for (size_t i = 0; i < static_cast<size_t>(chime.frames()) * 2; ++i) {
        size_t at_sample = static_cast<size_t>(chime_start) * 2 + i;
        double added = (with_chime.samples[at_sample] - music.samples[at_sample]) / 32768.0;
        double own = chime.samples[i];
        product += added * own;
        added_energy += added * added;
        chime_energy += own * own;
        music_energy += std::pow(music.samples[at_sample] / 32768.0, 2);
        mixed_energy += std::pow(with_chime.samples[at_sample] / 32768.0, 2);
    }
    double likeness = product / std::sqrt(added_energy * chime_energy);
    EXPECT_GT(likeness, 0.99) << "what came with the catch is not the chime";
    EXPECT_GT(mixed_energy, 1.5 * music_energy) << "the chime is drowned by the music";
    EXPECT_GT(music_energy, 0) << "the music stopped";
    // Once: the music alone again after it.
    auto after = static_cast<long>(chime_end);
    EXPECT_TRUE(std::equal(music.samples.begin() + after,
                           music.samples.begin() + after + with_chime.rate / 2,
                           with_chime.samples.begin() + after));
    std::printf("walked back with --key %s; caught at frame %d (%lld ms), the chime from sample "
                "%ld, %.4f alike, %.1f times the music's energy\n",
                under.back().c_str(), scored, times[static_cast<size_t>(scored) - 1].time_ms,
                chime_start, likeness, mixed_energy / music_energy);
}

}  // namespace
