// Child processes for end-to-end tests: start with extra environment, wait
// with a deadline, read the exit code.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ChildProcess {
    pid_t pid = -1;
    // The child's process group, kept after the child ended: helpers it
    // started (a message box process) may outlive it there.
    pid_t group = -1;
    std::string stderr_path;  // the child's standard error goes here

    // Starts program with args; env entries are added as NAME=value.
    // in_child runs in the new process just before the program starts (to set
    // a resource limit, say); only async-signal-safe calls belong there.
    static ChildProcess start(const std::string& program, const std::vector<std::string>& args,
                              const std::vector<std::pair<std::string, std::string>>& env,
                              const std::string& working_dir = "",
                              const std::function<void()>& in_child = {});

    // Waits up to timeout_ms; true and the exit code (or 128 + signal) when it
    // ended in time.
    bool wait_for_exit(int timeout_ms, int* exit_code);
    bool running();
    // Ends the child, asked first, and anything left in its group.
    void kill_now();
    std::string stderr_text() const;
    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();
};

// Path of a program built into the build's bin folder.
std::string built_program(const std::string& name);

// The processes whose parent is parent (the helper a program forks to show a
// message box, say).
std::vector<pid_t> child_processes_of(pid_t parent);

// Whether process pid exists and has not ended (a zombie has).
bool process_alive(pid_t pid);

// Milliseconds on a monotonic clock.
long long monotonic_ms();
