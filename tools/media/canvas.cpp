// Supersampled picture rendering and PNG output through LodePNG.
#include "canvas.h"

#include <cmath>
#include <cstdio>

#include <lodepng.h>

namespace media {

namespace {

uint8_t to_byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

RgbaImage render_picture(int width, int height, int samples_per_side, const PictureFunction& at) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    const float step = 1.0f / samples_per_side;
    const float weight = 1.0f / (samples_per_side * samples_per_side);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            Colour sum;
            for (int sy = 0; sy < samples_per_side; ++sy) {
                for (int sx = 0; sx < samples_per_side; ++sx) {
                    Colour c = at({i + (sx + 0.5f) * step, j + (sy + 0.5f) * step});
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    sum.a += c.a;
                }
            }
            uint8_t* out = &image.pixels[(static_cast<size_t>(j) * width + i) * 4];
            float alpha = sum.a * weight;
            uint8_t a = to_byte(alpha);
            if (a == 0) {
                // Fully transparent pixels carry black so the file holds no stray colour.
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            // Back from premultiplied to the straight alpha that PNG stores.
            out[0] = to_byte(sum.r / sum.a);
            out[1] = to_byte(sum.g / sum.a);
            out[2] = to_byte(sum.b / sum.a);
            out[3] = a;
        }
    }
    return image;
}

bool save_png(const RgbaImage& image, const std::string& path) {
    // Always 8-bit RGBA: left to itself the encoder picks a palette for a picture with few
    // colours, and the demo's pictures are meant to be plain RGBA files.
    lodepng::State state;
    state.encoder.auto_convert = 0;
    state.info_raw.colortype = LCT_RGBA;
    state.info_raw.bitdepth = 8;
    state.info_png.color.colortype = LCT_RGBA;
    state.info_png.color.bitdepth = 8;
    std::vector<unsigned char> file;
    unsigned error = lodepng::encode(file, image.pixels, image.width, image.height, state);
    if (error == 0) error = lodepng::save_file(file, path);
    if (error != 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), lodepng_error_text(error));
        return false;
    }
    return true;
}

}  // namespace media
