// The signal handler and what it is told to clean.
#include "recorder/interrupt_cleanup.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

constexpr int path_slots = 2;
constexpr size_t path_capacity = 4096;

// Everything the handler reads is written before its ready flag is set, and
// the flag cleared before it is rewritten.
struct InterruptCleanup {
    char paths[path_slots][path_capacity] = {};
    volatile sig_atomic_t path_ready[path_slots] = {};
    volatile sig_atomic_t helper = -1;
    bool installed = false;
};

InterruptCleanup interrupt_cleanup;

void on_interrupt(int signal_number)
{
    InterruptCleanup& c = interrupt_cleanup;
    pid_t helper = c.helper;
    if (helper > 0) {
        kill(helper, SIGKILL);
        waitpid(helper, nullptr, 0);
    }
    for (int i = 0; i < path_slots; ++i) {
        if (c.path_ready[i] != 0)
            unlink(c.paths[i]);
    }
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void install()
{
    if (interrupt_cleanup.installed)
        return;
    interrupt_cleanup.installed = true;
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, number);
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
}

}  // namespace

void remove_on_interrupt(const std::string& path)
{
    InterruptCleanup& c = interrupt_cleanup;
    install();
    if (path.size() >= path_capacity)
        return;
    for (int i = 0; i < path_slots; ++i) {
        if (c.path_ready[i] == 0) {
            std::memcpy(c.paths[i], path.c_str(), path.size() + 1);
            c.path_ready[i] = 1;
            return;
        }
    }
}

void forget_on_interrupt(const std::string& path)
{
    InterruptCleanup& c = interrupt_cleanup;
    for (int i = 0; i < path_slots; ++i) {
        if (c.path_ready[i] != 0 && path == c.paths[i])
            c.path_ready[i] = 0;
    }
}

void stop_on_interrupt(pid_t helper)
{
    install();
    interrupt_cleanup.helper = helper;
}
