// demo-record given media that would decode to gigabytes: a valid PNG of
// 20000 x 20000 pixels (300 KB) as the trail picture, and a WAV of six hours
// of 8,000 Hz sound (345 MB, nearly all of it a hole in the file) as the
// music. Each is refused as a damaged file is, and the recorder's peak memory,
// measured by the system when it ends, stays far below what decoding would
// take.
#include "tests/support/blank_png.h"
#include "tests/support/recording_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The demo itself, recorded, peaks near 80 MB; decoding either file whole
// takes over 3 GB.
constexpr long peak_limit_kib = 600 * 1024;

// Generous for a loaded machine: refused media start in under a second.
constexpr auto run_deadline = std::chrono::seconds(120);

// A copy of the recorder beside the demo's media, one of them replaced by
// the file write_media makes at the given path.
struct RecorderWithMedia {
    std::string dir;

    template <typename WriteMedia>
    RecorderWithMedia(const std::string& replaced, WriteMedia write_media)
    {
        char name[] = "/tmp/oversized-media-XXXXXX";
        if (!mkdtemp(name))
            return;
        dir = name;
        for (std::string file : {"demo-record", "zqhoh.png", "zqvari.png", "vornak2.mp3"}) {
            if (file != replaced)
                std::filesystem::copy_file(built_program(file), dir + "/" + file);
        }
        write_media(dir + "/" + replaced);
    }
    ~RecorderWithMedia()
    {
        std::error_code ignored;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ignored);
    }
    std::string program() const { return dir + "/demo-record"; }
};

struct MeasuredRun {
    bool ended = false;  // false: killed at the deadline
    int exit_code = -1;
    long peak_rss_kib = 0;
    std::string errors;
};

// Runs program to its end and takes its peak resident size from the
// system's account of it. The wait blocks on the child's end; a watchdog
// kills a child that outlives the deadline, and the child is reaped only
// after the watchdog is done with it, so it never signals a reused process id.
MeasuredRun run_measured(const std::string& program, const std::vector<std::string>& args)
{
    MeasuredRun run;
    ChildProcess child = ChildProcess::start(program, args, {});
    const pid_t pid = child.pid;
    if (pid <= 0)
        return run;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false, killed = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!ended.wait_for(lock, run_deadline, [&] { return done; })) {
            kill(pid, SIGKILL);
            killed = true;
        }
    });
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_one();
    watchdog.join();

    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    child.pid = -1;  // reaped here
    run.ended = !killed;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peak_rss_kib = usage.ru_maxrss;  // kibibytes on Linux
    run.errors = child.stderr_text();
    return run;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Six hours of 16-bit mono at 8,000 Hz: the header and one loud second of a
// square wave written, the rest a hole that reads as silence. Played, the
// loud second would reach the recording.
void write_six_hour_wav(const std::string& path)
{
    constexpr uint32_t rate = 8000;
    constexpr uint32_t data_bytes = 6u * 3600u * rate * 2u;
    std::vector<uint8_t> head(44 + rate * 2);
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            head[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    std::memcpy(head.data(), "RIFF", 4);
    put(4, 36 + data_bytes, 4);
    std::memcpy(head.data() + 8, "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);  // integer samples
    put(22, 1, 2);  // one channel
    put(24, rate, 4);
    put(28, rate * 2, 4);
    put(32, 2, 2);
    put(34, 16, 2);
    std::memcpy(head.data() + 36, "data", 4);
    put(40, data_bytes, 4);
    for (uint32_t i = 0; i < rate; ++i)
        put(44 + 2 * i, (i / 20) % 2 ? 0x6000 : 0xA000, 2);  // 200 Hz
    write_file(path, head);
    ASSERT_EQ(truncate(path.c_str(), 44 + static_cast<off_t>(data_bytes)), 0);
}

TEST(OversizedMedia, APictureOverTheCeilingStopsTheScriptWhereItIsDrawn)
{
    RecorderWithMedia copy("zqvari.png",
                           [](const std::string& path) { write_file(path, blank_png(20000, 20000)); });
    ASSERT_FALSE(copy.dir.empty());
    Recording recording;
    const MeasuredRun run = run_measured(copy.program(), {"--frames", "3", "--out", recording.dir});
    ASSERT_TRUE(run.ended) << "still running after the deadline";
    EXPECT_LT(run.peak_rss_kib, peak_limit_kib);
    // As when the picture is missing: load_image gave -1, and the first
    // phase-1 pass draws it at line 67.
    EXPECT_EQ(run.exit_code, 1) << run.errors;
    EXPECT_NE(run.errors.find("demo-record: the script stopped with error 258 (Invalid handle) at line 67 "
                              "after 2 frames"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(recording.times().size(), 2u);
}

TEST(OversizedMedia, MusicOverTheCeilingLeavesTheRecordingSilent)
{
    RecorderWithMedia copy("vornak2.mp3", write_six_hour_wav);
    ASSERT_FALSE(copy.dir.empty());
    Recording recording;
    // The third frame comes after the two seconds of the caption, when the
    // music starts.
    const MeasuredRun run = run_measured(copy.program(), {"--frames", "3", "--out", recording.dir});
    ASSERT_TRUE(run.ended) << "still running after the deadline";
    EXPECT_LT(run.peak_rss_kib, peak_limit_kib);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(recording.times().size(), 3u);
    const RecordedSound sound = recording.sound();
    ASSERT_TRUE(sound.ok);
    EXPECT_GT(sound.frames(), 2 * 44100);
    // The file's loud first second would start at two seconds.
    EXPECT_EQ(std::count(sound.samples.begin(), sound.samples.end(), 0), static_cast<long>(sound.samples.size()));
}

}  // namespace
