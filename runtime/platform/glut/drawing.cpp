// The presenter's drawing on OpenGL 1.1 and GLU: projection, clearing,
// textures and textured triangles.
#include "runtime/platform/window_backend.h"

#include <GL/glew.h>
#include <GL/glu.h>

namespace {

// glGetError reports one recorded error per call, so draining them lets the check after the next
// call see only its own error. The cap of 16 bounds the loop.
void clear_gl_errors()
{
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

// With top 0 and bottom height, y grows downward one unit per pixel. For example, at 640 by 480,
// (0,0) is the top-left corner and (640,480) the bottom-right.
void graphics_set_window_projection(int32_t width, int32_t height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // White with GL_MODULATE leaves texel colours unchanged. GL_ALWAYS lets every fragment pass if
    // alpha testing is on.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The frame is one axis-aligned quad on whole pixels sampled once per
    // pixel, so multisampling adds nothing to the picture; a software
    // renderer would still rasterise every sample of it.
    glDisable(GL_MULTISAMPLE);
}

void graphics_clear_black()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Nothing reads the depth buffer.
    glClear(GL_COLOR_BUFFER_BIT);
}

// The new texture stays bound, so the upload and mipmap calls that follow fill it. Alignment 4
// matches BGRA rows of four bytes per pixel.
uint32_t graphics_new_texture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

void graphics_delete_texture(uint32_t name)
{
    GLuint texture = name;
    glDeleteTextures(1, &texture);
}

// Fills the bound texture with width x height BGRA pixels and returns false if OpenGL recorded an
// error, such as an unsupported size.
bool graphics_upload_texture(const uint8_t* pixels, int32_t width, int32_t height)
{
    clear_gl_errors();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    return glGetError() == GL_NO_ERROR;
}

// Returns GLU's status, 0 on success.
int graphics_build_mipmaps(const uint8_t* pixels, int32_t width, int32_t height)
{
    clear_gl_errors();
    return gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_BGRA, GL_UNSIGNED_BYTE,
                             pixels);
}

// Filters are stored with the texture, so they are set on each use. Blending is off, so alpha does
// not affect the frame.
void graphics_use_texture(uint32_t name, bool linear)
{
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// Six x, y pairs make two triangles. Disabling the arrays afterwards stops later draws from
// reading these pointers.
void graphics_draw_triangles(const float vertices[12], const float coords[12])
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
