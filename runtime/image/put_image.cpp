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

enum class Axis { x, y };

// An integer corner from a coordinate on one axis, through the image's
// coordinate mode.
int32_t corner(const ImageRecord& image, Axis axis, double value)
{
    bool x = axis == Axis::x;
    int32_t view_offset = x ? image.view_offset_x : image.view_offset_y;
    if (image.coord_mode == 2) {
        float win_offset = x ? image.win_offset_x : image.win_offset_y;
        float win_scale = x ? image.win_scale_x : image.win_scale_y;
        double scaled = double(win_offset) + double(win_scale) * value;
        return add_view_offset(round_to_int(float(scaled)), view_offset);
    }
    int32_t pixel = round_to_int(float(value));
    return image.coord_mode == 1 ? add_view_offset(pixel, view_offset) : pixel;
}

// The coordinates as given, after the relative forms are resolved.
struct PutCoordinates {
    double dx1, dy1, dx2, dy2;
    double sx1, sy1, sx2, sy2;
    bool d1, d2, s1, s2;  // which corners were given
};

void resolve_relative(PutCoordinates& p, const ImageRecord& from, const ImageRecord& to,
                      uint32_t passed)
{
    if (passed & put_dest_first_relative) {
        p.dx1 += to.pen_x;
        p.dy1 += to.pen_y;
    }
    if (passed & put_dest_second_relative) {
        p.dx2 += p.dx1;
        p.dy2 += p.dy1;
    }
    if (passed & put_source_first_relative) {
        p.sx1 += from.pen_x;
        p.sy1 += from.pen_y;
    }
    if (passed & put_source_second_relative) {
        p.sx2 += p.sx1;
        p.sy2 += p.sy1;
    }
}

void move_pens(const PutCoordinates& p, ImageRecord& from, ImageRecord& to)
{
    int32_t sw = from.width, sh = from.height;
    if (p.d2) {
        to.pen_x = float(p.dx2);
        to.pen_y = float(p.dy2);
    } else if (!p.d1) {
        to.pen_x = float(to.width);
        to.pen_y = float(to.height);
    } else if (!p.s2) {
        to.pen_x = float(p.dx1 + std::fabs(sw - p.sx1));
        to.pen_y = float(p.dy1 + std::fabs(sh - p.sy1));
    } else {
        to.pen_x = float(p.dx1 + std::fabs(p.sx2 - p.sx1));
        to.pen_y = float(p.dy1 + std::fabs(p.sy2 - p.sy1));
    }
    if (p.s2) {
        from.pen_x = float(p.sx2);
        from.pen_y = float(p.sy2);
    } else {
        from.pen_x = float(sw);
        from.pen_y = float(sh);
    }
}

// One rectangle's integer corners on image. A second corner counts only with
// its first; without it, it is (0, 0), as is a first corner not given.
void rectangle_corners(const ImageRecord& image, bool first, bool second, double x1, double y1,
                       double x2, double y2, int64_t& cx1, int64_t& cy1, int64_t& cx2,
                       int64_t& cy2)
{
    if (!first)
        return;
    cx1 = corner(image, Axis::x, x1);
    cy1 = corner(image, Axis::y, y1);
    if (second) {
        cx2 = corner(image, Axis::x, x2);
        cy2 = corner(image, Axis::y, y2);
    }
}

PutCorners integer_corners(const PutCoordinates& p, const ImageRecord& from,
                           const ImageRecord& to)
{
    PutCorners c{};
    rectangle_corners(to, p.d1, p.d2, p.dx1, p.dy1, p.dx2, p.dy2, c.dx1, c.dy1, c.dx2, c.dy2);
    rectangle_corners(from, p.s1, p.s2, p.sx1, p.sy1, p.sx2, p.sy2, c.sx1, c.sy1, c.sx2, c.sy2);
    return c;
}

enum class CopyPath { unscaled, scaled, refused };

// Fills in the corners that were not given and says which copy path the
// completed rectangles take.
CopyPath complete_corners(const PutCoordinates& p, PutCorners& c, int32_t sw, int32_t sh,
                          int32_t dw, int32_t dh)
{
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
    auto path = [](bool scaled) { return scaled ? CopyPath::scaled : CopyPath::unscaled; };
    if (p.d2 && p.s2)
        return path(std::llabs(c.dx2 - c.dx1) != std::llabs(c.sx2 - c.sx1) ||
                    std::llabs(c.dy2 - c.dy1) != std::llabs(c.sy2 - c.sy1));
    if (p.d2 && p.s1) {
        c.sx2 = c.sx1 + std::llabs(c.dx2 - c.dx1);
        c.sy2 = c.sy1 + std::llabs(c.dy2 - c.dy1);
        return CopyPath::unscaled;
    }
    if (p.d2) {
        whole_source();
        return path(std::llabs(c.dx2 - c.dx1) + 1 != sw || std::llabs(c.dy2 - c.dy1) + 1 != sh);
    }
    if (p.s2 && p.d1) {
        c.dx2 = c.dx1 + std::llabs(c.sx2 - c.sx1);
        c.dy2 = c.dy1 + std::llabs(c.sy2 - c.sy1);
        return CopyPath::unscaled;
    }
    if (p.s2) {
        whole_destination();
        return path(std::llabs(c.sx2 - c.sx1) + 1 != dw || std::llabs(c.sy2 - c.sy1) + 1 != dh);
    }
    if (p.s1)
        return CopyPath::refused;
    if (p.d1) {
        whole_source();
        c.dx2 = c.dx1 + sw - 1;
        c.dy2 = c.dy1 + sh - 1;
        return CopyPath::unscaled;
    }
    // Both whole: the ordering and clipping steps find nothing to do.
    whole_source();
    whole_destination();
    return path(sw != dw || sh != dh);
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

    PutCoordinates p{dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2,
                     (passed & put_dest_first_given) != 0, (passed & put_dest_second_given) != 0,
                     (passed & put_source_first_given) != 0,
                     (passed & put_source_second_given) != 0};
    resolve_relative(p, from, to, passed);
    move_pens(p, from, to);
    PutCorners c = integer_corners(p, from, to);
    switch (complete_corners(p, c, from.width, from.height, to.width, to.height)) {
    case CopyPath::unscaled: put_unscaled(from, to, c); break;
    case CopyPath::scaled: put_scaled(from, to, c); break;
    case CopyPath::refused: raise_error(5); break;
    }
}
