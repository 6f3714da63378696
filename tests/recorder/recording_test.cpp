// demo-record as a user runs it: identical files from identical runs, the
// caption as frame 1, the music at exactly two seconds of recording time,
// the end prompt and the end through typed keys, the 60-per-second video and
// its sound, refused options, and failures that are never called a success:
// a full disk, a script that stopped at an error, links in the output
// folder and an interrupted recording.
#include "runtime/sound/sound_open.h"
#include "runtime/sound/sound_state.h"
#include "runtime/text/builtin_font.h"
#include "tests/recorder/recorder_checks.h"
#include "tests/support/recording_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t white = 0xFFFFFF;
constexpr int frame_width = 640;
constexpr int frame_height = 480;

// Pixel (x, y) of text drawn in the 8x16 font at (left, top), white on black,
// or -1 outside the text.
int64_t text_pixel(const std::string& text, int left, int top, int x, int y)
{
    if (y < top || y >= top + 16 || x < left || x >= left + 8 * static_cast<int>(text.size()))
        return -1;
    uint8_t code = static_cast<uint8_t>(text[static_cast<size_t>((x - left) / 8)]);
    uint8_t bits = builtin_font_16_packed[static_cast<size_t>(code) * 16 + (y - top)];
    return (bits & (0x80 >> ((x - left) % 8))) != 0 ? white : 0;
}

// Pixels of frame that differ from text on black, counted over the rows
// from top_row to bottom_row.
int text_screen_mismatches(const RgbFrame& frame, const std::string& text, int left, int top,
                           int top_row, int bottom_row)
{
    int mismatches = 0;
    for (int y = top_row; y <= bottom_row; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            int64_t expected = text_pixel(text, left, top, x, y);
            if (frame.at(x, y) != static_cast<uint32_t>(expected < 0 ? 0 : expected))
                ++mismatches;
        }
    }
    return mismatches;
}

// The first sample frame in which either channel is not zero, or -1.
long first_sound(const std::vector<int16_t>& left, const std::vector<int16_t>& right)
{
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] != 0 || (i < right.size() && right[i] != 0))
            return static_cast<long>(i);
    }
    return -1;
}

// Where the music itself starts: the decoder gives a few silent samples
// before the first sound.
long music_leading_silence()
{
    std::ifstream file(std::string(TEST_BIN_DIR) + "/vornak2.mp3", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    sound.reset();
    SoundHandle handle = sound_open_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    const SoundEntry* entry = sound.sound_table.get(handle);
    const SoundData* data = entry ? sound.sound_data_table.get(entry->data) : nullptr;
    long silence = data ? first_sound(data->left, data->right) : -1;
    sound.reset();
    return silence;
}

// The frame files in dir that are empty or do not decode.
std::vector<std::string> broken_frames(const Recording& recording)
{
    std::vector<std::string> broken;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(recording.dir, error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("frame-", 0) != 0 || !entry.is_regular_file())
            continue;
        if (recording.frame(std::stoi(name.substr(6, 6))).width != frame_width)
            broken.push_back(name);
    }
    return broken;
}

std::string file_text(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

TEST(Recorder, TwoRunsWithTheSameOptionsWriteTheSameBytes)
{
    // Through the pause, phase 1, the clear to phase 2 and the prompt after a
    // key in phase 2.
    std::vector<std::string> args = {"--frames", "420", "--key", "7.5"};
    Recording first, second;
    ASSERT_TRUE(first.run(args));
    ASSERT_TRUE(second.run(args));
    ASSERT_EQ(first.exit_code, 0) << first.errors;
    ASSERT_EQ(second.exit_code, 0) << second.errors;
    ASSERT_EQ(first.times().size(), 420u);
    EXPECT_EQ(first.bytes("frames.tsv"), second.bytes("frames.tsv"));
    EXPECT_GT(first.bytes("audio.wav").size(), 44u + 7 * 44100 * 4);
    EXPECT_TRUE(first.bytes("audio.wav") == second.bytes("audio.wav"));
    int differing = 0;
    for (int number = 1; number <= 420; ++number) {
        std::string a = first.bytes(Recording::frame_name(number));
        ASSERT_FALSE(a.empty()) << "frame " << number;
        if (a != second.bytes(Recording::frame_name(number)))
            ++differing;
    }
    EXPECT_EQ(differing, 0);
}

TEST(Recorder, TwoVideoRunsWithTheSameOptionsWriteTheSameBytes)
{
    // Through the caption's pause into the animation and the music.
    const bool have_ffmpeg = std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
    for (std::string format : {"y4m", "mp4"}) {
        SCOPED_TRACE(format);
        if (format == "mp4" && !have_ffmpeg)
            continue;
        std::vector<std::string> args = {"--seconds", "2.5", "--format", format};
        Recording first, second;
        ASSERT_TRUE(first.run(args));
        ASSERT_TRUE(second.run(args));
        ASSERT_EQ(first.exit_code, 0) << first.errors;
        ASSERT_EQ(second.exit_code, 0) << second.errors;
        for (std::string name : {"demo." + format, std::string("audio.wav"), std::string("frames.tsv")}) {
            std::string a = first.bytes(name);
            EXPECT_FALSE(a.empty()) << name;
            EXPECT_TRUE(a == second.bytes(name)) << name;
        }
    }
}

TEST(Recorder, CaptionIsFrameOneAndTheMusicStartsAtTwoSeconds)
{
    Recording recording;
    ASSERT_TRUE(recording.run({"--frames", "20"}));
    ASSERT_EQ(recording.exit_code, 0) << recording.errors;

    RgbFrame caption = recording.frame(1);
    ASSERT_EQ(caption.width, frame_width);
    ASSERT_EQ(caption.height, frame_height);
    // Row 15, column 30: x 232, y 224; everything else black.
    EXPECT_EQ(text_screen_mismatches(caption, "'Vazizuvo Rezo'", 232, 224, 0, frame_height - 1), 0);

    // The caption stands through the pause; the loop's first display shows
    // it once more, and its first drawing follows at the same moment.
    std::vector<RecordedFrameTime> times = recording.times();
    ASSERT_GE(times.size(), 4u);
    EXPECT_EQ(times[0].time_ms, 0);
    EXPECT_EQ(times[1].time_ms, 2000);
    EXPECT_EQ(times[2].time_ms, 2000);
    EXPECT_EQ(recording.frame(2), caption);
    EXPECT_NE(recording.frame(3), caption);
    for (size_t i = 3; i < times.size(); ++i) {
        long long step = times[i].time_ms - times[i - 1].time_ms;
        EXPECT_TRUE(step == 16 || step == 17) << "frame " << times[i].number << ": " << step;
    }

    RecordedSound sound = recording.sound();
    ASSERT_TRUE(sound.ok);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.rate, 44100);
    EXPECT_EQ(sound.bits, 16);
    std::vector<int16_t> left, right;
    for (long i = 0; i < sound.frames(); ++i) {
        left.push_back(sound.samples[static_cast<size_t>(i) * 2]);
        right.push_back(sound.samples[static_cast<size_t>(i) * 2 + 1]);
    }
    long silence = music_leading_silence();
    ASSERT_GE(silence, 0) << "the music could not be decoded";
    EXPECT_EQ(first_sound(left, right), 88200 + silence);
    // The recording ends when frame 21 would have been shown, 18 passes
    // after frame 3.
    EXPECT_EQ(sound.frames(), (2000 + 18 * 1000 / 60) * 441 / 10);
}

TEST(Recorder, AKeyShowsThePromptAndASecondKeyEndsTheRecording)
{
    Recording recording;
    ASSERT_TRUE(recording.run({"--frames", "2000", "--key", "5", "--key", "6"}));
    ASSERT_EQ(recording.exit_code, 0) << recording.errors;
    std::vector<RecordedFrameTime> times = recording.times();
    ASSERT_GT(times.size(), 10u);
    ASSERT_LT(times.size(), 2000u) << "the second key did not end the program";
    const RecordedFrameTime& last = times.back();
    EXPECT_GE(last.time_ms, 5900);
    EXPECT_LE(last.time_ms, 6100);

    // Frames of the animation up to the key, the prompt from within about
    // 50 ms after it.
    int first_prompt = 0;
    for (const RecordedFrameTime& row : times) {
        if (row.time_ms < 5000)
            continue;
        RgbFrame frame = recording.frame(row.number);
        bool prompt = text_screen_mismatches(frame, "Press any key to continue", 0, 464, 464,
                                             frame_height - 1) == 0;
        if (prompt && first_prompt == 0)
            first_prompt = row.number;
        if (first_prompt != 0) {
            EXPECT_TRUE(prompt) << "frame " << row.number << " lost the prompt";
        }
    }
    ASSERT_NE(first_prompt, 0) << "no frame shows the prompt";
    EXPECT_LE(times[static_cast<size_t>(first_prompt) - 1].time_ms, 5050);
    // Above the prompt the last animation frame stays: phase 1's green.
    uint32_t corner = recording.frame(last.number).at(639, 0);
    EXPECT_TRUE((corner & 0xFF00FF) == 0 && (corner & 0x00FF00) != 0) << std::hex << corner;

    // The housekeeping pass after the second key ends the recording.
    RecordedSound sound = recording.sound();
    ASSERT_TRUE(sound.ok);
    EXPECT_GE(sound.frames(), 6000 * 441 / 10);
    EXPECT_LE(sound.frames(), 6050 * 441 / 10);
}

TEST(Recorder, VideoHoldsTheCaptionForTwoSecondsAtSixtyFramesASecond)
{
    Recording recording;
    ASSERT_TRUE(recording.run({"--frames", "30", "--format", "y4m"}));
    ASSERT_EQ(recording.exit_code, 0) << recording.errors;
    std::string video = recording.bytes("demo.y4m");
    std::string header = "YUV4MPEG2 W640 H480 F60:1 Ip A1:1 C444\n";
    ASSERT_EQ(video.compare(0, header.size(), header), 0);
    size_t frame_bytes = 6 + 640 * 480 * 3;
    ASSERT_EQ((video.size() - header.size()) % frame_bytes, 0u);
    size_t count = (video.size() - header.size()) / frame_bytes;
    RecordedSound sound = recording.sound();
    ASSERT_TRUE(sound.ok);
    // The video lasts as long as the sound, to the nearest 60th of a second.
    long long length_ms = sound.frames() * 1000 / 44100;
    EXPECT_EQ(static_cast<long long>(count), (length_ms * 60 + 500) / 1000);
    auto video_frame = [&](size_t n) {
        return video.substr(header.size() + n * frame_bytes, frame_bytes);
    };
    ASSERT_GT(count, 121u);
    for (size_t n = 1; n < 120; ++n)
        ASSERT_EQ(video_frame(n), video_frame(0)) << "video frame " << n;
    EXPECT_NE(video_frame(120), video_frame(0)) << "the animation starts at 2.000 s";
}

TEST(Recorder, Mp4HasVideoAtSixtyFramesASecondAndSound)
{
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    Recording recording;
    ASSERT_TRUE(recording.run({"--seconds", "3", "--format", "mp4"}));
    ASSERT_EQ(recording.exit_code, 0) << recording.errors;
    EXPECT_EQ(recording.sound().frames(), 3 * 44100);
    std::string command = "ffprobe -v error -show_entries stream=codec_type,width,height,r_frame_rate "
                          "-of compact " + recording.path("demo.mp4");
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string streams;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        streams += buffer;
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_NE(streams.find("codec_type=video|width=640|height=480|r_frame_rate=60/1"),
              std::string::npos)
        << streams;
    EXPECT_NE(streams.find("codec_type=audio"), std::string::npos) << streams;
    EXPECT_EQ(hidden_files(recording.dir), std::vector<std::string>{});
}

TEST(Recorder, WithoutFfmpegTheMp4BecomesFramesAndSound)
{
    Recording recording;
    ASSERT_TRUE(recording.run({"--frames", "5", "--format", "mp4"}, 30000,
                              {{"PATH", "/nonexistent"}}));
    ASSERT_EQ(recording.exit_code, 0) << recording.errors;
    EXPECT_NE(recording.errors.find("ffmpeg is not installed"), std::string::npos)
        << recording.errors;
    EXPECT_EQ(recording.frame(5).width, frame_width);
    EXPECT_TRUE(recording.sound().ok);
    EXPECT_FALSE(std::filesystem::exists(recording.path("demo.mp4")));
}

// A copy of the recorder beside the demo's media except those named.
struct RecorderCopy {
    std::string dir;
    explicit RecorderCopy(const std::vector<std::string>& left_out)
    {
        char name[] = "/tmp/recorder-copy-XXXXXX";
        if (!mkdtemp(name))
            return;
        dir = name;
        for (std::string file : {"demo-record", "zqhoh.png", "zqvari.png", "vornak2.mp3"}) {
            if (std::find(left_out.begin(), left_out.end(), file) == left_out.end())
                std::filesystem::copy_file(built_program(file), dir + "/" + file);
        }
    }
    ~RecorderCopy()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string program() const { return dir + "/demo-record"; }
};

TEST(Recorder, AnErrorInTheScriptEndsTheRecordingAfterItsDialog)
{
    RecorderCopy copy({"zqvari.png"});
    Recording recording;
    ASSERT_TRUE(recording.run({"--frames", "100"}, 30000, {}, copy.program()));
    // The demo ends with 0 there; a recording that stopped short does not.
    EXPECT_EQ(recording.exit_code, 1) << recording.errors;
    // The first phase-1 pass draws the missing picture at line 67.
    EXPECT_NE(recording.errors.find("Unhandled Error #258"), std::string::npos) << recording.errors;
    EXPECT_NE(recording.errors.find("Line: 67"), std::string::npos) << recording.errors;
    EXPECT_EQ(recording.times().size(), 2u);
    EXPECT_NE(recording.errors.find("demo-record: the script stopped with error 258 (Invalid "
                                    "handle) at line 67 after 2 frames"),
              std::string::npos)
        << recording.errors;
    EXPECT_EQ(recording.errors.find("Recorded"), std::string::npos) << recording.errors;
}

TEST(Recorder, WithoutItsMusicTheDemoIsRecordedSilent)
{
    RecorderCopy copy({"vornak2.mp3"});
    Recording recording;
    ASSERT_TRUE(recording.run({"--frames", "150"}, 30000, {}, copy.program()));
    ASSERT_EQ(recording.exit_code, 0) << recording.errors;
    EXPECT_EQ(recording.times().size(), 150u);
    RecordedSound sound = recording.sound();
    ASSERT_TRUE(sound.ok);
    EXPECT_GT(sound.frames(), 4 * 44100);
    EXPECT_EQ(std::count(sound.samples.begin(), sound.samples.end(), 0),
              static_cast<long>(sound.samples.size()));
}

TEST(Recorder, RefusesBadOptions)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "0"}, {"--frames", "-3"}, {"--seconds", "x"}, {"--format", "gif"},
        {"--key"},         {"--frames", "5", "--seconds", "1"},   {"--fps", "30"},
        // Shorter than one frame: nothing would be recorded.
        {"--seconds", "0.0004"}, {"--seconds", "0.016"}, {"--shift", "soon"},
    };
    for (const auto& args : cases) {
        Recording recording;
        ASSERT_TRUE(recording.run(args, 10000));
        EXPECT_EQ(recording.exit_code, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_NE(recording.errors.find("usage:"), std::string::npos);
    }
}

TEST(Recorder, AFailedWriteStopsTheRecordingAndSaysWhichFileAndWhy)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        rlim_t file_size_limit;
        std::string frame_taken_by_a_folder;  // a frame's name made unwritable
        std::string file_and_reason;
    };
    // Each file may hold at most the limit: the sound fills 64 KiB within
    // the pause, a y4m video frame alone is 900 KiB.
    const Case cases[] = {
        {"full disk under the sound", {"--frames", "200"}, 64 * 1024, "",
         "audio.wav: File too large"},
        {"full disk under the video", {"--frames", "200", "--format", "y4m"}, 512 * 1024, "",
         "demo.y4m: File too large"},
        {"a frame that cannot be written", {"--frames", "200"}, 0, "frame-000005.png",
         "frame-000005.png: Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording;
        recording.file_size_limit = c.file_size_limit;
        if (!c.frame_taken_by_a_folder.empty()) {
            std::filesystem::create_directories(recording.path(c.frame_taken_by_a_folder) + "/x");
        }
        ASSERT_TRUE(recording.run(c.args));
        EXPECT_EQ(recording.exit_code, 1) << recording.errors;
        EXPECT_NE(recording.errors.find("demo-record: cannot write " +
                                        recording.path(c.file_and_reason)),
                  std::string::npos)
            << recording.errors;
        EXPECT_EQ(recording.errors.find("Recorded"), std::string::npos) << recording.errors;
        // Stopped at the failure, not run on through all 200 frames; what
        // was written of them is whole.
        EXPECT_LT(recording.times().size(), 20u);
        EXPECT_EQ(broken_frames(recording), std::vector<std::string>{});
    }
}

TEST(Recorder, LinksInTheOutputFolderAreReplacedNotWrittenThrough)
{
    struct Case {
        std::vector<std::string> args;
        std::string video;  // the video file, if the format writes one
    };
    std::vector<Case> cases = {{{"--frames", "5"}, ""}, {{"--frames", "5", "--format", "y4m"}, "demo.y4m"}};
    if (std::system("command -v ffmpeg >/dev/null 2>&1") == 0)
        cases.push_back({{"--seconds", "0.5", "--format", "mp4"}, "demo.mp4"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        Recording outside;  // a folder the recording must not touch
        Recording recording;
        std::vector<std::string> names = {"audio.wav", "frames.tsv"};
        names.push_back(c.video.empty() ? "frame-000001.png" : c.video);
        for (const std::string& name : names) {
            std::ofstream(outside.path(name)) << "not the recorder's";
            // frames.tsv as a second name of the same file, the rest as
            // symbolic links.
            int made = name == "frames.tsv"
                           ? link(outside.path(name).c_str(), recording.path(name).c_str())
                           : symlink(outside.path(name).c_str(), recording.path(name).c_str());
            ASSERT_EQ(made, 0) << name;
        }
        ASSERT_TRUE(recording.run(c.args));
        ASSERT_EQ(recording.exit_code, 0) << recording.errors;
        for (const std::string& name : names) {
            EXPECT_EQ(file_text(outside.path(name)), "not the recorder's") << name;
            struct stat status = {};
            ASSERT_EQ(lstat(recording.path(name).c_str(), &status), 0) << name;
            EXPECT_TRUE(S_ISREG(status.st_mode) && status.st_nlink == 1) << name;
        }
        EXPECT_TRUE(recording.sound().ok);
        EXPECT_FALSE(recording.times().empty());
        if (c.video.empty())
            EXPECT_EQ(recording.frame(1).width, frame_width);
        else
            EXPECT_GT(recording.bytes(c.video).size(), 1000u);
    }
}

// The names of running processes whose command line mentions text.
std::vector<std::string> processes_naming(const std::string& text)
{
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::string command_line = file_text(entry.path().string() + "/cmdline");
        if (command_line.find(text) != std::string::npos)
            found.push_back(entry.path().filename().string() + ": " + command_line);
    }
    return found;
}

TEST(Recorder, ASecondSignalEndsAnMp4RecordingAtOnceLeavingNoScratchFiles)
{
    if (!command_exists("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    Recording recording;
    ChildProcess child = start_long_recording(recording, "mp4");
    ASSERT_TRUE(wait_until_recording(recording, "mp4", 60000)) << child.stderr_text();
    // Both signals are waiting when it goes on: it gets no time to finish
    // the video after the first.
    kill(child.pid, SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    kill(child.pid, SIGINT);
    kill(child.pid, SIGTERM);
    kill(child.pid, SIGCONT);
    int code = -1;
    ASSERT_TRUE(child.wait_for_exit(30000, &code));
    EXPECT_TRUE(code == 128 + SIGINT || code == 128 + SIGTERM) << code << child.stderr_text();
    EXPECT_EQ(child.stderr_text().find("Recorded"), std::string::npos) << child.stderr_text();
    EXPECT_EQ(hidden_files(recording.dir), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(recording.path("demo.mp4")));
    // The encoder went with it, writing nothing more.
    EXPECT_EQ(processes_naming(recording.dir), std::vector<std::string>{});
}

TEST(Recorder, ShiftDuringThePauseStartsTheAnimationWithoutAPrompt)
{
    Recording recording;
    ASSERT_TRUE(recording.run({"--frames", "60", "--shift", "0.5"}));
    ASSERT_EQ(recording.exit_code, 0) << recording.errors;
    std::vector<RecordedFrameTime> times = recording.times();
    ASSERT_EQ(times.size(), 60u);
    // The pause, two seconds without the Shift, ends within its next
    // 9 ms step; the loop shows the caption once more and draws on.
    EXPECT_GE(times[1].time_ms, 500);
    EXPECT_LT(times[1].time_ms, 510);
    RgbFrame caption = recording.frame(1);
    EXPECT_EQ(recording.frame(2), caption);
    EXPECT_NE(recording.frame(3), caption);
    // Shift makes no key entry: the animation runs on, with no prompt.
    RgbFrame last = recording.frame(60);
    EXPECT_NE(text_screen_mismatches(last, "Press any key to continue", 0, 464, 464,
                                     frame_height - 1),
              0);
    uint32_t corner = last.at(639, 0);
    EXPECT_TRUE((corner & 0xFF00FF) == 0 && (corner & 0x00FF00) != 0) << std::hex << corner;
}

}  // namespace
