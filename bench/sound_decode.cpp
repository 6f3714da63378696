// Opening a 60-second MP3: libmpg123 decoding frame by frame, speexdsp
// resampling from 48,000 Hz and the channel split, against the same music
// encoded at 44,100 Hz (no resampling). Reports how many times faster than
// real time each open runs (wall clock) and the process's peak memory above
// its start, which the blocks of one open set.
//
// The MP3 files are made with sox and lame into /tmp when missing.
#include "runtime/sound/sound_open.h"
#include "runtime/sound/sound_state.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double music_seconds = 60;

std::vector<uint8_t> bench_mp3(int rate)
{
    std::string path = "/tmp/sound_bench_60s_" + std::to_string(rate) + ".mp3";
    if (!std::filesystem::exists(path)) {
        // Two sweeping tones and some noise: every frame carries real content.
        std::string command = "sox -D -n -r " + std::to_string(rate) +
                              " -c 2 -b 16 " + path + ".wav synth 60 sine 200-2000 sine 300-3000"
                              " pinknoise gain -12 2>/dev/null && lame --quiet -b 192 " + path +
                              ".wav " + path + " && rm -f " + path + ".wav";
        if (std::system(command.c_str()) != 0)
            return {};
    }
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double peak_rss_mb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The process's peak before any sound is opened.
const double baseline_rss_mb = peak_rss_mb();

void open_mp3(benchmark::State& state, int rate)
{
    std::vector<uint8_t> bytes = bench_mp3(rate);
    if (bytes.empty()) {
        state.SkipWithError("sox or lame could not make the MP3");
        return;
    }
    size_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SoundHandle handle = sound_open_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        if (handle == 0) {
            state.SkipWithError("the MP3 did not open");
            return;
        }
        frames = sound.sound_data_table.get(sound.sound_table.get(handle)->data)->left.size();
        sound.reset();
    }
    double seconds_per_open =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    // How many times faster than the music plays: 60 s over one open's wall time.
    state.counters["x_real_time"] = music_seconds / seconds_per_open;
    state.counters["frames_44100"] = double(frames);
    state.counters["file_mb"] = double(bytes.size()) / 1e6;
    state.counters["peak_rss_mb"] = peak_rss_mb();
    state.counters["peak_above_start_mb"] = peak_rss_mb() - baseline_rss_mb;
}

void BM_OpenMp3At48000Resampled(benchmark::State& state)
{
    open_mp3(state, 48000);
}

void BM_OpenMp3At44100(benchmark::State& state)
{
    open_mp3(state, 44100);
}

// The resampled case runs first, so its peak is the one the first
// peak_rss_mb shows; the second only adds when it needs more.
BENCHMARK(BM_OpenMp3At48000Resampled)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_OpenMp3At44100)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
