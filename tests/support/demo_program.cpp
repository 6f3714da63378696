#include "tests/support/demo_program.h"

#include "tests/support/wine.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

FrameArea read_frame_area(XClient& x, int left, int top, int width, int height)
{
    FrameArea area;
    std::vector<uint32_t> screen = x.screenshot_area(left * 2, top * 2, width * 2, height * 2);
    if (screen.empty())
        return area;
    area.left = left;
    area.top = top;
    area.width = width;
    area.height = height;
    area.pixels.resize(static_cast<size_t>(width) * height);
    size_t stride = static_cast<size_t>(width) * 2;
    for (int y = 0; y < height; ++y) {
        const uint32_t* upper = screen.data() + static_cast<size_t>(y) * 2 * stride;
        const uint32_t* lower = upper + stride;
        for (int x_pos = 0; x_pos < width; ++x_pos) {
            uint32_t pixel = upper[x_pos * 2];
            if (upper[x_pos * 2 + 1] != pixel || lower[x_pos * 2] != pixel ||
                lower[x_pos * 2 + 1] != pixel)
                ++area.uneven_blocks;
            area.pixels[static_cast<size_t>(y) * width + x_pos] = pixel;
        }
    }
    return area;
}

std::string DemoRun::program() const
{
    return folder + (build == DemoBuild::windows ? "/demo.exe" : "/demo");
}

void DemoRun::copy_program(const DemoMedia& media)
{
    namespace fs = std::filesystem;
    // The demo looks for its media beside its own file, so the copy decides
    // which media it finds.
    std::vector<std::string> wanted;
    if (media.main_picture)
        wanted.push_back("zqhoh.png");
    if (media.trail_picture)
        wanted.push_back("zqvari.png");
    if (media.music)
        wanted.push_back("vornak2.mp3");
    if (build == DemoBuild::windows) {
        folder = copy_windows_program("demo.exe", wanted);
        ASSERT_FALSE(folder.empty());
        return;
    }
    char name[] = "/tmp/demo-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    wanted.push_back("demo");
    for (const std::string& file : wanted)
        fs::copy_file(built_program(file), folder + "/" + file);
}

void DemoRun::start(const DemoMedia& media, DemoAudio audio)
{
    namespace fs = std::filesystem;
    ASSERT_NO_FATAL_FAILURE(copy_program(media));
    bool windows = build == DemoBuild::windows;

    std::string display = private_display();
    x = std::make_unique<XClient>(display);
    ASSERT_NE(x->display, nullptr);
    std::vector<std::pair<std::string, std::string>> env = {{"DISPLAY", display}};
    if (audio == DemoAudio::wave_file) {
        wave_path = folder + "/out.wav";
        if (windows) {
            // The Windows build's writer would write 48 kHz float; the same
            // format as the native build's keeps the sound checks alike, and
            // without dither its silence is all zeros, as there.
            std::string config = folder + "/alsoft.ini";
            std::ofstream(config) << "[general]\ndrivers=wave\nfrequency=44100\n"
                                     "sample-type=int16\ndither=false\n[wave]\nfile="
                                  << windows_path(wave_path) << "\n";
            env.push_back({"ALSOFT_CONF", windows_path(config)});
        } else {
            std::string config = folder + "/alsoft.conf";
            std::ofstream(config) << "[general]\ndrivers=wave\n[wave]\nfile=" << wave_path << "\n";
            env.push_back({"ALSOFT_CONF", config});
        }
        env.push_back({"ALSOFT_DRIVERS", "wave"});  // over any choice inherited
    } else {
        env.push_back({"ALSOFT_DRIVERS", "null"});
    }
    // Run from elsewhere: the program must find its media by its own path.
    if (windows) {
        // The prefix first, so its making is no part of the program's start.
        ASSERT_TRUE(wine_prefix_ready());
        started_ms = monotonic_ms();
        child = start_windows_program(program(), {}, env, "/");
    } else {
        started_ms = monotonic_ms();
        child = ChildProcess::start(program(), {}, env, "/");
    }
    // Bounds for a busy machine: a Windows program's start under Wine takes
    // one to three seconds on an idle one.
    if (audio == DemoAudio::wave_file) {
        // The process opens its audio device first of all, before its window.
        wave_opened_ms = poll_until([&] { return fs::exists(wave_path); }, 30000, 1);
        ASSERT_GE(wave_opened_ms, 0) << "no wave file: " << child.stderr_text();
    }
    window = x->wait_for_window("Untitled", 30000);
    ASSERT_NE(window, 0u) << child.stderr_text();
    ASSERT_TRUE(x->wait_until_viewable(window, 10000));
    x->focus(window);
}

DemoRun::~DemoRun()
{
    if (child.pid > 0)
        for (pid_t helper : child_processes_of(child.pid))
            kill(helper, SIGKILL);
    child.kill_now();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

void answer_dialog(XClient& x, XWindowId dialog, const std::string& key)
{
    ASSERT_TRUE(x.wait_until_viewable(dialog, 5000));
    x.focus(dialog);
    x.type_key(key);
}

long long poll_until(const std::function<bool()>& condition, int timeout_ms, int poll_ms)
{
    long long deadline = monotonic_ms() + timeout_ms;
    for (;;) {
        long long now = monotonic_ms();
        if (condition())
            return now;
        if (now > deadline)
            return -1;
        usleep(static_cast<useconds_t>(poll_ms) * 1000);
    }
}
