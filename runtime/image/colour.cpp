// Colour composition, component queries and the blending switches.
#include "runtime/image/colour.h"

BlendTables blend_tables;

// FIXME: bodies arrive with the drawing operations.
bool build_blend_tables() { return true; }
uint32_t make_rgb(int32_t, int32_t, int32_t, ImageHandle, uint32_t) { return 0; }
uint32_t make_rgba(int32_t, int32_t, int32_t, int32_t, ImageHandle, uint32_t) { return 0; }
int32_t colour_alpha(uint32_t, ImageHandle, uint32_t) { return 0; }
int32_t colour_red(uint32_t, ImageHandle, uint32_t) { return 0; }
int32_t colour_green(uint32_t, ImageHandle, uint32_t) { return 0; }
int32_t colour_blue(uint32_t, ImageHandle, uint32_t) { return 0; }
void enable_blending(ImageHandle, uint32_t) {}
void disable_blending(ImageHandle, uint32_t) {}
int32_t is_blending(ImageHandle, uint32_t) { return 0; }
int32_t nearest_palette_index(int32_t, int32_t, int32_t, const ImageRecord&) { return 0; }
void put_pixel(int32_t, int32_t, uint32_t) {}
