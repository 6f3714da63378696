// The demo's swirl sprite: a small golden star of light, a hot core with soft rays and glow.
#pragma once

#include "canvas.h"

namespace media {

constexpr int star_size = 32;

RgbaImage make_star_picture();

}  // namespace media
