// Frame pacing on the real clock: 600 passes of limit_rate(60) around a 10 ms
// body, reporting the mean interval between returns and how far each return
// lies from the ideal 16.67 ms cadence.
#include "runtime/core/core_state.h"
#include "runtime/core/waits.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

double now_ms()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void BM_LimitRate60With10msBody(benchmark::State& state)
{
    for (auto _ : state) {
        core.reset();
        // A clock reading of 0 means "no pass yet" to the limiter: start the
        // cadence well after process start so the first call counts.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<double> returns;
        returns.reserve(601);
        limit_rate(60);
        returns.push_back(now_ms());
        for (int pass = 0; pass < 600; ++pass) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            limit_rate(60);
            returns.push_back(now_ms());
        }
        double period = 1000.0 / 60;
        std::vector<double> deviation;
        for (size_t i = 0; i < returns.size(); ++i)
            deviation.push_back(std::fabs(returns[i] - (returns[0] + period * i)));
        std::sort(deviation.begin(), deviation.end());
        state.counters["mean_interval_ms"] = (returns.back() - returns.front()) / 600;
        state.counters["p50_deviation_ms"] = deviation[deviation.size() / 2];
        state.counters["p99_deviation_ms"] = deviation[deviation.size() * 99 / 100];
    }
}
BENCHMARK(BM_LimitRate60With10msBody)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
