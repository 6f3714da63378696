// View mapping: fit, square pixels with bars, and frame-to-window rectangles.
// The float formulas are kept one operation at a time, since the window edges
// they give are compared pixel for pixel.
#include "runtime/display/view.h"

#include "runtime/core/round_to_int.h"

#include <cstdlib>

namespace {

// Sizes come from the inclusive destination rectangle; each scale is window pixels per frame
// pixel, so a 640-wide frame drawn 1728 wide gives 2.7.
void finish_view(ViewMapping& view, int32_t frame_width, int32_t frame_height)
{
    view.view_width = view.dest_x1 - view.dest_x0 + 1;
    view.view_height = view.dest_y1 - view.dest_y0 + 1;
    view.scale_x = static_cast<float>(view.view_width) / static_cast<float>(frame_width);
    view.scale_y = static_cast<float>(view.view_height) / static_cast<float>(frame_height);
}

}  // namespace

ViewMapping compute_view(int32_t frame_width, int32_t frame_height, int32_t window_width,
                         int32_t window_height, int32_t fullscreen_mode, bool fullscreen_smooth)
{
    ViewMapping view;
    bool fit = false;
    bool square_pixels = false;
    // Any other mode is drawn as a window: no fitting, and smooth stays 0.
    if (fullscreen_mode == 1 || fullscreen_mode == 2) {
        fit = true;
        square_pixels = fullscreen_mode == 2;
        view.smooth = fullscreen_smooth ? 1 : 0;
    }
    // A frame without pixels or a window without area has no sensible
    // scale; both are drawn 1:1 so the divisions below never see a zero.
    if ((frame_width == window_width && frame_height == window_height) || frame_width <= 0 ||
        frame_height <= 0 || window_width <= 0 || window_height <= 0) {
        // The origin stays at 0 and the scales at 1; smoothing is dropped even in full screen
        // since nothing is scaled.
        view.dest_x1 = frame_width - 1;
        view.dest_y1 = frame_height - 1;
        view.view_width = frame_width;
        view.view_height = frame_height;
        view.smooth = 0;
        return view;
    }
    float window_aspect = static_cast<float>(window_width) / static_cast<float>(window_height);
    float frame_aspect = static_cast<float>(frame_width) / static_cast<float>(frame_height);
    // Windowed with differing sizes: the frame keeps its own size at the top-left, and finish_view
    // gives scales of 1.
    if (!fit) {
        view.dest_x1 = frame_width - 1;
        view.dest_y1 = frame_height - 1;
    } else if (!square_pixels || window_aspect == frame_aspect) {
        view.dest_x1 = window_width - 1;
        view.dest_y1 = window_height - 1;
    } else if (window_aspect > frame_aspect) {
        // For a 640 x 400 frame in a 1920 x 1080 window: drawn = 1.6 * 1080 = 1728, dest_x0 = 960
        // - 864 = 96, dest_x1 = 1823.
        float drawn = frame_aspect * static_cast<float>(window_height);
        int32_t drawn_width = static_cast<int32_t>(drawn);
        view.dest_x0 = window_width / 2 - drawn_width / 2;
        view.dest_x1 = view.dest_x0 + drawn_width - 1;
        view.dest_y1 = window_height - 1;
        view.bars = 1;
    } else {
        // For a 640 x 400 frame in a 1280 x 1024 window: drawn = 800, dest_y0 = 512 - 400 = 112,
        // dest_y1 = 911.
        float drawn = static_cast<float>(window_width) / frame_aspect;
        int32_t drawn_height = static_cast<int32_t>(drawn);
        view.dest_y0 = window_height / 2 - drawn_height / 2;
        view.dest_y1 = view.dest_y0 + drawn_height - 1;
        view.dest_x1 = window_width - 1;
        view.bars = 2;
    }
    finish_view(view, frame_width, frame_height);
    return view;
}

WindowRect map_frame_rect(const ViewMapping& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    WindowRect rect;
    float left = view.scale_x * static_cast<float>(x0);
    float top = view.scale_y * static_cast<float>(y0);
    rect.left = round_to_int(left) + view.dest_x0;
    rect.top = round_to_int(top) + view.dest_y0;
    float span_x = static_cast<float>(std::abs(x1 - x0) + 1) * view.scale_x;
    float span_y = static_cast<float>(std::abs(y1 - y0) + 1) * view.scale_y;
    // Adding 0.99 before truncating rounds a span up unless its fraction is below 0.01: one pixel
    // at scale 2.7 gives 3.69, so 3 window pixels.
    int32_t width = static_cast<int32_t>(0.99 + static_cast<double>(span_x));
    int32_t height = static_cast<int32_t>(0.99 + static_cast<double>(span_y));
    rect.right = rect.left + width - 1;
    rect.bottom = rect.top + height - 1;
    return rect;
}

// The rectangle may reach past the window on any side and still count as covering it.
bool covers_window(const WindowRect& rect, int32_t window_width, int32_t window_height)
{
    return rect.left <= 0 && rect.top <= 0 && rect.right >= window_width - 1 &&
           rect.bottom >= window_height - 1;
}
