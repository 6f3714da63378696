// Renders a picture given as a colour-at-a-point function into 8-bit RGBA, averaging a grid
// of samples per pixel so that every edge comes out anti-aliased, and saves it as PNG.
// Single-threaded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shapes.h"

namespace media {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // red, green, blue, alpha per pixel, rows from the top
};

// The function gives the premultiplied colour at a point; pixel (i, j) covers the square
// from (i, j) to (i + 1, j + 1). samples_per_side² samples are averaged per pixel.
using PictureFunction = std::function<Colour(Vec2)>;
RgbaImage render_picture(int width, int height, int samples_per_side, const PictureFunction& at);

// False with a message on stderr when the file cannot be written.
bool save_png(const RgbaImage& image, const std::string& path);

}  // namespace media
