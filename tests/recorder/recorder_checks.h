// What the recorder's tests look at beyond the files themselves: a long
// recording started in the background and the moment it has begun, its
// scratch files, the frame files it left, and what other programs (sox,
// ffprobe) read in its files. Single-threaded.
#pragma once

#include "tests/support/recording_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Whether a program called name is on PATH.
inline bool command_exists(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// What command (run by the shell) writes to standard output; its exit status
// in status.
inline std::string command_output(const std::string& command, int* status = nullptr)
{
    std::string text;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    int result = pclose(pipe);
    if (status)
        *status = result;
    return text;
}

// Waits until ready() holds, looking every 20 ms; false when timeout_ms
// passed first.
inline bool wait_until(const std::function<bool()>& ready, int timeout_ms)
{
    for (long long until = monotonic_ms() + timeout_ms; !ready();) {
        if (monotonic_ms() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Names in dir starting with a dot: the recorder's scratch files.
inline std::vector<std::string> hidden_files(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        if (name[0] == '.')
            names.push_back(name);
    }
    return names;
}

// The numbers of the frame files in dir, ascending.
inline std::vector<int> frame_file_numbers(const std::string& dir)
{
    std::vector<int> numbers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("frame-", 0) == 0 && name.size() == 16)
            numbers.push_back(std::stoi(name.substr(6, 6)));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// demo-record asked for a million frames (hours of recording time) in
// format, into recording.dir, in the background.
inline ChildProcess start_long_recording(const Recording& recording, const std::string& format)
{
    return ChildProcess::start(built_program("demo-record"),
                               {"--frames", "1000000", "--format", format, "--out", recording.dir},
                               {});
}

// Waits until a recording has provably begun: frames.tsv has its first rows
// on disk (the recorder writes it in blocks of some kilobytes: a couple of
// hundred frames), and for a video in mp4 the encoder has begun writing (a
// hidden scratch file with bytes).
inline bool wait_until_recording(const Recording& recording, const std::string& format,
                                 int timeout_ms)
{
    auto has_bytes = [&](const std::string& name) {
        std::error_code error;
        auto size = std::filesystem::file_size(recording.path(name), error);
        return !error && size > 0;
    };
    return wait_until(
        [&] {
            if (!has_bytes("frames.tsv"))
                return false;
            if (format != "mp4")
                return true;
            std::vector<std::string> hidden = hidden_files(recording.dir);
            return std::any_of(hidden.begin(), hidden.end(), has_bytes);
        },
        timeout_ms);
}
