// Clearing, lines and boxes.
#include "runtime/image/draw.h"

// FIXME: bodies arrive with the drawing operations.
void clear_screen(int32_t, uint32_t, uint32_t) {}
void draw_line(float, float, float, float, uint32_t, int32_t, int32_t, uint32_t) {}
void fill_box(float, float, float, float, uint32_t) {}
void fill_rect(int32_t, int32_t, int32_t, int32_t, uint32_t) {}
int32_t to_pixel_x(float) { return 0; }
int32_t to_pixel_y(float) { return 0; }
