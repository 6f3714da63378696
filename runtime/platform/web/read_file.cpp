// Whole-file reading from the page's virtual file system, where the page put
// the program's pictures and music. Only regular files are read: a folder,
// or a device of the virtual file system, is refused before any read.
//
// Threads: any; no state. From a worker each call goes through the main
// thread, which owns the file system.
#include "runtime/platform/platform.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

}  // namespace

bool read_regular_file(const std::string& path, std::vector<uint8_t>* bytes)
{
    Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        return false;
    struct stat status {};
    if (fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (status.st_size < 0 || status.st_size > INT32_MAX)
        return false;
    const size_t size = static_cast<size_t>(status.st_size);
    try {
        bytes->resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(file.fd, bytes->data() + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;  // an error, or the file shrank while being read
        done += static_cast<size_t>(got);
    }
    return true;
}
