// No window library: the window never opens and drawing goes nowhere, so the
// recorder and the unit tests link without any graphics library.
#include "runtime/platform/window_backend.h"

#include "runtime/platform/headless/headless.h"

namespace {

// Counter behind graphics_new_texture, so the first id handed out is 1.
uint32_t last_texture = 0;

}  // namespace

// Window id 0, the same value the glut backend returns when the display mode is not possible.
int32_t window_open(const char*, int32_t, int32_t, bool)
{
    return 0;
}

// No framebuffer objects and a non-null error text, the same result a failed glewInit gives in the
// glut backend.
const char* window_load_extensions(bool* fbo_supported)
{
    *fbo_supported = false;
    return "no window library";
}

void window_set_callbacks(const WindowCallbacks&) {}
void window_start_timer(unsigned, void (*)(int), int) {}
MainThreadOwner window_main_thread_owner()
{
    return MainThreadOwner::window_loop;
}

void window_run_loop() {}
void window_resize(int32_t, int32_t) {}
void window_full_screen() {}
void window_post_redisplay() {}
void window_post_redisplay_of(int32_t) {}
void window_swap_buffers() {}
void window_select_target(int32_t, bool) {}
bool window_place_frame(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool)
{
    return false;
}

// The one window answer a test can steer, through headless.stretch_keeps_square_pixels.
bool window_stretch_keeps_square_pixels()
{
    return headless.stretch_keeps_square_pixels;
}

void graphics_set_window_projection(int32_t, int32_t) {}
void graphics_clear_black() {}

// Each call gets a new id, which is enough for code that tells textures apart by id.
uint32_t graphics_new_texture()
{
    return ++last_texture;
}

void graphics_delete_texture(uint32_t) {}

bool graphics_upload_texture(const uint8_t*, int32_t, int32_t)
{
    return true;
}

int graphics_build_mipmaps(const uint8_t*, int32_t, int32_t)
{
    return 0;
}

void graphics_use_texture(uint32_t, bool) {}
void graphics_draw_triangles(const float*, const float*) {}
