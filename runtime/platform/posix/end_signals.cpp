// Requests to end from outside the window: SIGTERM from a service manager or
// the session at log-out, SIGHUP when the terminal goes away, SIGINT from
// Ctrl+C. The handler only writes the signal's number into a pipe (write is
// safe in a handler); a runtime thread reads it with wait_end_signal and ends
// the program as a close request would.
//
// Threads: watch_end_signals on the main thread before any other thread
// exists; the handler on whichever thread the signal lands; wait_end_signal on
// one thread at a time.
#include "runtime/platform/platform.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Read end, write end; -1 until watch_end_signals made the pipe.
int signal_pipe[2] = {-1, -1};
// The process that watches. A helper forked without a new program (the
// message box's) inherits the handler and the pipe; it must end as signals
// end it by default, not ask the watching process a second time.
pid_t watching_process = 0;

void on_end_signal(int signal_number)
{
    if (getpid() != watching_process) {
        signal(signal_number, SIG_DFL);
        raise(signal_number);
        return;
    }
    int saved_errno = errno;
    unsigned char number = static_cast<unsigned char>(signal_number);
    // A full pipe already holds more requests than anyone waits for.
    ssize_t written = write(signal_pipe[1], &number, 1);
    static_cast<void>(written);
    errno = saved_errno;
}

}  // namespace

void watch_end_signals()
{
    if (signal_pipe[0] >= 0 || pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    watching_process = getpid();
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted on other threads carry on instead of failing.
    action.sa_flags = SA_RESTART;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction inherited {};
        sigaction(signal_number, nullptr, &inherited);
        // Started with the signal ignored (nohup, a background job): the
        // starter asked for the program to outlive it, so it still does.
        if (inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(signal_number, &action, nullptr);
    }
}

int wait_end_signal(int32_t timeout_ms)
{
    if (signal_pipe[0] < 0) {
        if (timeout_ms < 0)
            for (;;)
                pause();
        sleep_ms(timeout_ms);
        return 0;
    }
    pollfd ready{signal_pipe[0], POLLIN, 0};
    // A signal landing on this thread interrupts the poll; the caller asks
    // again and then finds its number in the pipe.
    if (poll(&ready, 1, timeout_ms < 0 ? -1 : timeout_ms) <= 0)
        return 0;
    unsigned char number = 0;
    if (read(signal_pipe[0], &number, 1) != 1)
        return 0;
    return number;
}
