#include "tests/support/wine.h"

#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// The prefix and its server. The server runs in the foreground as our own
// child, kept alive between programs (-p) so each start skips its start-up,
// and is ended with the test program.
struct WinePrefix {
    std::string folder;
    ChildProcess server;
    bool ready = false;

    std::vector<std::pair<std::string, std::string>> environment() const
    {
        return {{"WINEPREFIX", folder}, {"WINEDEBUG", "-all"}};
    }

    ~WinePrefix()
    {
        if (folder.empty())
            return;
        // Ends what still runs in the prefix, then the server itself.
        ChildProcess stop = ChildProcess::start("/usr/bin/wineserver", {"-k"}, environment());
        stop.wait_for_exit(10000, nullptr);
        server.kill_now();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

WinePrefix& wine_prefix()
{
    static WinePrefix prefix;
    return prefix;
}

}  // namespace

std::string windows_program_dir()
{
    return WINDOWS_PROGRAM_DIR;
}

std::string windows_program(const std::string& name)
{
    return windows_program_dir() + "/" + name;
}

std::string copy_windows_program(const std::string& exe, const std::vector<std::string>& files)
{
    namespace fs = std::filesystem;
    std::string pattern = "/tmp/d\u00e9mo wine XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        ADD_FAILURE() << "no folder for the copy";
        return "";
    }
    std::string folder = name.data();
    std::vector<std::string> wanted = {exe};
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(windows_program_dir(), error))
        if (entry.path().extension() == ".dll")
            wanted.push_back(entry.path().filename().string());
    wanted.insert(wanted.end(), files.begin(), files.end());
    for (const std::string& file : wanted)
        if (!fs::copy_file(windows_program(file), folder + "/" + file, error)) {
            ADD_FAILURE() << "cannot copy " << windows_program(file) << ": " << error.message();
            fs::remove_all(folder, error);
            return "";
        }
    return folder;
}

WindowsCopy::~WindowsCopy()
{
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}

std::string windows_path(const std::string& unix_path)
{
    std::string path = "Z:" + unix_path;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

namespace {

// Makes the prefix with wineboot, the server already running for it.
bool make_prefix(WinePrefix& prefix, const std::string& display)
{
    char name[] = "/tmp/wine-e2e-XXXXXX";
    if (!mkdtemp(name)) {
        ADD_FAILURE() << "no folder for the Wine prefix";
        return false;
    }
    prefix.folder = name;
    prefix.server =
        ChildProcess::start("/usr/bin/wineserver", {"-f", "-p"}, prefix.environment());
    auto env = prefix.environment();
    env.push_back({"DISPLAY", display});
    long long began = monotonic_ms();
    ChildProcess boot = ChildProcess::start("/usr/bin/wineboot", {"-i"}, env);
    int code = -1;
    // About 20 s on an idle machine.
    if (!boot.wait_for_exit(180000, &code) || code != 0) {
        ADD_FAILURE() << "wineboot -i failed (code " << code << "): " << boot.stderr_text();
        return false;
    }
    std::printf("Wine prefix made in %.1f s\n", (monotonic_ms() - began) / 1000.0);
    return true;
}

}  // namespace

bool wine_prefix_ready()
{
    // The prefix is made on the private display, so no window of Wine's own
    // set-up can reach the desktop the tests were started from.
    std::string display = private_display();
    WinePrefix& prefix = wine_prefix();
    if (!prefix.ready) {
        if (prefix.folder.empty())
            prefix.ready = make_prefix(prefix, display);
        else
            ADD_FAILURE() << "the Wine prefix could not be made";
    }
    return prefix.ready;
}

std::vector<std::pair<std::string, std::string>> wine_environment()
{
    wine_prefix_ready();
    return wine_prefix().environment();
}

ChildProcess start_windows_program(const std::string& exe, const std::vector<std::string>& args,
                                   const std::vector<std::pair<std::string, std::string>>& env,
                                   const std::string& working_dir)
{
    std::vector<std::pair<std::string, std::string>> all = wine_environment();
    all.insert(all.end(), env.begin(), env.end());
    std::vector<std::string> wine_args = {exe};
    wine_args.insert(wine_args.end(), args.begin(), args.end());
    return ChildProcess::start("/usr/bin/wine", wine_args, all, working_dir);
}
