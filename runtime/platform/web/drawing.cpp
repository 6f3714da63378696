// The presenter's drawing on WebGL 2: window-pixel projection, clearing,
// textures and textured triangles, through one small shader program.
//
// WebGL takes no blue-green-red-alpha uploads, so the frame's bytes go up as
// they are, as red-green-blue-alpha, and the fragment shader swaps red and
// blue back. The frame is drawn opaque, as with the desktop's texture
// environment, whatever its alpha bytes hold.
#include "runtime/platform/window_backend.h"

#include <GLES3/gl3.h>

#include <unordered_map>
#include <vector>

namespace {

constexpr char vertex_shader_source[] = R"(#version 300 es
uniform vec2 window_size;
in vec2 position;
in vec2 coord;
out vec2 texel;
void main()
{
    texel = coord;
    // Window pixels, y growing downwards, as the desktop's orthographic
    // projection gives them.
    gl_Position = vec4(position.x * 2.0 / window_size.x - 1.0,
                       1.0 - position.y * 2.0 / window_size.y, 0.0, 1.0);
}
)";

constexpr char fragment_shader_source[] = R"(#version 300 es
precision highp float;
uniform sampler2D frame;
in vec2 texel;
out vec4 colour;
void main()
{
    colour = vec4(texture(frame, texel).bgr, 1.0);
}
)";

struct Drawing {
    GLuint program = 0;
    GLint window_size = -1;
    GLuint vertex_array = 0;
    GLuint buffer = 0;
    // Textures given back, kept with their storage for the next frame: a
    // frame of the same size then only replaces the pixels, where making
    // and freeing storage for every frame would cost the renderer more
    // than the upload itself.
    std::vector<GLuint> spare;
    std::unordered_map<GLuint, std::pair<int32_t, int32_t>> sizes;
    GLuint bound = 0;  // the texture bound last
};

// Spare textures kept at most; the presenter holds one at a time.
constexpr size_t spare_limit = 2;

Drawing drawing;

// Byte offset of the texture coordinates in the buffer, after the vertices.
constexpr GLsizeiptr coords_offset = 12 * sizeof(float);

void clear_gl_errors()
{
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

GLuint compile_shader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    glDeleteShader(shader);
    return 0;
}

// The shader program and the buffer the triangles go through; false when the
// browser's WebGL refused either shader or the link.
bool prepare_drawing()
{
    GLuint vertex_shader = compile_shader(GL_VERTEX_SHADER, vertex_shader_source);
    GLuint fragment_shader = compile_shader(GL_FRAGMENT_SHADER, fragment_shader_source);
    if (vertex_shader == 0 || fragment_shader == 0)
        return false;
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex_shader);
    glAttachShader(program, fragment_shader);
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "coord");
    glLinkProgram(program);
    glDeleteShader(vertex_shader);
    glDeleteShader(fragment_shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        return false;
    }
    drawing.program = program;
    glUseProgram(program);
    drawing.window_size = glGetUniformLocation(program, "window_size");
    glUniform1i(glGetUniformLocation(program, "frame"), 0);

    glGenVertexArrays(1, &drawing.vertex_array);
    glBindVertexArray(drawing.vertex_array);
    glGenBuffers(1, &drawing.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, drawing.buffer);
    glBufferData(GL_ARRAY_BUFFER, 2 * coords_offset, nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0,
                          reinterpret_cast<const void*>(coords_offset));
    return true;
}

}  // namespace

// WebGL 2 has everything the presenter uses; the default framebuffer is the
// canvas's, so there is none of the window's own to bind.
const char* window_load_extensions(bool* fbo_supported)
{
    *fbo_supported = false;
    if (!prepare_drawing())
        return "WebGL 2 refused the presenter's shaders";
    return nullptr;
}

void graphics_set_window_projection(int32_t width, int32_t height)
{
    glViewport(0, 0, width, height);
    glUseProgram(drawing.program);
    glUniform2f(drawing.window_size, static_cast<float>(width), static_cast<float>(height));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

void graphics_clear_black()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

uint32_t graphics_new_texture()
{
    GLuint name = 0;
    if (!drawing.spare.empty()) {
        name = drawing.spare.back();
        drawing.spare.pop_back();
    } else {
        glGenTextures(1, &name);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    drawing.bound = name;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

void graphics_delete_texture(uint32_t name)
{
    GLuint texture = name;
    if (drawing.spare.size() < spare_limit && drawing.sizes.count(texture) != 0) {
        drawing.spare.push_back(texture);
        return;
    }
    drawing.sizes.erase(texture);
    glDeleteTextures(1, &texture);
}

bool graphics_upload_texture(const uint8_t* pixels, int32_t width, int32_t height)
{
    GLuint name = drawing.bound;
    auto size = drawing.sizes.find(name);
    if (size != drawing.sizes.end() && size->second == std::make_pair(width, height)) {
        // Storage of this size is there, so replacing its pixels cannot
        // fail; asking for errors would stall the page until the browser's
        // GPU process had caught up with every command sent.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        return true;
    }
    clear_gl_errors();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels);
    if (glGetError() != GL_NO_ERROR) {
        drawing.sizes.erase(name);
        return false;
    }
    drawing.sizes[name] = {width, height};
    return true;
}

int graphics_build_mipmaps(const uint8_t* pixels, int32_t width, int32_t height)
{
    // A mipmapped texture is never handed out again for a plain upload.
    drawing.sizes.erase(drawing.bound);
    clear_gl_errors();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels);
    if (GLenum error = glGetError(); error != GL_NO_ERROR)
        return static_cast<int>(error);
    glGenerateMipmap(GL_TEXTURE_2D);
    return static_cast<int>(glGetError());
}

void graphics_use_texture(uint32_t name, bool linear)
{
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    drawing.bound = name;
    GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void graphics_draw_triangles(const float vertices[12], const float coords[12])
{
    glUseProgram(drawing.program);
    glBindVertexArray(drawing.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, drawing.buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, coords_offset, vertices);
    glBufferSubData(GL_ARRAY_BUFFER, coords_offset, coords_offset, coords);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}
