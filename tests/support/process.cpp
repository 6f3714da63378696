/*
 * Runs end-to-end test programs as child processes and inspects processes through /proc. start
 * forks; the child gets a process group of its own, default signals and an empty signal mask,
 * sends its output to a temporary file, takes the extra environment, working folder and in_child
 * hook, then execs the program. wait_for_exit polls waitpid against a monotonic deadline, and
 * kill_now asks with SIGTERM before forcing with SIGKILL, also ending the group. The destructor
 * and move assignment end the held child and delete its output file, and a move leaves the source
 * with pid and group -1, so only one object acts on a child.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// steady_clock, so deadlines measured with it do not jump when the wall clock is set.
long long monotonic_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string built_program(const std::string& name)
{
    // TEST_BIN_DIR comes from the build; "demo-record" becomes TEST_BIN_DIR followed by
    // "/demo-record", unchecked.
    return std::string(TEST_BIN_DIR) + "/" + name;
}

ChildProcess ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                                 const std::vector<std::pair<std::string, std::string>>& env,
                                 const std::string& working_dir,
                                 const std::function<void()>& in_child)
{
    ChildProcess child;
    // mkstemp replaces the six X's in place, so name then holds the real path that stderr_text and
    // the destructor use.
    char name[] = "/tmp/e2e-stderr-XXXXXX";
    int fd = mkstemp(name);
    child.stderr_path = name;
    pid_t pid = fork();
    if (pid == 0) {
        // A group of its own, so that helpers the program starts (a message
        // box process, say) end with it; and no handle on the test's own
        // output, which the test runner waits on.
        setpgid(0, 0);
        // Signals as a desktop would start the program with, whatever the
        // test runner inherited (a background job ignores SIGINT).
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
            signal(signal_number, SIG_DFL);
        // The blocked-signal mask survives fork and exec, so it is emptied here.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (fd >= 0) {
            // Standard output and standard error both go to the file; the original descriptor is
            // then closed, as 1 and 2 now refer to it.
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        for (const auto& [key, value] : env)
            setenv(key.c_str(), value.c_str(), 1);
        if (!working_dir.empty() && chdir(working_dir.c_str()) != 0)
            _exit(126);
        // Runs after the environment and folder are set and just before exec, so a limit it sets
        // applies to the program.
        if (in_child)
            in_child();
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // _exit, so the forked copy runs none of the test process's exit handlers and flushes none
        // of its copied stdio buffers.
        _exit(127);
    }
    // The parent closes its copy; the child keeps the file open through descriptors 1 and 2.
    if (fd >= 0)
        close(fd);
    child.pid = pid;
    // setpgid(0, 0) made the child leader of a group whose id is its pid.
    child.group = pid;
    return child;
}

bool ChildProcess::wait_for_exit(int timeout_ms, int* exit_code)
{
    if (pid <= 0)
        return false;
    // With timeout_ms 500 the deadline is now + 500, polled every 2 ms.
    long long deadline = monotonic_ms() + timeout_ms;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // Marked as reaped so kill_now never signals a pid that may be reused; group stays set
            // for the helpers.
            pid = -1;
            if (exit_code)
                *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        }
        if (monotonic_ms() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool ChildProcess::running()
{
    if (pid <= 0)
        return false;
    int status = 0;
    // waitpid gives 0 only while the child runs; an exited child is reaped by this call.
    return waitpid(pid, &status, WNOHANG) == 0;
}

void ChildProcess::kill_now()
{
    if (pid > 0) {
        // Asked first, so an X server removes its socket and lock file.
        kill(-pid, SIGTERM);
        // Sent to pid directly as well, which reaches the child even if it has left its group.
        kill(pid, SIGTERM);
        bool reaped = false;
        // At most 100 polls 5 ms apart, about half a second to exit after SIGTERM.
        for (int waited = 0; waited < 100 && !reaped; ++waited) {
            reaped = waitpid(pid, nullptr, WNOHANG) == pid;
            if (!reaped)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Sent even when the child was reaped, so helpers that ignored SIGTERM still end.
        kill(-pid, SIGKILL);  // helpers left in its group
        if (!reaped) {
            kill(pid, SIGKILL);
            // The blocking wait reaps the killed child so it stays no zombie.
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    // group outlives a child reaped by wait_for_exit, so its helpers are killed here too.
    if (group > 0) {
        kill(-group, SIGKILL);
        group = -1;
    }
}

std::string ChildProcess::stderr_text() const
{
    std::ifstream in(stderr_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ChildProcess::~ChildProcess()
{
    // The child is ended before its output file is removed.
    kill_now();
    if (!stderr_path.empty())
        unlink(stderr_path.c_str());
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid(other.pid), group(other.group), stderr_path(std::move(other.stderr_path))
{
    // Left empty so the source's destructor kills nothing and deletes no file.
    other.pid = -1;
    other.group = -1;
    other.stderr_path.clear();
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    // Without this check a self-move would kill the child it keeps and delete its file.
    if (this != &other) {
        kill_now();
        if (!stderr_path.empty())
            unlink(stderr_path.c_str());
        pid = other.pid;
        group = other.group;
        stderr_path = std::move(other.stderr_path);
        other.pid = -1;
        other.group = -1;
        other.stderr_path.clear();
    }
    return *this;
}

namespace {

// The state letter and parent of process pid from /proc; false when it is
// gone.
bool read_process_stat(pid_t pid, char* state, long* parent)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // pid (name) state ppid ...: the name may hold spaces and parentheses.
    size_t close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream rest(line.substr(close + 1));
    std::string letter;
    if (!(rest >> letter >> *parent) || letter.empty())
        return false;
    *state = letter[0];
    return true;
}

}  // namespace

std::vector<pid_t> child_processes_of(pid_t parent)
{
    std::vector<pid_t> found;
    std::error_code ignored;
    // The error_code form throws nothing; an unreadable /proc gives an empty list.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        // Non-numeric entries such as "self" give 0 and are skipped; a process gone before its
        // stat is read is skipped too.
        pid_t pid = static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
        char state = 0;
        long ppid = 0;
        if (pid > 0 && read_process_stat(pid, &state, &ppid) && ppid == parent)
            found.push_back(pid);
    }
    return found;
}

bool process_alive(pid_t pid)
{
    char state = 0;
    long parent = 0;
    // Z and X are processes that have ended but may still have a /proc entry.
    return read_process_stat(pid, &state, &parent) && state != 'Z' && state != 'X';
}
