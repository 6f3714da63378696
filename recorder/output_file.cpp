// New files, never followed links.
#include "recorder/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::FILE* create_output_file(const std::string& path)
{
    // Removing the name first and then insisting on a new file is what keeps
    // a link out: O_EXCL refuses a name that came back in between, and
    // O_NOFOLLOW a link among them.
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        return nullptr;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

std::string create_scratch_file(const std::string& pattern)
{
    size_t at = pattern.rfind("XXXXXX");
    if (at == std::string::npos) {
        errno = EINVAL;
        return "";
    }
    // Made like every other output file, with the mode the user's umask
    // gives (a temporary-file maker's owner-only mode would stay with the
    // finished file through its rename).
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = pattern;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return "";
        for (size_t i = 0; i < sizeof random; ++i)
            name[at + i] = letters[random[i] % (sizeof letters - 1)];
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return name;
        }
        if (errno != EEXIST)
            return "";
    }
    return "";
}

bool replace_output_file(const std::string& from, const std::string& to)
{
    return rename(from.c_str(), to.c_str()) == 0;
}

std::string write_failure(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror(error);
}
