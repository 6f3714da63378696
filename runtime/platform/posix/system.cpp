// Process, clock and thread services on POSIX systems.
#include "runtime/platform/platform.h"

#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Taken when the process image is initialised, so clock_ms counts from start.
const auto process_start = std::chrono::steady_clock::now();

}  // namespace

int32_t clock_ms()
{
    auto elapsed = std::chrono::steady_clock::now() - process_start;
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void sleep_ms(int32_t ms)
{
    if (ms <= 0) {
        sched_yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void yield_thread()
{
    sched_yield();
}

void block_thread_forever()
{
    for (;;)
        pause();
}

void start_thread(void (*body)())
{
    // Threads are created with the default scheduling policy, which is the
    // normal priority on Linux.
    std::thread(body).detach();
}

bool local_time_of_day_ms(int32_t* out_ms)
{
    time_t now = time(nullptr);
    if (now == static_cast<time_t>(-1))
        return false;
    struct tm local {};
    if (localtime_r(&now, &local) == nullptr)
        return false;
    *out_ms = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000;
    return true;
}

std::string program_file_path()
{
    std::string buffer(65536, '\0');
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

bool change_directory(const std::string& folder)
{
    return chdir(folder.c_str()) == 0;
}

void set_extended_precision()
{
    // x86-64 computes float and double in SSE registers, which have no
    // precision control; the x87 setting would not affect them.
}

