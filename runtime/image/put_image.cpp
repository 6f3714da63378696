// put_image: resolving the two images, relative corners, pens, integer
// corners and the completion of missing corners; the copy paths are in
// put_image_paths.cpp.
//
// Threads: program thread.
#include "runtime/image/put_image.h"

#include "runtime/core/errors.h"
#include "runtime/core/round_to_int.h"
#include "runtime/image/draw_internal.h"
#include "runtime/image/put_image_paths.h"

#include <cmath>
#include <cstdlib>

namespace {

// Slot of an image argument: the given handle, or the selection by default.
// -1 after raising an error.
int32_t image_argument(ImageHandle handle, bool given, int32_t selected_slot,
                       const ImageRecord* selected)
{
    if (given)
        return resolve_slot(handle);
    if (!selected) {
        raise_error(5);
        return -1;
    }
    return selected_slot;
}

int32_t corner_x(const ImageRecord& image, double x)
{
    if (image.coord_mode == 2) {
        double scaled = double(image.win_offset_x) + double(image.win_scale_x) * x;
        return add_view_offset(round_to_int(float(scaled)), image.view_offset_x);
    }
    int32_t pixel = round_to_int(float(x));
    return image.coord_mode == 1 ? add_view_offset(pixel, image.view_offset_x) : pixel;
}

int32_t corner_y(const ImageRecord& image, double y)
{
    if (image.coord_mode == 2) {
        double scaled = double(image.win_offset_y) + double(image.win_scale_y) * y;
        return add_view_offset(round_to_int(float(scaled)), image.view_offset_y);
    }
    int32_t pixel = round_to_int(float(y));
    return image.coord_mode == 1 ? add_view_offset(pixel, image.view_offset_y) : pixel;
}

}  // namespace

void put_image(double dx1, double dy1, double dx2, double dy2, ImageHandle source,
               ImageHandle destination, double sx1, double sy1, double sx2, double sy2,
               uint32_t passed)
{
    // Deliberately no look at a pending error: the copy runs regardless.
    ImageStore& store = image_store;
    int32_t source_slot = image_argument(source, passed & put_source_given, store.source_slot,
                                         store.source_image);
    if (source_slot < 0)
        return;
    int32_t destination_slot = image_argument(destination, passed & put_dest_image_given,
                                              store.destination_slot, store.destination_image);
    if (destination_slot < 0)
        return;
    ImageRecord& from = store.slot(source_slot);
    ImageRecord& to = store.slot(destination_slot);
    if (from.text_mode || to.text_mode || (from.is_32bit() && !to.is_32bit())) {
        raise_error(5);
        return;
    }

    if (source_slot == destination_slot) {
        // Reading from a copy keeps every source pixel as it was before the
        // call. The copy is made whatever error is pending (a pending error
        // would otherwise turn its handle into page 0, this same image).
        int32_t copy = duplicate_image(source_slot);
        put_image(dx1, dy1, dx2, dy2, copy < 0 ? -1 : -copy, destination, sx1, sy1, sx2, sy2,
                  passed | put_source_given);
        if (copy >= 0)
            destroy_image(copy);
        return;
    }

    if (passed & put_dest_first_relative) {
        dx1 += to.pen_x;
        dy1 += to.pen_y;
    }
    if (passed & put_dest_second_relative) {
        dx2 += dx1;
        dy2 += dy1;
    }
    if (passed & put_source_first_relative) {
        sx1 += from.pen_x;
        sy1 += from.pen_y;
    }
    if (passed & put_source_second_relative) {
        sx2 += sx1;
        sy2 += sy1;
    }

    bool d1 = passed & put_dest_first_given;
    bool d2 = passed & put_dest_second_given;
    bool s1 = passed & put_source_first_given;
    bool s2 = passed & put_source_second_given;
    int32_t sw = from.width, sh = from.height;
    int32_t dw = to.width, dh = to.height;

    if (d2) {
        to.pen_x = float(dx2);
        to.pen_y = float(dy2);
    } else if (!d1) {
        to.pen_x = float(dw);
        to.pen_y = float(dh);
    } else if (!s2) {
        to.pen_x = float(dx1 + std::fabs(sw - sx1));
        to.pen_y = float(dy1 + std::fabs(sh - sy1));
    } else {
        to.pen_x = float(dx1 + std::fabs(sx2 - sx1));
        to.pen_y = float(dy1 + std::fabs(sy2 - sy1));
    }
    if (s2) {
        from.pen_x = float(sx2);
        from.pen_y = float(sy2);
    } else {
        from.pen_x = float(sw);
        from.pen_y = float(sh);
    }

    // A second corner counts only with its first; without it, it is (0, 0).
    PutCorners c{};
    if (d1) {
        c.dx1 = corner_x(to, dx1);
        c.dy1 = corner_y(to, dy1);
        if (d2) {
            c.dx2 = corner_x(to, dx2);
            c.dy2 = corner_y(to, dy2);
        }
    }
    if (s1) {
        c.sx1 = corner_x(from, sx1);
        c.sy1 = corner_y(from, sy1);
        if (s2) {
            c.sx2 = corner_x(from, sx2);
            c.sy2 = corner_y(from, sy2);
        }
    }

    auto whole_source = [&] {
        c.sx1 = 0;
        c.sy1 = 0;
        c.sx2 = sw - 1;
        c.sy2 = sh - 1;
    };
    auto whole_destination = [&] {
        c.dx1 = 0;
        c.dy1 = 0;
        c.dx2 = dw - 1;
        c.dy2 = dh - 1;
    };
    bool scaled;
    if (d2 && s2) {
        scaled = std::llabs(c.dx2 - c.dx1) != std::llabs(c.sx2 - c.sx1) ||
                 std::llabs(c.dy2 - c.dy1) != std::llabs(c.sy2 - c.sy1);
    } else if (d2 && s1) {
        c.sx2 = c.sx1 + std::llabs(c.dx2 - c.dx1);
        c.sy2 = c.sy1 + std::llabs(c.dy2 - c.dy1);
        scaled = false;
    } else if (d2) {
        whole_source();
        scaled = std::llabs(c.dx2 - c.dx1) + 1 != sw || std::llabs(c.dy2 - c.dy1) + 1 != sh;
    } else if (s2 && d1) {
        c.dx2 = c.dx1 + std::llabs(c.sx2 - c.sx1);
        c.dy2 = c.dy1 + std::llabs(c.sy2 - c.sy1);
        scaled = false;
    } else if (s2) {
        whole_destination();
        scaled = std::llabs(c.sx2 - c.sx1) + 1 != dw || std::llabs(c.sy2 - c.sy1) + 1 != dh;
    } else if (s1) {
        raise_error(5);
        return;
    } else if (d1) {
        whole_source();
        c.dx2 = c.dx1 + sw - 1;
        c.dy2 = c.dy1 + sh - 1;
        scaled = false;
    } else {
        // Both whole: the ordering and clipping steps find nothing to do.
        whole_source();
        whole_destination();
        scaled = sw != dw || sh != dh;
    }

    if (scaled)
        put_scaled(from, to, c);
    else
        put_unscaled(from, to, c);
}
