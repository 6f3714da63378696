// The demo recorder as tests run it: demo-record started into a fresh folder,
// and its files read back: frames.tsv, the PNG frames (through LodePNG, which
// a test program using this header links) and the 16-bit stereo audio.wav.
// Single-threaded.
#pragma once

#include "tests/support/process.h"

#include <lodepng.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct RecordedFrameTime {
    int number = 0;
    long long time_ms = 0;   // since frame 1
    long long clock_ms = 0;  // the virtual clock
};

// A picture as 0xRRGGBB words, rows from the top.
struct RgbFrame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const RgbFrame& other) const = default;
};

struct RecordedSound {
    bool ok = false;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<int16_t> samples;  // interleaved
    long frames() const { return channels > 0 ? static_cast<long>(samples.size()) / channels : 0; }
};

struct Recording {
    std::string dir;
    int exit_code = -1;
    std::string errors;  // the recorder's standard error
    // Bytes any one file the recorder writes may hold, 0 for no limit: past
    // it a write fails with EFBIG ("File too large"), as on a full disk it
    // fails with ENOSPC.
    rlim_t file_size_limit = 0;

    Recording()
    {
        char name[] = "/tmp/recording-XXXXXX";
        if (mkdtemp(name))
            dir = name;
    }
    ~Recording()
    {
        std::error_code ignored;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ignored);
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Runs demo-record (or a copy of it at program) with args and --out dir,
    // env added to its environment; false when it did not end within
    // timeout_ms (it is killed then).
    bool run(std::vector<std::string> args, int timeout_ms = 90000,
             const std::vector<std::pair<std::string, std::string>>& env = {},
             const std::string& program = built_program("demo-record"))
    {
        args.push_back("--out");
        args.push_back(dir);
        rlim_t limit = file_size_limit;
        ChildProcess child = ChildProcess::start(program, args, env, "", [limit] {
            if (limit == 0)
                return;
            // Ignored, the signal leaves the failed write to report EFBIG.
            signal(SIGXFSZ, SIG_IGN);
            rlimit size = {limit, limit};
            setrlimit(RLIMIT_FSIZE, &size);
        });
        bool ended = child.wait_for_exit(timeout_ms, &exit_code);
        if (!ended)
            child.kill_now();
        errors = child.stderr_text();
        return ended;
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    static std::string frame_name(int number)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", number);
        return name;
    }

    std::vector<RecordedFrameTime> times() const
    {
        std::vector<RecordedFrameTime> rows;
        std::ifstream file(path("frames.tsv"));
        std::string line;
        std::getline(file, line);  // the column names
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            RecordedFrameTime row;
            fields >> row.number >> row.time_ms >> row.clock_ms;
            rows.push_back(row);
        }
        return rows;
    }

    // Frame number as written; empty (width 0) when it cannot be read.
    RgbFrame frame(int number) const
    {
        RgbFrame frame;
        std::vector<unsigned char> rgb;
        unsigned width = 0, height = 0;
        if (lodepng::decode(rgb, width, height, path(frame_name(number)), LCT_RGB, 8) != 0)
            return frame;
        frame.width = static_cast<int>(width);
        frame.height = static_cast<int>(height);
        frame.pixels.resize(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < frame.pixels.size(); ++i)
            frame.pixels[i] = (uint32_t{rgb[i * 3]} << 16) | (uint32_t{rgb[i * 3 + 1]} << 8) |
                              rgb[i * 3 + 2];
        return frame;
    }

    // audio.wav as the recorder writes it: a 44-byte header, then 16-bit
    // samples.
    RecordedSound sound() const
    {
        RecordedSound sound;
        std::ifstream file(path("audio.wav"), std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
        auto u16 = [&](size_t at) { return static_cast<int>(bytes[at] | (bytes[at + 1] << 8)); };
        auto u32 = [&](size_t at) { return static_cast<long>(u16(at)) | (static_cast<long>(u16(at + 2)) << 16); };
        if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
            std::string(bytes.begin() + 8, bytes.begin() + 16) != "WAVEfmt " || u16(20) != 1 ||
            std::string(bytes.begin() + 36, bytes.begin() + 40) != "data" ||
            u32(40) != static_cast<long>(bytes.size()) - 44 || u32(4) != u32(40) + 36)
            return sound;
        sound.channels = u16(22);
        sound.rate = static_cast<int>(u32(24));
        sound.bits = u16(34);
        sound.samples.resize((bytes.size() - 44) / 2);
        for (size_t i = 0; i < sound.samples.size(); ++i)
            sound.samples[i] = static_cast<int16_t>(u16(44 + i * 2));
        sound.ok = true;
        return sound;
    }

    // The whole file's bytes, for comparing two recordings.
    std::string bytes(const std::string& name) const
    {
        std::ifstream file(path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), {});
    }
};
