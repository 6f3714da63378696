// Clock, threads and the program's folder in a browser. The runtime's
// threads are web workers: they may sleep and block; the main thread, the
// page's, never does. The page has no signals: nothing asks the program to
// end but its window, and a floating-point trap cannot be routed anywhere.
#include "runtime/platform/platform.h"

#include <emscripten/emscripten.h>

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

// Taken when the program's memory is initialised, so clock_ms counts from
// start; every worker reads the same clock.
const double program_start_ms = emscripten_get_now();

}  // namespace

int32_t clock_ms()
{
    return static_cast<int32_t>(static_cast<int64_t>(emscripten_get_now() - program_start_ms));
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

// Workers only; the page ends them.
void block_thread_forever()
{
    static std::mutex never_lock;
    static std::condition_variable never;
    std::unique_lock<std::mutex> guard(never_lock);
    for (;;)
        never.wait(guard);
}

void start_thread(void (*body)())
{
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

// The page puts the program's pictures and music into this folder of the
// virtual file system, so the program finds them beside itself. Only the
// folder counts; the file's name is any program's.
std::string program_file_path()
{
    return "/program/main";
}

bool change_directory(const std::string& folder)
{
    return chdir(folder.c_str()) == 0;
}

// WebAssembly's floating point has no precision control.
void set_extended_precision() {}

// WebAssembly raises no floating-point signal: there is nothing to route.
void install_fpe_handler(void (*)(int)) {}

void watch_end_signals() {}

// No request to end ever comes: the wait is served in full.
int wait_end_signal(int32_t timeout_ms)
{
    if (timeout_ms < 0)
        block_thread_forever();
    sleep_ms(timeout_ms);
    return 0;
}
