/*
 * Keeps one Xvfb per size and GLX choice in a process-wide map keyed by server_key.
 * private_display hands back the cached name, or starts a server that picks its own display
 * number, reads that number from a pipe and checks that the server accepts a connection before
 * caching it. stop_private_display kills the server and drops its entry, so the next request with
 * those options starts a fresh one. missing_display finds a number with neither socket nor lock
 * file.
 */
#include "tests/support/xvfb.h"

#include "tests/support/process.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <signal.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace {

struct Server {
    ChildProcess process;
    std::string display;
};

std::map<std::string, std::unique_ptr<Server>>& servers()
{
    static std::map<std::string, std::unique_ptr<Server>> all;
    return all;
}

// Proves the server takes clients, not just that it announced a number.
bool display_answers(const std::string& name)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

}  // namespace

// Default options give "1280x960"; with glx false, "1280x960 without GLX".
std::string server_key(const XvfbOptions& options)
{
    std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    return size + (options.glx ? "" : " without GLX");
}

std::string private_display(const XvfbOptions& options)
{
    std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    std::string key = server_key(options);
    auto found = servers().find(key);
    if (found != servers().end())
        return found->second->display;

    // Xvfb picks a free display number itself and writes it to the pipe, so
    // test programs running side by side never share or fight over one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // pipe() sets no close-on-exec flag, so Xvfb inherits the write end whose number it is
        // given.
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0)
            break;
        auto server = std::make_unique<Server>();
        // "-noreset" stops the server from resetting when its last client disconnects.
        std::vector<std::string> arguments = {"-displayfd", std::to_string(pipe_ends[1]),
                                              "-screen", "0", size + "x24", "-nolisten", "tcp",
                                              "-noreset"};
        if (!options.glx) {
            // "-extension GLX" turns the extension off.
            arguments.push_back("-extension");
            arguments.push_back("GLX");
        }
        server->process = ChildProcess::start("/usr/bin/Xvfb", arguments, {});
        // With our copy of the write end closed, read returns 0 if Xvfb exits without writing,
        // which ends the loop at once.
        close(pipe_ends[1]);
        std::string number;
        long long deadline = monotonic_ms() + 10000;
        while (monotonic_ms() < deadline && number.find('\n') == std::string::npos) {
            pollfd ready{pipe_ends[0], POLLIN, 0};
            // The 100 ms poll timeout lets the loop check the 10 s deadline again.
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[16];
            ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, static_cast<size_t>(got));
        }
        close(pipe_ends[0]);
        if (!number.empty() && number.back() == '\n') {
            // "57\n" becomes ":57".
            std::string name = ":" + number.substr(0, number.size() - 1);
            if (display_answers(name)) {
                server->display = name;
                servers()[key] = std::move(server);
                return name;
            }
        }
        // A server that gave no usable number is killed before the next of three attempts.
        server->process.kill_now();
    }
    ADD_FAILURE() << "no Xvfb could be started";
    return ":0";
}

void stop_private_display(const XvfbOptions& options)
{
    auto found = servers().find(server_key(options));
    if (found == servers().end())
        return;
    // Asked to end, the server closes every client's connection and removes
    // its socket and lock file.
    found->second->process.kill_now();
    servers().erase(found);
}

std::string missing_display()
{
    namespace fs = std::filesystem;
    // Counts upward until a number has neither a socket nor a lock file.
    for (int number = 731;; ++number) {
        std::string digits = std::to_string(number);
        if (!fs::exists("/tmp/.X11-unix/X" + digits) && !fs::exists("/tmp/.X" + digits + "-lock"))
            return ":" + digits;
    }
}
