// Starting and feeding ffmpeg. Its arguments go straight to the program
// (no shell), so folder names need no quoting.
#include "recorder/ffmpeg_video.h"

#include "recorder/interrupt_cleanup.h"
#include "recorder/output_file.h"
#include "recorder/video_timeline.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

extern char** environ;

namespace {

// In the new process, before ffmpeg starts: only calls that are safe
// between fork and exec.
[[noreturn]] void become_helper(char** argv, int stdin_fd, pid_t recorder)
{
    // A process group of its own: Ctrl+C in a terminal goes to the
    // foreground group, the recorder's, which then finishes the video with
    // the encoder's help instead of losing it.
    setpgid(0, 0);
    // Ended with the recorder however the recorder ends, so that no
    // encoder writes on into a folder nobody records.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != recorder)
        _exit(127);
    // A stop signal meant for the recorder before the new group took over
    // is dropped by ignoring it; then the defaults ffmpeg expects, except
    // for what the recorder itself was started with ignored.
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction inherited = {};
        sigaction(number, nullptr, &inherited);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(number, &ignore, nullptr);
        if (inherited.sa_handler != SIG_IGN) {
            struct sigaction by_default = {};
            by_default.sa_handler = SIG_DFL;
            sigaction(number, &by_default, nullptr);
        }
    }
    int input = stdin_fd >= 0 ? stdin_fd : open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0 || dup2(input, 0) < 0)
        _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv, environ);
    _exit(127);
}

// Starts args[0] with stdin_fd (or the null device, for -1) as its standard
// input; -1 when it could not be started. Every other descriptor the
// recorder holds is closed on exec.
pid_t spawn_program(const std::vector<std::string>& args, int stdin_fd)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t recorder = getpid();
    // No signal runs the recorder's handler in the new process before it
    // has set its own.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    pid_t pid = fork();
    if (pid == 0)
        become_helper(argv.data(), stdin_fd, recorder);
    if (pid > 0)
        setpgid(pid, pid);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return pid;
}

bool exited_cleanly(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool write_all(int fd, const uint8_t* bytes, size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool start_encoder(FfmpegVideo& video, int32_t width, int32_t height)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // A dead encoder must show as a failed write, not end the recorder.
    std::signal(SIGPIPE, SIG_IGN);
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string rate = std::to_string(video_rate);
    video.pid = spawn_program({video.program, "-hide_banner", "-loglevel", "error", "-y", "-f",
                               "rawvideo", "-pix_fmt", "rgb24", "-video_size", size, "-framerate",
                               rate, "-i", "-", "-c:v", "libx264", "-preset", "superfast", "-crf",
                               "18", "-pix_fmt", "yuv420p", video.video_path},
                              fds[0]);
    close(fds[0]);
    if (video.pid < 0) {
        close(fds[1]);
        return false;
    }
    stop_on_interrupt(video.pid);
    video.pipe_fd = fds[1];
    video.width = width;
    video.height = height;
    return true;
}

}  // namespace

std::string find_ffmpeg()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            std::string candidate = folder + "/ffmpeg";
            if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return "";
}

bool ffmpeg_prepare(FfmpegVideo& video, const std::string& program, const std::string& dir)
{
    video = FfmpegVideo{};
    video.program = program;
    video.video_path = create_scratch_file(dir + "/" + ffmpeg_scratch_name);
    if (video.video_path.empty())
        return false;
    remove_on_interrupt(video.video_path);
    return true;
}

bool ffmpeg_write(FfmpegVideo& video, const Picture& frame)
{
    if (video.pid < 0 && !start_encoder(video, frame.width, frame.height))
        return false;
    return video.pipe_fd >= 0 && write_all(video.pipe_fd, frame.rgb.data(), frame.rgb.size());
}

bool ffmpeg_finish(FfmpegVideo& video)
{
    if (video.pid < 0)
        return false;
    if (video.pipe_fd >= 0)
        close(video.pipe_fd);
    video.pipe_fd = -1;
    // With its input closed the encoder only finishes the file it has open:
    // an interruption from here on need not stop it first.
    stop_on_interrupt(-1);
    bool ok = exited_cleanly(video.pid);
    video.pid = -1;
    return ok;
}

bool ffmpeg_mux(const FfmpegVideo& video, const std::string& wav_path, const std::string& out_path)
{
    std::string dir = out_path.substr(0, out_path.rfind('/') + 1);
    std::string muxed = create_scratch_file(dir + ".muxed-XXXXXX.mp4");
    if (muxed.empty())
        return false;
    remove_on_interrupt(muxed);
    pid_t pid = spawn_program({video.program, "-hide_banner", "-loglevel", "error", "-y", "-i",
                               video.video_path, "-i", wav_path, "-map", "0:v", "-map", "1:a",
                               "-c:v", "copy", "-c:a", "aac", "-b:a", "192k", "-movflags",
                               "+faststart", muxed},
                              -1);
    stop_on_interrupt(pid);
    bool ok = pid >= 0 && exited_cleanly(pid);
    stop_on_interrupt(-1);
    // Renamed into place, so that a link standing at out_path is replaced,
    // not written through.
    ok = ok && replace_output_file(muxed, out_path);
    if (!ok)
        unlink(muxed.c_str());
    forget_on_interrupt(muxed);
    return ok;
}

void ffmpeg_discard(FfmpegVideo& video)
{
    if (video.pipe_fd >= 0)
        close(video.pipe_fd);
    video.pipe_fd = -1;
    if (video.pid > 0) {
        kill(video.pid, SIGKILL);
        stop_on_interrupt(-1);
        exited_cleanly(video.pid);
        video.pid = -1;
    }
    if (!video.video_path.empty()) {
        unlink(video.video_path.c_str());
        forget_on_interrupt(video.video_path);
    }
}
