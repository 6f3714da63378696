// The star is a brightness field (core, halo and two four-pointed sparkles); brightness sets both
// the opacity and the colour, which runs from amber at the faint edge to white at the core.
#include "star_picture.h"

#include <cmath>

namespace media {

namespace {

constexpr float centre = star_size / 2.0f;

// A four-pointed sparkle: the curve sqrt|x| + sqrt|y| = const has concave sides and sharp
// points on the axes; reach is the length of a point, measured from the centre.
float sparkle(Vec2 q, float reach) {
    float s = std::sqrt(std::fabs(q.x)) + std::sqrt(std::fabs(q.y));
    return 1 - smoothstep(0.55f * reach, reach, s * s);
}

Colour star_at(Vec2 p) {
    Vec2 d = p - Vec2{centre, centre};
    float r = length(d);
    float core = 1 - smoothstep(1.2f, 3.2f, r);
    float halo = std::exp(-r * r / (2 * 5.5f * 5.5f));
    float main_points = sparkle(d, 15.5f);
    float side_points = sparkle(to_local(p, {centre, centre}, 0.785398f), 9.0f);
    // The glow ends well inside the square, so no copy shows a hard border.
    float window = 1 - smoothstep(9.0f, 15.0f, r);
    float brightness = core + 0.75f * main_points + 0.4f * side_points + 0.75f * halo * window;
    float alpha = std::clamp(brightness, 0.0f, 1.0f);
    Colour amber = rgb(1.0f, 0.55f, 0.08f);
    Colour gold = rgb(1.0f, 0.86f, 0.30f);
    Colour c = mix(amber, gold, smoothstep(0.2f, 0.8f, brightness));
    c = mix(c, rgb(1.0f, 1.0f, 0.95f), smoothstep(1.2f, 1.9f, brightness));
    return {c.r * alpha, c.g * alpha, c.b * alpha, alpha};
}

}  // namespace

RgbaImage make_star_picture() { return render_picture(star_size, star_size, 8, star_at); }

}  // namespace media
