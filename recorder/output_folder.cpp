// Making and taking the output folder.
#include "recorder/output_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// 0 when path is a folder now (made, or there before), else why not.
int mkdir_once(const std::string& path)
{
    if (mkdir(path.c_str(), 0777) == 0)
        return 0;
    int error = errno;
    if (error != EEXIST)
        return error;
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0)
        return errno;
    return S_ISDIR(status.st_mode) ? 0 : EEXIST;
}

}  // namespace

int make_folder(const std::string& path)
{
    int error = mkdir_once(path);
    if (error != ENOENT)
        return error;
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return error;
    int above = make_folder(path.substr(0, slash));
    return above != 0 ? above : mkdir_once(path);
}

int take_folder(const std::string& path)
{
    // The lock is on the folder itself, so a second name for it (a link, a
    // relative path) finds it taken too. Its descriptor stays open for the
    // process's life, and is not handed to ffmpeg.
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        return error;
    }
    return 0;
}
