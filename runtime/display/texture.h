// Frame textures: upload of a frame's blue-green-red-alpha bytes as an OpenGL
// texture, with the power-of-two and mipmap fallbacks for graphics libraries
// that refuse other sizes, and the textured quad that draws it.
//
// Threads: main thread (the presenter), except the pure padding helpers.
#pragma once

#include <cstdint>
#include <vector>

// The smallest power of two not below size (size >= 1).
int32_t next_power_of_two(int32_t size);

// The picture padded to power-of-two width and height: the column right of
// the picture repeats its last column, the row below repeats its last row
// (with that extra column); the rest of the padding is zero and never
// sampled.
std::vector<uint8_t> pad_to_power_of_two(const uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t* padded_width, int32_t* padded_height);

struct FrameTexture {
    uint32_t name = 0;
    // The size texture coordinates are computed against (the padded size
    // when the picture had to be padded).
    float width = 0;
    float height = 0;
    bool mipmapped = false;  // made by the mipmap fallback; always drawn smooth
};

// Makes a texture of a width x height picture. False, after the failure
// boxes, when no texture could be made.
bool make_frame_texture(const uint8_t* pixels, int32_t width, int32_t height, FrameTexture* out);

// Draws texels (x0, y0)-(x1, y1) of the bound texture, which counts
// texture_width x texture_height, as two triangles spanning window pixels
// (left, top) to (right + 1, bottom + 1).
void draw_textured_rect(int32_t left, int32_t top, int32_t right, int32_t bottom, float x0,
                        float y0, float x1, float y1, float texture_width, float texture_height);
