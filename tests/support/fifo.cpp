#include "tests/support/fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <thread>

bool make_fifo(const std::string& path)
{
    return mkfifo(path.c_str(), 0600) == 0;
}

bool returns_within(std::chrono::milliseconds limit, const std::string& fifo,
                    const std::function<void()>& call)
{
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(limit) == std::future_status::ready)
        return true;
    // A write end opened without waiting succeeds once a reader is there,
    // and closing it gives that reader end of file.
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            close(writer);
    }
    return false;
}
