// New files, never followed links.
#include "recorder/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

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
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemps(name.data(), static_cast<int>(pattern.size() - at - 6), O_CLOEXEC);
    if (fd < 0)
        return "";
    close(fd);
    return name.data();
}

bool replace_output_file(const std::string& from, const std::string& to)
{
    return rename(from.c_str(), to.c_str()) == 0;
}

std::string write_failure(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror(error);
}
