// Process, clock and thread services on Windows.
#include "runtime/platform/platform.h"

#include "runtime/platform/win32/wide_text.h"

#include <ctime>
#include <float.h>
#include <process.h>
#include <direct.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

struct PerformanceClock {
    int64_t start = 0;      // counter value when the process image was initialised
    int64_t frequency = 1;  // counts per second, fixed at boot
};

PerformanceClock read_start()
{
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return {count.QuadPart, frequency.QuadPart > 0 ? frequency.QuadPart : 1};
}

// Taken when the process image is initialised, so clock_ms counts from start.
const PerformanceClock performance_clock = read_start();

void __cdecl run_thread_body(void* body)
{
    // Set here rather than by the starter: a handle from _beginthread is
    // closed by the thread's own end and may already be stale there.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    reinterpret_cast<void (*)()>(body)();
}

}  // namespace

int32_t clock_ms()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    int64_t counts = now.QuadPart - performance_clock.start;
    int64_t f = performance_clock.frequency;
    // Whole seconds and the rest apart, so the product cannot overflow.
    int64_t ms = counts / f * 1000 + counts % f * 1000 / f;
    return static_cast<int32_t>(ms);
}

void sleep_ms(int32_t ms)
{
    Sleep(ms > 0 ? static_cast<DWORD>(ms) : 0);
}

void yield_thread()
{
    Sleep(0);
}

void block_thread_forever()
{
    for (;;)
        Sleep(INFINITE);
}

void start_thread(void (*body)())
{
    uintptr_t started = _beginthread(run_thread_body, 0, reinterpret_cast<void*>(body));
    if (started == static_cast<uintptr_t>(-1)) {
        // The runtime cannot run with one of its threads missing.
        write_error_line("A runtime thread could not be started");
        exit_process(1);
    }
}

bool local_time_of_day_ms(int32_t* out_ms)
{
    __time64_t now = _time64(nullptr);
    if (now == static_cast<__time64_t>(-1))
        return false;
    struct tm local {};
    if (_localtime64_s(&local, &now) != 0)
        return false;
    *out_ms = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000;
    return true;
}

std::string program_file_path()
{
    // Wide, so that a folder whose name the ANSI code page cannot spell is
    // still found; longer than MAX_PATH where the system allows long paths.
    std::wstring buffer(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return {};
    buffer.resize(length);
    return wide_to_utf8(buffer);
}

bool change_directory(const std::string& folder)
{
    std::wstring wide;
    return utf8_to_wide(folder, &wide) && _wchdir(wide.c_str()) == 0;
}

void set_extended_precision()
{
    // Precision control acts on the x87 unit only; x64 computes float and
    // double in SSE registers, and its C runtime may ignore the request.
    _controlfp(0, 0x30000);
}

