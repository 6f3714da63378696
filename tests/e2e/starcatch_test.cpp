// starcatch played on a real X server with real keys: its title screen as
// the recorder draws it, Space to play, the owl walking right and then left,
// mirrored, for as long as an arrow is held down, a star caught by watching
// the screen and walking under it until the score counts it, the chime heard
// in what OpenAL Soft's wave writer wrote, and Escape ending the game at once.
#include "tests/support/process.h"
#include "tests/support/recording_files.h"
#include "tests/support/starcatch_screens.h"
#include "tests/support/wave_file.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace starcatch;

// Bounds for a busy machine: llvmpipe draws every frame on shared cores.
constexpr int start_timeout_ms = 60000;
constexpr int screen_timeout_ms = 30000;
constexpr int catch_timeout_ms = 60000;
// The prompt's row, where a round's end would ask for a key.
constexpr int prompt_row = 30;

// The frame the game's window shows: the window is the frame's size, or a
// whole multiple of it with each frame pixel a square block of one colour;
// width 0 while it shows no such picture.
RgbFrame frame_on_screen(XClient& x, XWindowId window)
{
    RgbFrame frame;
    int left = 0, top = 0, width = 0, height = 0;
    if (!x.window_geometry(window, &left, &top, &width, &height))
        return frame;
    int scale = width / frame_width;
    if (scale < 1 || width != scale * frame_width || height != scale * frame_height)
        return frame;
    std::vector<uint32_t> shot =
        x.screenshot_area(left, top, scale * frame_width, scale * frame_height);
    if (shot.empty())
        return frame;
    frame.pixels.resize(static_cast<size_t>(frame_width) * frame_height);
    const size_t stride = static_cast<size_t>(scale) * frame_width;
    for (int y = 0; y < frame_height; ++y)
        for (int fx = 0; fx < frame_width; ++fx) {
            size_t corner = static_cast<size_t>(scale * y) * stride + scale * fx;
            uint32_t pixel = shot[corner];
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    if (shot[corner + dy * stride + dx] != pixel)
                        return RgbFrame{};
            frame.pixels[static_cast<size_t>(y) * frame_width + fx] = pixel;
        }
    frame.width = frame_width;
    frame.height = frame_height;
    return frame;
}

// Reads the screen every few milliseconds until a whole frame satisfies
// condition; that frame, or width 0 when timeout_ms passed first.
RgbFrame wait_for_screen(XClient& x, XWindowId window,
                         const std::function<bool(const RgbFrame&)>& condition, int timeout_ms)
{
    for (long long until = monotonic_ms() + timeout_ms; monotonic_ms() < until;
         usleep(5 * 1000)) {
        RgbFrame frame = frame_on_screen(x, window);
        if (frame.width != 0 && condition(frame))
            return frame;
    }
    return RgbFrame{};
}

// The game on the private display, its sound written by OpenAL Soft's
// wave writer in the format the recorder writes.
struct LiveGame {
    std::string folder;
    std::string wave_path;
    std::unique_ptr<XClient> x;
    ChildProcess child;
    long long wave_opened_ms = -1;  // when the writer's file appeared
    XWindowId window = 0;

    void start()
    {
        char name[] = "/tmp/starcatch-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        wave_path = folder + "/out.wav";
        std::string config = folder + "/alsoft.conf";
        std::ofstream(config) << "[general]\ndrivers=wave\nfrequency=44100\nsample-type=int16\n"
                                 "dither=false\n[wave]\nfile="
                              << wave_path << "\n";
        std::string display = private_display();
        x = std::make_unique<XClient>(display);
        ASSERT_NE(x->display, nullptr);
        // Started from elsewhere: it finds its pictures and sounds beside
        // its own file.
        child = ChildProcess::start(
            built_program("starcatch"), {},
            {{"DISPLAY", display}, {"ALSOFT_CONF", config}, {"ALSOFT_DRIVERS", "wave"}}, "/");
        // The audio device opens first of all, before the window.
        for (long long until = monotonic_ms() + start_timeout_ms;
             wave_opened_ms < 0 && monotonic_ms() < until; usleep(1000))
            if (std::filesystem::exists(wave_path))
                wave_opened_ms = monotonic_ms();
        ASSERT_GE(wave_opened_ms, 0) << "no wave file: " << child.stderr_text();
        window = x->wait_for_window("Untitled", start_timeout_ms);
        ASSERT_NE(window, 0u) << child.stderr_text();
        ASSERT_TRUE(x->wait_until_viewable(window, screen_timeout_ms));
        // Without a window manager keys reach only the focused window.
        x->focus(window);
    }

    // The sample frame of the wave file that stood for the monotonic time ms.
    long wave_frame_at(long long ms, int rate) const { return (ms - wave_opened_ms) * rate / 1000; }

    // Waits until the writer, which writes as the sound plays, has written
    // the sound of the monotonic time ms (44,100 frames of 4 bytes a
    // second, after a header of less than 100 bytes).
    bool wave_written_past(long long ms, int timeout_ms) const
    {
        const uintmax_t bytes = 100 + static_cast<uintmax_t>(wave_frame_at(ms, 44100)) * 4;
        for (long long until = monotonic_ms() + timeout_ms; monotonic_ms() < until; usleep(5000)) {
            std::error_code error;
            if (std::filesystem::file_size(wave_path, error) >= bytes && !error)
                return true;
        }
        return false;
    }

    ~LiveGame()
    {
        child.kill_now();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
};

// Where frame shows the owl: its left edge, and whether it is mirrored;
// x -1 when a star covers it.
struct OwlSeen {
    int x = -1;
    bool mirrored = false;
};

OwlSeen owl_on(const RgbFrame& frame, const RgbFrame& owl)
{
    int x = find_owl(frame, owl);
    if (x >= 0)
        return {x, false};
    return {find_owl(frame, mirrored(owl)), true};
}

// The arrow held down, one at a time, so that a release is never lost.
struct Arrows {
    XClient& x;
    std::string held;
    void hold(const std::string& arrow)
    {
        if (arrow == held)
            return;
        if (!held.empty())
            x.key_up(held);
        if (!arrow.empty())
            x.key_down(arrow);
        held = arrow;
    }
    ~Arrows() { hold(""); }
};

// Energy of the stereo samples of sound from frame first, frames long.
double energy(const WaveSound& sound, long first, long frames)
{
    double sum = 0;
    for (long i = first * 2; i < (first + frames) * 2; ++i)
        sum += static_cast<double>(sound.samples[static_cast<size_t>(i)]) *
               sound.samples[static_cast<size_t>(i)];
    return sum;
}

// How alike sound is to chime from frame at: 1 when it is the chime alone,
// scaled.
double likeness(const WaveSound& sound, const WaveSound& chime, long at)
{
    double product = 0, own = 0, heard = 0;
    for (size_t i = 0; i < chime.samples.size(); ++i) {
        double s = sound.samples[static_cast<size_t>(at) * 2 + i];
        product += s * chime.samples[i];
        own += static_cast<double>(chime.samples[i]) * chime.samples[i];
        heard += s * s;
    }
    return heard > 0 ? product / std::sqrt(own * heard) : 0;
}

TEST(StarcatchLive, TitleWalkBothWaysCatchAStarAndEscape)
{
    // What the screens look like: the title, the owl at the start of play
    // and the status bar once a star is caught. The owl stands where the
    // first star comes down.
    Recording recording;
    ASSERT_TRUE(recording.run({"--seconds", "6", "--key", "0.5"}, 120000, {},
                              built_program("starcatch-record")));
    ASSERT_EQ(recording.exit_code, 0) << recording.errors;
    RgbFrame title = recording.frame(1);
    ASSERT_EQ(text_fault(title, text_x(36), text_y(4), "STARCATCH"), "");
    int frames = static_cast<int>(recording.times().size());
    RgbFrame owl, status_scored;
    for (int number = 2; number <= frames && status_scored.width == 0; ++number) {
        RgbFrame frame = recording.frame(number);
        if (owl.width == 0 && frame.at(0, frame_height / 2) == sky)
            owl = owl_area(frame, owl_start_x);
        if (score_fault(frame, 1).empty())
            status_scored = crop(frame, 0, 0, status_width, status_height);
    }
    ASSERT_NE(owl.width, 0) << "the recorded play never started";
    ASSERT_NE(status_scored.width, 0) << "the recorded play caught nothing";

    LiveGame game;
    ASSERT_NO_FATAL_FAILURE(game.start());
    XClient& x = *game.x;
    RgbFrame frame = wait_for_screen(
        x, game.window, [&](const RgbFrame& f) { return f == title; }, start_timeout_ms);
    ASSERT_NE(frame.width, 0) << "the title screen never showed as recorded";

    x.type_key("space");
    frame = wait_for_screen(
        x, game.window, [&](const RgbFrame& f) { return find_owl(f, owl) == owl_start_x; },
        screen_timeout_ms);
    ASSERT_NE(frame.width, 0) << "Space did not start the play";
    EXPECT_EQ(score_fault(frame, 0), "");

    // Held right, the owl walks right facing right; held left, back left
    // drawn mirrored: from the first sighting facing the key's way every
    // one faces it and stands further that way, by 70 pixels in the end.
    struct Walk {
        const char* arrow;
        int direction;
        bool mirrored;
    } walks[] = {{"Right", 1, false}, {"Left", -1, true}};
    int owl_x = owl_start_x;
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.arrow);
        std::vector<OwlSeen> seen;  // facing the key's way and after
        x.key_down(walk.arrow);
        frame = wait_for_screen(
            x, game.window,
            [&](const RgbFrame& f) {
                OwlSeen now = owl_on(f, owl);
                if (now.x < 0 || (seen.empty() && now.mirrored != walk.mirrored))
                    return false;
                seen.push_back(now);
                return (now.x - seen.front().x) * walk.direction >= 70;
            },
            screen_timeout_ms);
        x.key_up(walk.arrow);
        ASSERT_NE(frame.width, 0) << "the owl did not walk";
        for (size_t i = 1; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].mirrored, walk.mirrored) << "at " << seen[i].x;
            EXPECT_GE((seen[i].x - seen[i - 1].x) * walk.direction, 0) << "at " << seen[i].x;
        }
        owl_x = seen.back().x;
    }

    // Walk under the lowest star that can still be reached until the score
    // counts one: the arrow toward it held while it is off the owl's middle.
    long long caught_at = -1;
    {
        Arrows arrows{x, ""};
        frame = wait_for_screen(
            x, game.window,
            [&](const RgbFrame& f) {
                if (!score_fault(f, 0).empty())
                    return true;
                OwlSeen now = owl_on(f, owl);
                if (now.x >= 0)
                    owl_x = now.x;
                int middle = owl_x + owl_width / 2;
                std::vector<SeenStar> stars = falling_stars(f);
                const SeenStar* target = nullptr;
                for (const SeenStar& star : stars) {
                    // Rows it falls before the catch, at up to 3 a frame,
                    // against the frames the owl needs at 7 pixels each.
                    int frames_left = (catch_top - 1 - star.bottom) / 3;
                    if (std::abs(star.centre_x() - middle) / 7 <= frames_left + 1) {
                        target = &star;
                        break;
                    }
                }
                if (!target && !stars.empty())
                    target = &stars.front();
                int off = target ? target->centre_x() - middle : 0;
                arrows.hold(off > 6 ? "Right" : off < -6 ? "Left" : "");
                return false;
            },
            catch_timeout_ms);
        caught_at = monotonic_ms();
        ASSERT_NE(frame.width, 0) << "no star caught; "
                                  << (game.child.running()
                                          ? score_fault(frame_on_screen(x, game.window), 0)
                                          : "the game has ended");
    }
    EXPECT_EQ(score_fault(frame, 1), "");
    EXPECT_TRUE(crop(frame, 0, 0, status_width, status_height) == status_scored)
        << "the status bar is not the recorded one after a catch";

    // The chime plays out before the end.
    ASSERT_TRUE(game.wave_written_past(caught_at + 1500, screen_timeout_ms));

    // Escape ends the game at once: no end prompt, exit code 0.
    x.type_key("Escape");
    bool ended = false, prompted = false;
    int code = -1;
    for (long long until = monotonic_ms() + screen_timeout_ms; !ended && monotonic_ms() < until;
         ended = game.child.wait_for_exit(5, &code)) {
        RgbFrame now = frame_on_screen(x, game.window);
        prompted = prompted || (now.width != 0 &&
                                text_fault(now, 0, text_y(prompt_row), "Press any key").empty());
    }
    ASSERT_TRUE(ended) << "Escape did not end the game";
    EXPECT_EQ(code, 0) << game.child.stderr_text();
    EXPECT_FALSE(prompted) << "Escape showed the end prompt";

    // The loudest third of a second written is the chime over the music,
    // right after the catch; nothing as loud came before it.
    WaveSound sound = read_wave_file(game.wave_path);
    ASSERT_TRUE(sound.ok) << sound.error;
    WaveSound chime = read_wave_file(built_program("chime.wav"));
    ASSERT_TRUE(chime.ok) << chime.error;
    ASSERT_EQ(sound.rate, chime.rate);
    ASSERT_EQ(sound.channels, 2);
    const long block = sound.rate / 100;
    const long length = chime.frames();
    ASSERT_GT(sound.frames(), length);
    long loudest = 0;
    double loudest_energy = 0;
    std::vector<double> energies;
    for (long at = 0; at + length <= sound.frames(); at += block) {
        energies.push_back(energy(sound, at, length));
        if (energies.back() > loudest_energy) {
            loudest_energy = energies.back();
            loudest = at;
        }
    }
    long caught_frame = game.wave_frame_at(caught_at, sound.rate);
    EXPECT_GE(loudest, caught_frame - sound.rate) << "the loudest sound came before the catch";
    EXPECT_LE(loudest, caught_frame + 3 * sound.rate) << "no chime soon after the catch";
    // It begins within a few blocks of the loudest stretch's start.
    double best = 0;
    for (long at = std::max(0L, loudest - 10 * block);
         at <= std::min(sound.frames() - length, loudest + 10 * block); ++at)
        best = std::max(best, likeness(sound, chime, at));
    EXPECT_GT(best, 0.75) << "the loudest sound is not the chime";
    // Stretches that end half a second before it.
    double loudest_before = 0;
    for (size_t i = 0; static_cast<long>(i) * block + length < loudest - sound.rate / 2; ++i)
        loudest_before = std::max(loudest_before, energies[i]);
    EXPECT_LT(loudest_before, loudest_energy / 2) << "as loud as the chime before it";
    std::printf("the catch seen at %.2f s of the wave; the chime's stretch at %.2f s, %.2f alike, "
                "%.2f times as loud as anything before\n",
                static_cast<double>(caught_frame) / sound.rate,
                static_cast<double>(loudest) / sound.rate, best, loudest_energy / loudest_before);
}

}  // namespace
