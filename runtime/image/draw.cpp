// Coordinate conversion, clearing and filled boxes on the destination image.
//
// Threads: program thread.
#include "runtime/image/draw.h"

#include "runtime/core/errors.h"
#include "runtime/core/round_to_int.h"
#include "runtime/image/draw_internal.h"
#include "runtime/image/image_store.h"
#include "runtime/image/pixel_rows.h"

#include <algorithm>

namespace {

// Mode 0 takes plain pixel coordinates and mode 1 adds the view offset; any other mode first
// applies the window transform offset + scale * value, so scale 2, offset 10 and value 3.4 give
// 16.8 before rounding and the view offset.
int32_t to_pixel(float value, uint8_t coord_mode, float scale, float offset,
                 int32_t view_offset)
{
    if (coord_mode == 0)
        return round_to_int(value);
    if (coord_mode == 1)
        return add_view_offset(round_to_int(value), view_offset);
    float scaled = scale * value;
    float moved = offset + scaled;
    return add_view_offset(round_to_int(moved), view_offset);
}

// Cell height of a font number; loaded fonts are not available here.
int32_t font_height(uint32_t font)
{
    // Only 8 and 14 are kept as given; every other font number counts as 16 lines.
    return font == 8 || font == 14 ? int32_t(font) : 16;
}

// Text pages are cleared to spaces whose background is the colour.
void clear_text_page(ImageRecord& image, int32_t first_row, int32_t last_row,
                     uint32_t colour)
{
    // The attribute byte holds the background from the colour's low three bits in bits 4 to 6 and
    // the foreground's low four bits in bits 0 to 3, so colour 1 with foreground 7 gives 0x17.
    uint8_t attribute = uint8_t(((colour & 7) << 4) | (image.foreground & 15));
    // Rows are clamped to the page, so a range that runs past either edge is cut instead of
    // written outside the cells.
    first_row = std::max(first_row, 0);
    last_row = std::min(last_row, int32_t(image.height) - 1);
    for (int32_t row = first_row; row <= last_row; ++row)
        for (int32_t column = 0; column < image.width; ++column) {
            // Each cell is two bytes: the character, here 32 for a space, then its attribute.
            uint8_t* cell = image.pixels + 2 * (size_t(row) * image.width + size_t(column));
            cell[0] = 32;
            cell[1] = attribute;
        }
}

}  // namespace

int32_t add_view_offset(int32_t pixel, int32_t offset)
{
    // Adding in 64 bits cannot overflow, and the clamp then pins the result, so INT32_MAX with
    // offset 5 stays INT32_MAX.
    return int32_t(std::clamp<int64_t>(int64_t(pixel) + offset, INT32_MIN, INT32_MAX));
}

int32_t pixel_x(const ImageRecord& image, float x)
{
    return to_pixel(x, image.coord_mode, image.win_scale_x, image.win_offset_x,
                    image.view_offset_x);
}

int32_t pixel_y(const ImageRecord& image, float y)
{
    return to_pixel(y, image.coord_mode, image.win_scale_y, image.win_offset_y,
                    image.view_offset_y);
}

int32_t to_pixel_x(float x)
{
    ImageRecord* image = destination_record();
    // With no destination image, coordinates are only rounded, as in mode 0 with no offset.
    return image ? pixel_x(*image, x) : round_to_int(x);
}

int32_t to_pixel_y(float y)
{
    ImageRecord* image = destination_record();
    return image ? pixel_y(*image, y) : round_to_int(y);
}

void fill_box_on(ImageRecord& image, float x1, float y1, float x2, float y2,
                 uint32_t colour, bool replace)
{
    int32_t px1 = pixel_x(image, x1);
    int32_t py1 = pixel_y(image, y1);
    int32_t px2 = pixel_x(image, x2);
    int32_t py2 = pixel_y(image, y2);
    // Corners may come in any order; the swaps make px1 <= px2 and py1 <= py2 for the overlap test
    // and the clamps below.
    if (px2 < px1)
        std::swap(px1, px2);
    if (py2 < py1)
        std::swap(py1, py2);
    // A box wholly outside the viewport draws nothing; otherwise it is clamped, so fill_pixels
    // gets an inclusive rectangle inside the viewport.
    if (px2 < image.view_x1 || image.view_x2 < px1 || py2 < image.view_y1 ||
        image.view_y2 < py1)
        return;
    px1 = std::clamp(px1, image.view_x1, image.view_x2);
    px2 = std::clamp(px2, image.view_x1, image.view_x2);
    py1 = std::clamp(py1, image.view_y1, image.view_y2);
    py2 = std::clamp(py2, image.view_y1, image.view_y2);
    fill_pixels(image, px1, py1, px2, py2, colour, replace);
}

void fill_box(float x1, float y1, float x2, float y2, uint32_t colour)
{
    if (ImageRecord* image = destination_record())
        fill_box_on(*image, x1, y1, x2, y2, colour, false);
}

void fill_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    // No conversion or clipping is done; the rectangle must already lie inside the image.
    if (ImageRecord* image = destination_record())
        fill_pixels(*image, x1, y1, x2, y2, colour, false);
}

void clear_screen(int32_t method, uint32_t colour, uint32_t passed)
{
    if (error_pending())
        return;
    ImageRecord* destination = destination_record();
    if (!destination) {
        raise_error(5);
        return;
    }
    ImageRecord& image = *destination;
    // An explicit colour beyond a palette image's mask is refused; without one the image's
    // background colour is used.
    if (passed & clear_colour_given) {
        if (!image.is_32bit() && colour > image.colour_mask) {
            raise_error(5);
            return;
        }
    } else {
        colour = image.background;
    }
    bool method_given = passed & clear_method_given;
    // Only methods 0, 1 and 2 exist; any other value that is given raises 5 before anything
    // changes.
    if (method_given && (method < 0 || method > 2)) {
        raise_error(5);
        return;
    }

    // Every clear resets the text cursor to the top row of the text viewport and resets the
    // drawing angle and scale, whatever the method.
    image.cursor_column = 1;
    image.cursor_row = image.top_row;
    image.draw_angle = 0.0;
    image.draw_scale = 1.0;

    if (image.text_mode) {
        // Method 2 clears only the text viewport rows, which are stored 1-based (hence the - 1);
        // any other method clears the whole page.
        if (method_given && method == 2)
            clear_text_page(image, image.top_row - 1, image.bottom_row - 1, colour);
        else
            clear_text_page(image, 0, image.height - 1, colour);
        return;
    }

    // Clearing overwrites, alpha included, whatever blend_off says.
    int32_t last_x = image.width - 1;
    int32_t last_y = image.height - 1;
    if (method_given && method == 2) {
        // Method 2 on a graphics image clears the pixel rows behind the text viewport; for
        // example, font 16 with top row 2 and bottom row 5 gives rows 16 to 79.
        int32_t h = font_height(image.font);
        // A viewport beyond the image (say after a font change) is cut to it.
        int32_t first = std::max((image.top_row - 1) * h, 0);
        int32_t last = std::min(image.bottom_row * h - 1, last_y);
        if (first <= last)
            fill_pixels(image, 0, first, last_x, last, colour, true);
        return;
    }
    // Method 0, or any clear in plain pixel coordinates, wipes the whole image; otherwise only the
    // window area is cleared, converted and clipped through fill_box_on.
    if (method_given && method == 0)
        fill_pixels(image, 0, 0, last_x, last_y, colour, true);
    else if (image.coord_mode == 0)
        fill_pixels(image, 0, 0, last_x, last_y, colour, true);
    else
        fill_box_on(image, image.window_x1, image.window_y1, image.window_x2,
                    image.window_y2, colour, true);

    // The method 2 path has already returned, so only the full and window clears re-centre the pen
    // on the viewport. In mode 2 the centre is in window units: a viewport 320 wide with scale 2
    // and offset 10 puts pen_x at 10 + 80 = 90.
    float view_width = float(image.view_x2 - image.view_x1 + 1);
    float view_height = float(image.view_y2 - image.view_y1 + 1);
    if (image.coord_mode == 2) {
        float across = view_width / image.win_scale_x;
        float down = view_height / image.win_scale_y;
        image.pen_x = image.win_offset_x + across / 2.0f;
        image.pen_y = image.win_offset_y + down / 2.0f;
    } else {
        image.pen_x = view_width / 2.0f;
        image.pen_y = view_height / 2.0f;
    }
}
