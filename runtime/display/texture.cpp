// Frame textures and the textured quad of the presenter: the fallbacks
// chosen here, the graphics calls made by the window backend.
#include "runtime/display/texture.h"

#include "runtime/platform/platform.h"
#include "runtime/platform/window_backend.h"

#include <algorithm>
#include <cstring>
#include <string>

// Doubles from 1 until size is reached, so 640 gives 1024 and any size of 1 or less gives 1; the
// cap at 2^30 keeps the doubling inside int32_t, so a size above 2^30 gives 2^30, which is below
// size.
int32_t next_power_of_two(int32_t size)
{
    int32_t power = 1;
    while (power < size && power < (1 << 30))
        power *= 2;
    return power;
}

std::vector<uint8_t> pad_to_power_of_two(const uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t* padded_width, int32_t* padded_height)
{
    int32_t pw = next_power_of_two(width);
    int32_t ph = next_power_of_two(height);
    *padded_width = pw;
    *padded_height = ph;
    // The buffer is zero-filled at 4 bytes a pixel: a 640 x 400 picture becomes 1024 x 512, or
    // 2,097,152 bytes.
    std::vector<uint8_t> padded(static_cast<size_t>(pw) * ph * 4, 0);
    size_t row_bytes = static_cast<size_t>(width) * 4;
    size_t padded_row_bytes = static_cast<size_t>(pw) * 4;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = padded.data() + y * padded_row_bytes;
        // Each picture row goes to the start of its padded row, so the picture keeps its texel
        // coordinates.
        std::memcpy(row, pixels + y * row_bytes, row_bytes);
        // Linear filtering at the right edge samples one texel beyond.
        if (pw > width)
            std::memcpy(row + row_bytes, row + row_bytes - 4, 4);
    }
    if (ph > height) {
        // When the width needed no padding there is no extra column, and only the row itself is
        // copied.
        size_t copied = std::min(padded_row_bytes, row_bytes + 4);
        std::memcpy(padded.data() + height * padded_row_bytes,
                    padded.data() + (height - 1) * padded_row_bytes, copied);
    }
    return padded;
}

bool make_frame_texture(const uint8_t* pixels, int32_t width, int32_t height, FrameTexture* out)
{
    // The texture is made once, and all three upload attempts below use it.
    uint32_t name = graphics_new_texture();
    out->name = name;
    out->width = static_cast<float>(width);
    out->height = static_cast<float>(height);
    out->mipmapped = false;
    // First attempt at the picture's own size, where the sizes stored above stay right.
    if (graphics_upload_texture(pixels, width, height))
        return true;

    int32_t padded_width = 0;
    int32_t padded_height = 0;
    std::vector<uint8_t> padded =
        pad_to_power_of_two(pixels, width, height, &padded_width, &padded_height);
    // Second attempt: the picture fills only the top-left width x height texels, so texture
    // coordinates must be divided by the padded size.
    if (graphics_upload_texture(padded.data(), padded_width, padded_height)) {
        out->width = static_cast<float>(padded_width);
        out->height = static_cast<float>(padded_height);
        return true;
    }

    // Last attempt builds mipmaps from the unpadded picture; a non-zero result is the error code
    // shown in the second box.
    int error = graphics_build_mipmaps(pixels, width, height);
    if (error == 0) {
        out->mipmapped = true;
        return true;
    }
    show_message_box("Alert", "gluBuild2DMipmaps failed", MessageBoxButtons::ok,
                     MessageBoxOwner::none);
    show_message_box("Alert", std::to_string(error), MessageBoxButtons::ok,
                     MessageBoxOwner::none);
    // With every attempt failed, the texture is deleted and its name zeroed.
    graphics_delete_texture(name);
    out->name = 0;
    return false;
}

void draw_textured_rect(int32_t left, int32_t top, int32_t right, int32_t bottom, float x0,
                        float y0, float x1, float y1, float texture_width, float texture_height)
{
    // The insets keep nearest and linear sampling inside the edge texels.
    float u0 = (x0 + 0.01f) / texture_width;
    // x1 and y1 are inclusive, so the far coordinates sit just short of the far edge of the last
    // texel: x0 = 0 and x1 = 639 on a 1024-wide texture give u0 = 0.01 / 1024 and u1 = 639.99 /
    // 1024.
    float u1 = (x1 + 0.99f) / texture_width;
    float v0 = (y0 + 0.01f) / texture_height;
    float v1 = (y1 + 0.99f) / texture_height;
    float l = static_cast<float>(left);
    float t = static_cast<float>(top);
    // Adding 1 puts the quad's edge on the far side of the inclusive last pixel.
    float r = static_cast<float>(right + 1);
    float b = static_cast<float>(bottom + 1);
    // The two triangles share the top-left and bottom-right corners, and coords lists their texel
    // positions in the same order.
    const float vertices[12] = {l, t, r, t, r, b, l, t, r, b, l, b};
    const float coords[12] = {u0, v0, u1, v0, u1, v1, u0, v0, u1, v1, u0, v1};
    graphics_draw_triangles(vertices, coords);
}
