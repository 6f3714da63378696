#include "tests/support/xvfb.h"

#include "tests/support/process.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

bool display_answers(const std::string& name)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

}  // namespace

std::string private_display(const XvfbOptions& options)
{
    std::string key = std::to_string(options.width) + "x" + std::to_string(options.height);
    auto found = servers().find(key);
    if (found != servers().end())
        return found->second->display;

    // Display numbers from the process id spread parallel test programs apart;
    // a taken number (its lock file exists) moves on to the next.
    int number = 100 + (getpid() % 400) * 2;
    for (int attempt = 0; attempt < 50; ++attempt, ++number) {
        std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        struct stat info;
        if (stat(lock.c_str(), &info) == 0)
            continue;
        std::string name = ":" + std::to_string(number);
        auto server = std::make_unique<Server>();
        server->process = ChildProcess::start(
            "/usr/bin/Xvfb",
            {name, "-screen", "0", key + "x24", "-nolisten", "tcp", "-noreset"}, {});
        server->display = name;
        long long deadline = monotonic_ms() + 10000;
        while (monotonic_ms() < deadline && server->process.running()) {
            if (display_answers(name)) {
                servers()[key] = std::move(server);
                return name;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        server->process.kill_now();
    }
    ADD_FAILURE() << "no Xvfb could be started";
    return ":0";
}
