// Texture upload and the textured quad of the presenter.
#include "runtime/display/texture.h"

#include "runtime/platform/platform.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstring>
#include <string>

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
    std::vector<uint8_t> padded(static_cast<size_t>(pw) * ph * 4, 0);
    size_t row_bytes = static_cast<size_t>(width) * 4;
    size_t padded_row_bytes = static_cast<size_t>(pw) * 4;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = padded.data() + y * padded_row_bytes;
        std::memcpy(row, pixels + y * row_bytes, row_bytes);
        // Linear filtering at the right edge samples one texel beyond.
        if (pw > width)
            std::memcpy(row + row_bytes, row + row_bytes - 4, 4);
    }
    if (ph > height) {
        size_t copied = std::min(padded_row_bytes, row_bytes + 4);
        std::memcpy(padded.data() + height * padded_row_bytes,
                    padded.data() + (height - 1) * padded_row_bytes, copied);
    }
    return padded;
}

namespace {

void upload_level_zero(const uint8_t* pixels, int32_t width, int32_t height)
{
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
}

void clear_gl_errors()
{
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

bool make_frame_texture(const uint8_t* pixels, int32_t width, int32_t height, FrameTexture* out)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    clear_gl_errors();

    out->name = name;
    out->width = static_cast<float>(width);
    out->height = static_cast<float>(height);
    out->mipmapped = false;
    upload_level_zero(pixels, width, height);
    if (glGetError() == GL_NO_ERROR)
        return true;

    int32_t padded_width = 0;
    int32_t padded_height = 0;
    std::vector<uint8_t> padded =
        pad_to_power_of_two(pixels, width, height, &padded_width, &padded_height);
    clear_gl_errors();
    upload_level_zero(padded.data(), padded_width, padded_height);
    if (glGetError() == GL_NO_ERROR) {
        out->width = static_cast<float>(padded_width);
        out->height = static_cast<float>(padded_height);
        return true;
    }

    clear_gl_errors();
    GLint error = gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_BGRA,
                                    GL_UNSIGNED_BYTE, pixels);
    if (error == 0) {
        out->mipmapped = true;
        return true;
    }
    show_message_box("Alert", "gluBuild2DMipmaps failed", MessageBoxButtons::ok);
    show_message_box("Alert", std::to_string(error), MessageBoxButtons::ok);
    glDeleteTextures(1, &name);
    out->name = 0;
    return false;
}

void draw_textured_rect(int32_t left, int32_t top, int32_t right, int32_t bottom, float x0,
                        float y0, float x1, float y1, float texture_width, float texture_height)
{
    // The insets keep nearest and linear sampling inside the edge texels.
    float u0 = (x0 + 0.01f) / texture_width;
    float u1 = (x1 + 0.99f) / texture_width;
    float v0 = (y0 + 0.01f) / texture_height;
    float v1 = (y1 + 0.99f) / texture_height;
    float l = static_cast<float>(left);
    float t = static_cast<float>(top);
    float r = static_cast<float>(right + 1);
    float b = static_cast<float>(bottom + 1);
    const GLfloat vertices[12] = {l, t, r, t, r, b, l, t, r, b, l, b};
    const GLfloat coords[12] = {u0, v0, u1, v0, u1, v1, u0, v0, u1, v1, u0, v1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
