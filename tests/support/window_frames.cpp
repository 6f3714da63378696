/*
 * Reads a window back from an X server as an RgbFrame and words its difference from a recorded
 * frame. window_on_screen takes the window's geometry from XClient and screenshots that area only
 * when it is 640 x 480, otherwise returning an empty frame; frame_difference then counts differing
 * pixels and reports the first for a test's failure message.
 */
#include "tests/support/window_frames.h"

#include <sstream>
#include <vector>

namespace {

constexpr int frame_width = 640;
constexpr int frame_height = 480;

}  // namespace

RgbFrame window_on_screen(XClient& x, XWindowId window)
{
    int left = 0, top = 0, width = 0, height = 0;
    if (!x.window_geometry(window, &left, &top, &width, &height) || width != frame_width ||
        height != frame_height)
        return RgbFrame{};
    std::vector<uint32_t> pixels = x.screenshot_area(left, top, width, height);
    if (pixels.empty())
        return RgbFrame{};
    return RgbFrame{width, height, pixels};
}

std::string frame_difference(const RgbFrame& screen, const RgbFrame& recorded)
{
    if (screen.width == 0)
        return "no window of the frame's size";
    long wrong = 0;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < recorded.height; ++y)
        for (int x = 0; x < recorded.width; ++x)
            if (screen.at(x, y) != recorded.at(x, y) && wrong++ == 0) {
                first_x = x;
                first_y = y;
            }
    std::ostringstream text;
    text << wrong << " pixels differ";
    if (wrong != 0)
        text << ", the first at (" << first_x << ", " << first_y << "): " << std::hex
             << screen.at(first_x, first_y) << " on screen, " << recorded.at(first_x, first_y)
             << " recorded";
    return text.str();
}
