// The window tests' view of e2e_window_pattern: starting it on a private X
// server, its pattern, screenshots compared against the pattern, and the
// lines it writes for the keys it reads.
#pragma once

#include "tests/support/process.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace window_test {

// The program's pattern pixel (x, y) as 0xRRGGBB.
inline uint32_t pattern(int x, int y)
{
    uint32_t red = static_cast<uint32_t>(x) & 0xFF;
    uint32_t green = static_cast<uint32_t>(y) & 0xFF;
    uint32_t blue = ((static_cast<uint32_t>(x) >> 8) << 6) |
                    ((static_cast<uint32_t>(y) >> 8) << 5) | (((x + y) & 1) != 0 ? 31 : 0);
    return (red << 16) | (green << 8) | blue;
}

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Shot screenshot(XClient& x)
{
    Shot shot;
    shot.pixels = x.screenshot(&shot.width, &shot.height);
    return shot;
}

// Pixels of the window area (left, top) + width x height that differ from
// the pattern scaled by whole factor scale (1 or 2), nearest neighbour.
inline long mismatches(const Shot& shot, int left, int top, int width, int height, int scale)
{
    long wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (shot.at(left + x, top + y) != pattern(x / scale, y / scale))
                ++wrong;
    return wrong;
}

// Pixels whose blue checkerboard bits are neither 0 nor 31: only linear
// filtering makes such values.
inline long blended(const Shot& shot)
{
    long count = 0;
    for (uint32_t pixel : shot.pixels) {
        uint32_t bits = pixel & 31;
        if (bits != 0 && bits != 31)
            ++count;
    }
    return count;
}

inline bool wait_until(const std::function<bool()>& condition, int timeout_ms)
{
    long long deadline = monotonic_ms() + timeout_ms;
    for (;;) {
        if (condition())
            return true;
        if (monotonic_ms() > deadline)
            return false;
        usleep(50 * 1000);
    }
}

// The running program with its window.
struct WindowProgram {
    std::string display;
    std::unique_ptr<XClient> x;
    ChildProcess child;
    XWindowId window = 0;

    // Starts the program with a full-screen kind on an X screen of the size
    // given and waits for its window and its first frame.
    void start(const XvfbOptions& screen, const std::string& fullscreen_kind = "0")
    {
        display = private_display(screen);
        x = std::make_unique<XClient>(display);
        ASSERT_NE(x->display, nullptr);
        child = ChildProcess::start(built_program("e2e_window_pattern"), {fullscreen_kind},
                                    {{"DISPLAY", display}, {"ALSOFT_DRIVERS", "null"}});
        window = x->wait_for_window("Untitled", 15000);
        ASSERT_NE(window, 0u) << child.stderr_text();
        ASSERT_TRUE(wait_until([&] { return output().find("shown\n") != std::string::npos; },
                               15000))
            << output();
        // The script runs beside the window's creation: wait for the window
        // to cover the screen, as the full-screen request asks.
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_TRUE(wait_until(
            [&] {
                return x->window_geometry(window, &left, &top, &width, &height) &&
                       width == screen.width && height == screen.height;
            },
            10000))
            << width << "x" << height;
        ASSERT_TRUE(x->wait_until_viewable(window, 5000));
    }

    std::string output() const { return child.stderr_text(); }

    // The keys the program has read so far, one "hh hh status ss" per key.
    std::vector<std::string> keys() const
    {
        std::vector<std::string> found;
        std::istringstream lines(output());
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("key ", 0) == 0)
                found.push_back(line.substr(4));
        return found;
    }

    // The number of the last tick line, -1 before the first.
    int last_tick() const
    {
        std::string text = output();
        size_t at = text.rfind("tick ");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 5);
    }

    void focus() { x->focus(window); }
};

}  // namespace window_test
