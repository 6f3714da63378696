// The scratch files and the helper to clean up, and the clean-up itself.
#include "recorder/interrupt_cleanup.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace {

constexpr int path_slots = 2;
constexpr size_t path_capacity = 4096;

// Everything the handler reads is written before its ready flag is set, and
// the flag cleared before it is rewritten. The handler may run on another
// thread: the flags are lock-free atomics, which a handler may read.
struct InterruptCleanup {
    char paths[path_slots][path_capacity] = {};
    std::atomic<int> path_ready[path_slots] = {};
    std::atomic<pid_t> helper{-1};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

InterruptCleanup interrupt_cleanup;

}  // namespace

void clean_up_interrupted()
{
    InterruptCleanup& c = interrupt_cleanup;
    pid_t helper = c.helper.load();
    if (helper > 0) {
        kill(helper, SIGKILL);
        waitpid(helper, nullptr, 0);
    }
    for (int i = 0; i < path_slots; ++i) {
        if (c.path_ready[i].load() != 0)
            unlink(c.paths[i]);
    }
}

void remove_on_interrupt(const std::string& path)
{
    InterruptCleanup& c = interrupt_cleanup;
    if (path.size() >= path_capacity)
        return;
    for (int i = 0; i < path_slots; ++i) {
        if (c.path_ready[i].load() == 0) {
            std::memcpy(c.paths[i], path.c_str(), path.size() + 1);
            c.path_ready[i].store(1);
            return;
        }
    }
}

void forget_on_interrupt(const std::string& path)
{
    InterruptCleanup& c = interrupt_cleanup;
    for (int i = 0; i < path_slots; ++i) {
        if (c.path_ready[i].load() != 0 && path == c.paths[i])
            c.path_ready[i].store(0);
    }
}

void stop_on_interrupt(pid_t helper)
{
    interrupt_cleanup.helper.store(helper);
}
