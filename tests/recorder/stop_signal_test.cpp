// demo-record stopped from outside, as Ctrl+C in a terminal, a service
// manager or a terminal that goes away stop it: the recording ends as if its
// last frame had been the last one asked for, with every file whole as other
// programs read them, and it says how it ended.
#include "tests/recorder/recorder_checks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

namespace {

struct StopCase {
    int signal_number;
    std::string signal_name;
    std::string format;
};

TEST(RecorderStop, ASignalEndsTheRecordingAsIfItsLastFrameHadBeenAskedFor)
{
    if (!command_exists("soxi"))
        GTEST_SKIP() << "sox is not installed";
    const bool have_ffmpeg = command_exists("ffmpeg") && command_exists("ffprobe");
    const StopCase cases[] = {
        {SIGINT, "SIGINT", "png"},
        {SIGTERM, "SIGTERM", "png"},
        {SIGHUP, "SIGHUP", "png"},
        {SIGINT, "SIGINT", "mp4"},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.signal_name + " " + c.format);
        if (c.format == "mp4" && !have_ffmpeg)
            continue;
        Recording stopped;
        ChildProcess child = start_long_recording(stopped, c.format);
        ASSERT_TRUE(wait_until_recording(stopped, c.format, 60000)) << child.stderr_text();
        // To the whole process group, as a terminal sends Ctrl+C: ffmpeg
        // is in it too unless the recorder keeps it out.
        kill(-child.pid, c.signal_number);
        int code = -1;
        ASSERT_TRUE(child.wait_for_exit(60000, &code));
        std::string output = child.stderr_text();
        EXPECT_EQ(code, 128 + c.signal_number) << output;
        std::smatch said;
        ASSERT_TRUE(std::regex_search(
            output, said,
            std::regex("\ndemo-record: stopped by " + c.signal_name + " after ([0-9]+) frames\n$")))
            << output;
        const int frames = std::stoi(said[1]);
        std::smatch report;
        ASSERT_TRUE(std::regex_search(
            output, report, std::regex("Recorded ([0-9]+) frames, ([0-9]+)\\.([0-9]{3}) s")))
            << output;
        EXPECT_EQ(std::stoi(report[1]), frames);
        const long long length_ms = std::stoll(report[2]) * 1000 + std::stoll(report[3]);

        // frames.tsv: a whole line for each frame written, and no more.
        std::string table = stopped.bytes("frames.tsv");
        ASSERT_FALSE(table.empty());
        EXPECT_EQ(table.back(), '\n');
        std::vector<RecordedFrameTime> times = stopped.times();
        ASSERT_EQ(static_cast<int>(times.size()), frames);
        for (int i = 0; i < frames; ++i)
            ASSERT_EQ(times[static_cast<size_t>(i)].number, i + 1);
        EXPECT_LE(times.back().time_ms, length_ms);

        // audio.wav: sox finds in the header the samples the file holds,
        // those of the recording's length from frame 1's clock time.
        long long samples = std::atoll(command_output("soxi -s " + stopped.path("audio.wav")).c_str());
        std::error_code error;
        long long data_bytes =
            static_cast<long long>(std::filesystem::file_size(stopped.path("audio.wav"), error)) - 44;
        EXPECT_EQ(samples * 4, data_bytes);
        long long origin = times.front().clock_ms;
        EXPECT_EQ(samples, (origin + length_ms) * 441 / 10 - origin * 441 / 10);

        std::vector<std::string> compared = {"audio.wav", "frames.tsv"};
        if (c.format == "png") {
            std::vector<int> expected(static_cast<size_t>(frames));
            for (int i = 0; i < frames; ++i)
                expected[static_cast<size_t>(i)] = i + 1;
            EXPECT_EQ(frame_file_numbers(stopped.dir), expected);
            for (int number = 1; number <= frames; ++number)
                EXPECT_EQ(stopped.frame(number).width, 640) << "frame " << number;
            compared.push_back(Recording::frame_name(frames));
        } else {
            // ffprobe decodes every video frame: the 60-per-second video
            // lasts as long as the recording, the last frame seen for one
            // video frame at least, and the sound is there.
            int status = -1;
            std::string streams = command_output(
                "ffprobe -v error -count_frames -show_entries stream=codec_type,nb_read_frames "
                "-of csv=p=0 " + stopped.path("demo.mp4") + " 2>&1", &status);
            EXPECT_EQ(status, 0) << streams;
            std::smatch counted;
            ASSERT_TRUE(std::regex_match(streams, counted,
                                         std::regex("video,([0-9]+)\naudio,[0-9]+\n")))
                << streams;
            long long last_start = (times.back().time_ms * 60 + 500) / 1000;
            EXPECT_EQ(std::stoll(counted[1]), std::max((length_ms * 60 + 500) / 1000, last_start + 1));
            EXPECT_EQ(frame_file_numbers(stopped.dir), std::vector<int>{});
            compared.push_back("demo.mp4");
        }
        EXPECT_EQ(hidden_files(stopped.dir), std::vector<std::string>{});

        // Byte for byte what a recording of that many frames writes.
        Recording asked;
        ASSERT_TRUE(asked.run({"--frames", std::to_string(frames), "--format", c.format}));
        ASSERT_EQ(asked.exit_code, 0) << asked.errors;
        for (const std::string& name : compared) {
            std::string bytes = stopped.bytes(name);
            EXPECT_FALSE(bytes.empty()) << name;
            EXPECT_TRUE(bytes == asked.bytes(name)) << name;
        }
    }
}

}  // namespace
