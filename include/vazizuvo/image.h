// Images a program draws on: 32-bit images (pixels 0xAARRGGBB, translucent
// colours blended over what is there) made empty or loaded from a picture
// file, colours, clearing, lines and boxes, and the scaled, mirroring,
// clipping copy of one image onto another. An image is named by a negative
// handle; the screen (display.h) is one of them.
//
// Threads: the program thread only.
#pragma once

#include <vazizuvo/strings.h>

#include <cstdint>

// Negative: an off-screen image; non-negative: a screen page; -1: creation
// or loading failed.
using ImageHandle = int32_t;

// Bits of new_image's passed.
constexpr uint32_t new_image_mode_given = 1;
ImageHandle new_image(int32_t width, int32_t height, int32_t mode, uint32_t passed);

// Bits of copy_image's and free_image's passed.
constexpr uint32_t copy_image_mode_given = 1;
constexpr uint32_t free_image_handle_given = 1;
ImageHandle copy_image(ImageHandle handle, int32_t mode, uint32_t passed);
void free_image(ImageHandle handle, uint32_t passed);

// The images drawn into and copied from when an operation names none.
void set_destination(ImageHandle handle);
void set_source(ImageHandle handle);

// Bits of load_image's passed.
constexpr uint32_t load_image_mode_given = 1;

// A PNG, BMP, JPEG or other picture file as a new off-screen 32-bit image,
// recognised by its first bytes. -1 when no picture could be loaded (missing
// or undecodable file, over 2^26 pixels, empty name, mode 256); 0 when an
// ErrorCode was raised (a mode other than 32, 33 or 256; no mode while the
// destination is a text page) or one was already pending.
ImageHandle load_image(const TextString& name, int32_t mode, uint32_t passed);

// Bits of the colour operations' passed: the image handle is given.
constexpr uint32_t colour_handle_given = 1;

uint32_t make_rgb(int32_t red, int32_t green, int32_t blue, ImageHandle handle,
                  uint32_t passed);
uint32_t make_rgba(int32_t red, int32_t green, int32_t blue, int32_t alpha,
                   ImageHandle handle, uint32_t passed);

int32_t colour_alpha(uint32_t colour, ImageHandle handle, uint32_t passed);
int32_t colour_red(uint32_t colour, ImageHandle handle, uint32_t passed);
int32_t colour_green(uint32_t colour, ImageHandle handle, uint32_t passed);
int32_t colour_blue(uint32_t colour, ImageHandle handle, uint32_t passed);

void enable_blending(ImageHandle handle, uint32_t passed);
void disable_blending(ImageHandle handle, uint32_t passed);
// -1 for a 32-bit image with blending on, else 0.
int32_t is_blending(ImageHandle handle, uint32_t passed);

// Bits of clear_screen's passed.
constexpr uint32_t clear_method_given = 1;
constexpr uint32_t clear_colour_given = 2;
void clear_screen(int32_t method, uint32_t colour, uint32_t passed);

// Bits of draw_line's passed.
constexpr uint32_t line_first_given = 1;
constexpr uint32_t line_second_relative = 2;
constexpr uint32_t line_first_relative = 4;
constexpr uint32_t line_colour_given = 8;
constexpr uint32_t line_style_given = 16;
// box_mode: 0 line, 1 box outline, 2 filled box.
void draw_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t box_mode,
               int32_t style, uint32_t passed);

// Bits of put_image's passed.
constexpr uint32_t put_dest_first_given = 1;
constexpr uint32_t put_dest_first_relative = 2;
constexpr uint32_t put_dest_second_given = 4;
constexpr uint32_t put_source_given = 8;
constexpr uint32_t put_dest_second_relative = 16;
constexpr uint32_t put_dest_image_given = 32;
constexpr uint32_t put_source_first_given = 64;
constexpr uint32_t put_smooth = 128;
constexpr uint32_t put_source_first_relative = 256;
constexpr uint32_t put_source_second_given = 512;
constexpr uint32_t put_source_second_relative = 1024;

// Copies a rectangle of source onto one of destination: unscaled or
// nearest-neighbour scaled, mirrored when the corners are swapped, clipped to
// both, blended by the source alpha on 32-bit images. Runs even while an
// error is pending for the statement.
void put_image(double dx1, double dy1, double dx2, double dy2, ImageHandle source,
               ImageHandle destination, double sx1, double sy1, double sx2, double sy2,
               uint32_t passed);
