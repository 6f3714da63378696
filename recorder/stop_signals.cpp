// The stop signals' handler and what the recording asks of it.
#include "recorder/stop_signals.h"

#include "recorder/interrupt_cleanup.h"

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

// Lock-free, so safe in a handler; the count decides which signal is the
// first even when two handlers run at once.
std::atomic<int> signals_received{0};
std::atomic<int> first_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void on_stop_signal(int signal_number)
{
    int saved_errno = errno;
    if (signals_received.fetch_add(1) == 0) {
        first_signal.store(signal_number);
        errno = saved_errno;
        return;
    }
    clean_up_interrupted();
    // Ends the process by the signal once this handler returns, as it would
    // have ended without one.
    struct sigaction by_default = {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(signal_number, &by_default, nullptr);
    raise(signal_number);
    errno = saved_errno;
}

}  // namespace

void watch_stop_signals()
{
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, number);
    // The recording carries on after the first signal: a write or a wait
    // (for ffmpeg, for a frame's worker) interrupted by it must resume, not
    // fail.
    action.sa_flags = SA_RESTART;
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction inherited = {};
        sigaction(number, nullptr, &inherited);
        if (inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(number, &action, nullptr);
    }
}

int stop_signal()
{
    return first_signal.load();
}

const char* signal_name(int signal_number)
{
    switch (signal_number) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    }
    return "a signal";
}
