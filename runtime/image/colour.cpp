// Colour composition, component queries, the blending switches and single
// pixels.
//
// Threads: program thread.
#include "runtime/image/colour.h"

#include "runtime/core/errors.h"

#include <cstdlib>

namespace {

// Saturates a channel to the byte range, so make_rgb(300, -4, 128) composes as 255, 0, 128 instead
// of letting high bits spill into the next channel.
int32_t clamp_channel(int32_t value)
{
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

// The image a colour is meant for: the given one or the destination. Null
// after raising 258 (or with no destination at all).
ImageRecord* target_image(ImageHandle handle, uint32_t passed)
{
    // Without the handle flag the current destination is used, and its absence raises 5 before the
    // null is passed on.
    if (passed & colour_handle_given)
        return resolve_image(handle);
    ImageRecord* destination = destination_record();
    if (!destination)
        raise_error(5);
    return destination;
}

// Palette entry behind a colour on a palette image, or null after raising 5.
// Text pages keep 16-bit cells but only 256 palette entries exist.
const uint32_t* palette_entry(uint32_t colour, const ImageRecord& image)
{
    // The index limit is the colour mask capped at 255; for example, a 4-bit image has mask 15, so
    // colour 16 raises 5.
    uint32_t limit = image.colour_mask < 255 ? image.colour_mask : 255;
    if (colour > limit || !image.palette) {
        raise_error(5);
        return nullptr;
    }
    return &image.palette[colour];
}

// One component (bits shift..shift+7) as the target image understands it.
int32_t component(uint32_t colour, ImageHandle handle, uint32_t passed, int shift)
{
    // While an earlier error is pending, every query does nothing but return 0.
    if (error_pending())
        return 0;
    ImageRecord* image = target_image(handle, passed);
    if (!image)
        return 0;
    // On a 32-bit image the colour is the pixel value itself, so the component is read straight
    // from its bits and no palette is consulted.
    if (image->is_32bit())
        return int32_t((colour >> shift) & 0xFF);
    // The index is validated before the alpha case below, so an out-of-range index raises 5 even
    // when only alpha is asked for.
    const uint32_t* entry = palette_entry(colour, *image);
    if (!entry)
        return 0;
    // Palette pixels carry no alpha: the transparent index reads as 0, and any other valid index
    // reads as fully opaque 255.
    if (shift == 24)
        return int32_t(colour) == image->transparent_index ? 0 : 255;
    return int32_t((*entry >> shift) & 0xFF);
}

}  // namespace

int32_t nearest_palette_index(int32_t red, int32_t green, int32_t blue,
                              const ImageRecord& image)
{
    // Without a palette every colour maps to index 0.
    if (!image.palette)
        return 0;
    // Text pages search only their 16 attribute colours; other images search mask + 1 entries,
    // capped at 256, so a 2-bit mode searches 4.
    uint32_t count = image.text_mode ? 16 : image.colour_mask + 1;
    if (count > 256)
        count = 256;
    // The largest possible distance is 3 * 255 = 765, so the first entry always replaces this
    // start value; strict less-than keeps the lowest index among ties.
    int32_t best_distance = 1000;
    int32_t best_index = 0;
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t entry = image.palette[index];
        int32_t distance = std::abs(red - int32_t((entry >> 16) & 0xFF)) +
                           std::abs(green - int32_t((entry >> 8) & 0xFF)) +
                           std::abs(blue - int32_t(entry & 0xFF));
        if (distance < best_distance) {
            best_distance = distance;
            best_index = int32_t(index);
            // An exact match cannot be beaten, so the search ends early.
            if (distance == 0)
                break;
        }
    }
    return best_index;
}

uint32_t make_rgb(int32_t red, int32_t green, int32_t blue, ImageHandle handle,
                  uint32_t passed)
{
    if (error_pending())
        return 0;
    red = clamp_channel(red);
    green = clamp_channel(green);
    blue = clamp_channel(blue);
    ImageRecord* image = target_image(handle, passed);
    if (!image)
        return 0;
    // 32-bit results are always opaque: alpha 255 in the top byte, then red, green and blue, so
    // (255, 128, 0) gives 0xFFFF8000.
    if (image->is_32bit())
        return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
    return uint32_t(nearest_palette_index(red, green, blue, *image));
}

uint32_t make_rgba(int32_t red, int32_t green, int32_t blue, int32_t alpha,
                   ImageHandle handle, uint32_t passed)
{
    if (error_pending())
        return 0;
    red = clamp_channel(red);
    green = clamp_channel(green);
    blue = clamp_channel(blue);
    alpha = clamp_channel(alpha);
    ImageRecord* image = target_image(handle, passed);
    if (!image)
        return 0;
    if (image->is_32bit())
        return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 |
               uint32_t(blue);
    // A fully transparent request maps to the transparent index when one is set (-1 means none);
    // any other alpha is dropped and the nearest colour is chosen.
    if (alpha == 0 && image->transparent_index != -1)
        return uint32_t(image->transparent_index);
    return uint32_t(nearest_palette_index(red, green, blue, *image));
}

int32_t colour_alpha(uint32_t colour, ImageHandle handle, uint32_t passed)
{
    return component(colour, handle, passed, 24);
}

int32_t colour_red(uint32_t colour, ImageHandle handle, uint32_t passed)
{
    return component(colour, handle, passed, 16);
}

int32_t colour_green(uint32_t colour, ImageHandle handle, uint32_t passed)
{
    return component(colour, handle, passed, 8);
}

int32_t colour_blue(uint32_t colour, ImageHandle handle, uint32_t passed)
{
    return component(colour, handle, passed, 0);
}

void enable_blending(ImageHandle handle, uint32_t passed)
{
    if (error_pending())
        return;
    ImageRecord* image = target_image(handle, passed);
    if (!image)
        return;
    // Blending applies only to 32-bit pixels, so asking for it on a palette image raises 5.
    if (!image->is_32bit()) {
        raise_error(5);
        return;
    }
    image->blend_off = 0;
}

void disable_blending(ImageHandle handle, uint32_t passed)
{
    if (error_pending())
        return;
    ImageRecord* image = target_image(handle, passed);
    // Unlike enable_blending, a palette image is ignored here without raising an error.
    if (image && image->is_32bit())
        image->blend_off = 1;
}

int32_t is_blending(ImageHandle handle, uint32_t passed)
{
    if (error_pending())
        return 0;
    ImageRecord* image = target_image(handle, passed);
    if (!image)
        return 0;
    // Returns -1 for true and 0 for false; a palette image always reports 0.
    return image->is_32bit() && image->blend_off == 0 ? -1 : 0;
}

void put_pixel(int32_t x, int32_t y, uint32_t colour)
{
    ImageRecord* image = destination_record();
    // Text pages hold character cells rather than pixels, so plotting on them does nothing.
    if (!image || image->text_mode)
        return;
    // The offset counts pixels; x and y are already clipped, so no bounds check is made here.
    size_t offset = size_t(y) * image->width + size_t(x);
    if (!image->is_32bit()) {
        // Palette pixels are one byte each, and the colour is masked to the depth, so colour 0x1F
        // on a 4-bit image stores 15.
        image->pixels[offset] = uint8_t(colour & image->colour_mask);
        return;
    }
    // With blending off the colour is stored as given, alpha included; otherwise blend_pixel lays
    // it over the current pixel by its alpha.
    uint32_t* pixel = image->words() + offset;
    *pixel = image->blend_off ? colour : blend_pixel(*pixel, colour);
}
