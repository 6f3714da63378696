// The demo's main picture: a night owl perched on a branch, with a soft moonlit halo.
#pragma once

#include "canvas.h"

namespace media {

constexpr int owl_width = 107;
constexpr int owl_height = 139;

RgbaImage make_owl_picture();

}  // namespace media
