// Draws the owl from layered shapes, back to front. The figure is symmetric about the
// vertical centre line, so symmetric parts are described for the left half only and the
// right half folds onto it.
#include "owl_picture.h"

#include <cmath>

namespace media {

namespace {

constexpr float centre_x = owl_width / 2.0f;
constexpr float outline_width = 1.2f;
constexpr float halo_width = 6.0f;

const Colour outline_colour = rgb(0.12f, 0.07f, 0.04f);
const Colour halo_colour = rgb(0.62f, 0.76f, 1.0f);

// The point folded onto the left half of the figure.
Vec2 folded(Vec2 p) { return p.x > centre_x ? mirror_x(p, centre_x) : p; }

float sd_head(Vec2 p) { return sd_ellipse(p, {centre_x, 47}, 37, 30); }
float sd_body(Vec2 p) { return sd_ellipse(p, {centre_x, 86}, 33, 38); }
float sd_plumage(Vec2 p) { return std::min(sd_head(p), sd_body(p)); }
float sd_ear_tuft(Vec2 f) { return sd_triangle(f, {16, 36}, {20, 6}, {38, 23}) - 0.8f; }
float sd_wing(Vec2 f) { return sd_ellipse(f, {25, 88}, 12, 31, 0.16f); }
float sd_tail(Vec2 p) {
    return sd_triangle(p, {45, 116}, {62, 116}, {centre_x, 133}) - 0.8f;
}
float sd_belly(Vec2 p) { return sd_ellipse(p, {centre_x, 93}, 21, 27); }
const Vec2 eye_centre{38.5f, 49};
float sd_face_disc(Vec2 f) { return sd_circle(f, eye_centre, 17.5f); }
float sd_beak(Vec2 p) {
    return std::min(sd_triangle(p, {49, 57}, {58, 57}, {centre_x, 70}) - 0.6f,
                    sd_circle(p, {centre_x, 57.5f}, 4.6f));
}
const Vec2 branch_a{9, 127};
const Vec2 branch_b{96, 123.5f};
float sd_branch(Vec2 p) { return sd_capsule(p, branch_a, branch_b, 4.5f); }
// A leaf on a short twig at the right end of the branch: two overlapping discs.
const Vec2 leaf_base{86, 121};
const Vec2 leaf_tip{100, 104};
float sd_leaf(Vec2 p) {
    Vec2 mid = (leaf_base + leaf_tip) * 0.5f;
    Vec2 axis = leaf_tip - leaf_base;
    Vec2 normal = Vec2{-axis.y, axis.x} * (1.0f / length(axis));
    const float radius = 12.5f;
    const float offset = 8.8f;
    return std::max(sd_circle(p, mid + normal * offset, radius),
                    sd_circle(p, mid - normal * offset, radius));
}
float sd_toes(Vec2 f) {
    float d = sd_capsule(f, {42.5f, 118.5f}, {40, 124.5f}, 1.7f);
    d = std::min(d, sd_capsule(f, {46, 119}, {45.5f, 125.5f}, 1.7f));
    return std::min(d, sd_capsule(f, {49.5f, 118.5f}, {51, 124.5f}, 1.7f));
}

float sd_silhouette(Vec2 p) {
    Vec2 f = folded(p);
    float d = std::min({sd_plumage(p), sd_ear_tuft(f), sd_wing(f), sd_tail(p), sd_branch(p)});
    return std::min(d, sd_leaf(p));
}

// Paints a part with a thin dark outline just inside its edge.
void paint(Colour& canvas, float sd, Colour fill) {
    if (sd > 0) return;
    canvas = over(sd > -outline_width ? outline_colour : fill, canvas);
}

Colour plumage_colour(Vec2 p) {
    Colour top = rgb(0.60f, 0.40f, 0.23f);
    Colour bottom = rgb(0.45f, 0.28f, 0.15f);
    Colour c = mix(top, bottom, smoothstep(20, 120, p.y));
    // Darker towards the outline, so the round head and body read as round.
    c = shade(c, mix(0.70f, 1.0f, smoothstep(0, 8, -sd_plumage(p))));
    // Light speckles on the crown, one per cell at a repeatable spot.
    const float cell = 5.0f;
    int cx = static_cast<int>(std::floor(p.x / cell));
    int cy = static_cast<int>(std::floor(p.y / cell));
    if (cell_random(cx, cy, 1) < 0.55f) {
        Vec2 dot{(cx + 0.25f + 0.5f * cell_random(cx, cy, 2)) * cell,
                 (cy + 0.25f + 0.5f * cell_random(cx, cy, 3)) * cell};
        if (sd_circle(p, dot, 0.9f) < 0) c = mix(c, rgb(0.82f, 0.66f, 0.45f), 0.8f);
    }
    return c;
}

Colour wing_colour(Vec2 f) {
    Vec2 q = to_local(f, {25, 88}, 0.16f);
    Colour c = mix(rgb(0.42f, 0.27f, 0.15f), rgb(0.33f, 0.20f, 0.11f), smoothstep(-30, 30, q.y));
    // Rows of feathers: curved bands that bow downwards towards the wing's middle.
    float t = (q.y + 0.06f * q.x * q.x) / 6.5f;
    float band = t - std::floor(t);
    if (band < 0.22f) c = rgb(0.24f, 0.14f, 0.08f);
    else if (band < 0.40f) c = mix(c, rgb(0.66f, 0.48f, 0.29f), 0.55f);
    return shade(c, mix(0.75f, 1.0f, smoothstep(0, 5, -sd_wing(f))));
}

Colour belly_colour(Vec2 p) {
    Colour c = mix(rgb(0.95f, 0.87f, 0.70f), rgb(0.84f, 0.72f, 0.52f), smoothstep(70, 120, p.y));
    if (p.y < 70 || sd_belly(p) > -2.5f) return c;
    // Little dark chevrons in staggered rows, the pattern of breast feathers.
    const float row_height = 6.5f;
    const float column_width = 7.0f;
    float row = std::floor((p.y - 66) / row_height);
    float shift = std::fmod(row, 2.0f) == 0 ? 0 : column_width / 2;
    float column = std::floor((p.x - centre_x - shift) / column_width + 0.5f);
    Vec2 mark{centre_x + shift + column * column_width, 66 + (row + 0.5f) * row_height};
    Vec2 u = p - mark;
    float v = std::min(sd_capsule(u, {-2.2f, -1}, {0, 1}, 0.6f), sd_capsule(u, {0, 1}, {2.2f, -1}, 0.6f));
    if (v < 0) c = rgb(0.52f, 0.33f, 0.18f);
    return c;
}

Colour face_disc_colour(Vec2 f) {
    float r = length(f - eye_centre);
    Colour c = mix(rgb(0.98f, 0.92f, 0.80f), rgb(0.82f, 0.68f, 0.50f), smoothstep(10, 17.5f, r));
    // Fine radiating lines, as the feathers of an owl's face run out from the eye.
    float angle = std::atan2(f.y - eye_centre.y, f.x - eye_centre.x);
    float rays = std::cos(angle * 22);
    if (r > 12.5f && rays > 0.75f) c = shade(c, 0.86f);
    return c;
}

void paint_eye(Colour& canvas, Vec2 f) {
    float r = length(f - eye_centre);
    if (r > 11) return;
    Colour c;
    if (r > 9.6f) {
        c = rgb(0.08f, 0.05f, 0.03f);
    } else if (r > 5.2f) {
        c = mix(rgb(1.0f, 0.86f, 0.28f), rgb(0.93f, 0.48f, 0.06f), smoothstep(5.2f, 9.6f, r));
    } else {
        c = rgb(0.03f, 0.02f, 0.02f);
    }
    canvas = over(c, canvas);
    if (sd_circle(f, eye_centre + Vec2{-2.8f, -3.2f}, 2.2f) < 0) canvas = over(rgb(1, 1, 1), canvas);
    if (sd_circle(f, eye_centre + Vec2{2.6f, 2.4f}, 1.0f) < 0) canvas = over(rgb(1, 1, 1, 0.8f), canvas);
}

Colour beak_colour(Vec2 p) {
    return mix(rgb(1.0f, 0.80f, 0.25f), rgb(0.86f, 0.48f, 0.10f), smoothstep(56, 69, p.y));
}

Colour branch_colour(Vec2 p) {
    Vec2 axis = branch_b - branch_a;
    float along = dot(p - branch_a, axis) / length(axis);
    float across = cross(axis, p - branch_a) / length(axis);  // negative above the centre line
    Colour c = mix(rgb(0.58f, 0.40f, 0.24f), rgb(0.30f, 0.19f, 0.10f), smoothstep(-4, 4, across));
    // Bark grain: wavy dark lines along the branch.
    float grain = std::sin(along * 0.45f + std::sin(along * 0.13f) * 2.0f + across * 1.7f);
    if (grain > 0.86f) c = shade(c, 0.72f);
    return c;
}

Colour leaf_colour(Vec2 p) {
    Vec2 axis = leaf_tip - leaf_base;
    float side = cross(axis, p - leaf_base) / length(axis);
    Colour c = side < 0 ? rgb(0.42f, 0.70f, 0.25f) : rgb(0.32f, 0.58f, 0.19f);
    if (std::fabs(side) < 0.55f) c = rgb(0.62f, 0.82f, 0.40f);  // the midrib
    return c;
}

Colour owl_at(Vec2 p) {
    Vec2 f = folded(p);
    Colour canvas;
    float silhouette = sd_silhouette(p);
    if (silhouette > 0) {
        // The halo fades out fully before the picture's border.
        float k = 1 - smoothstep(0, halo_width, silhouette);
        Colour halo = halo_colour;
        halo.a = 0.55f * k * k;
        return over(halo, canvas);
    }
    paint(canvas, sd_tail(p), rgb(0.36f, 0.22f, 0.12f));
    paint(canvas, sd_ear_tuft(f), mix(rgb(0.30f, 0.18f, 0.10f), rgb(0.55f, 0.37f, 0.21f), smoothstep(8, 34, f.y)));
    paint(canvas, sd_plumage(p), plumage_colour(p));
    paint(canvas, sd_belly(p), belly_colour(p));
    paint(canvas, sd_wing(f), wing_colour(f));
    paint(canvas, sd_face_disc(f), face_disc_colour(f));
    paint_eye(canvas, f);
    paint(canvas, sd_beak(p), beak_colour(p));
    paint(canvas, sd_branch(p), branch_colour(p));
    paint(canvas, sd_toes(f), rgb(0.98f, 0.70f, 0.20f));
    paint(canvas, sd_leaf(p), leaf_colour(p));
    return canvas;
}

}  // namespace

RgbaImage make_owl_picture() { return render_picture(owl_width, owl_height, 8, owl_at); }

}  // namespace media
