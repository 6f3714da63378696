// Requests to end from outside the window. A program of the GUI subsystem
// has no console and gets none; one started with a console (a console build,
// or one attached to its starter's) gets Ctrl+C, Ctrl+Break and the
// console's close, log-off and shut-down events, which are queued here under
// the numbers of the matching C signals for wait_end_signal.
//
// Threads: watch_end_signals on the main thread before any other thread
// exists; the handler on a thread the system starts for it; wait_end_signal
// on one thread at a time.
#include "runtime/platform/platform.h"

#include <csignal>
#include <deque>
#include <mutex>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

struct EndRequests {
    // Counts the queued requests; null until watch_end_signals.
    HANDLE queued = nullptr;
    std::mutex lock;  // guards numbers
    std::deque<int> numbers;
};

EndRequests end_requests;

int signal_number(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    default: return SIGTERM;  // the console's close, log-off, shut-down
    }
}

BOOL WINAPI on_console_event(DWORD event)
{
    EndRequests& requests = end_requests;
    {
        std::lock_guard<std::mutex> guard(requests.lock);
        requests.numbers.push_back(signal_number(event));
    }
    ReleaseSemaphore(requests.queued, 1, nullptr);
    // After these the system ends the process as soon as the handler
    // returns; holding it gives the exit sequence its time (the system ends
    // the process after its own limit anyway).
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void watch_end_signals()
{
    EndRequests& requests = end_requests;
    if (requests.queued != nullptr)
        return;
    requests.queued = CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr);
    if (requests.queued == nullptr)
        return;
    // A process started with Ctrl+C ignored keeps ignoring it: the system
    // does not hand that event to handlers then.
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

int wait_end_signal(int32_t timeout_ms)
{
    EndRequests& requests = end_requests;
    if (requests.queued == nullptr) {
        Sleep(timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
        return 0;
    }
    DWORD wait = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    if (WaitForSingleObject(requests.queued, wait) != WAIT_OBJECT_0)
        return 0;
    std::lock_guard<std::mutex> guard(requests.lock);
    if (requests.numbers.empty())
        return 0;
    int number = requests.numbers.front();
    requests.numbers.pop_front();
    return number;
}
