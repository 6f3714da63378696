// Signed distances to the simple shapes the pictures are built from (negative inside), and
// the small colour helpers that go with them. Pure functions, callable from any thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace media {

struct Vec2 {
    float x = 0;
    float y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec2 a) { return std::sqrt(dot(a, a)); }
inline float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Point p seen in a frame centred on c and turned by angle (radians).
inline Vec2 to_local(Vec2 p, Vec2 c, float angle) {
    Vec2 d = p - c;
    float cs = std::cos(angle);
    float sn = std::sin(angle);
    return {d.x * cs + d.y * sn, -d.x * sn + d.y * cs};
}

// Mirror image across the vertical line x = axis; the pictures are symmetric figures.
inline Vec2 mirror_x(Vec2 p, float axis) { return {2 * axis - p.x, p.y}; }

inline float sd_circle(Vec2 p, Vec2 c, float r) { return length(p - c) - r; }

// First-order distance to an ellipse: exact on the outline, close enough nearby for
// outlines a pixel or two wide and for soft glows.
inline float sd_ellipse(Vec2 p, Vec2 c, float rx, float ry, float angle = 0) {
    Vec2 q = to_local(p, c, angle);
    Vec2 n{q.x / rx, q.y / ry};
    float k = length(n);
    if (k == 0) return -std::min(rx, ry);
    Vec2 g{q.x / (rx * rx), q.y / (ry * ry)};
    return (k - 1) * k / length(g);
}

inline float sd_capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    Vec2 pa = p - a;
    Vec2 ba = b - a;
    float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
    return length(pa - ba * h) - r;
}

inline float sd_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    Vec2 e0 = b - a, e1 = c - b, e2 = a - c;
    Vec2 v0 = p - a, v1 = p - b, v2 = p - c;
    Vec2 pq0 = v0 - e0 * std::clamp(dot(v0, e0) / dot(e0, e0), 0.0f, 1.0f);
    Vec2 pq1 = v1 - e1 * std::clamp(dot(v1, e1) / dot(e1, e1), 0.0f, 1.0f);
    Vec2 pq2 = v2 - e2 * std::clamp(dot(v2, e2) / dot(e2, e2), 0.0f, 1.0f);
    float s = cross(e0, e2) < 0 ? -1.0f : 1.0f;
    float d = std::min({dot(pq0, pq0), dot(pq1, pq1), dot(pq2, pq2)});
    float side = std::min({s * cross(v0, e0), s * cross(v1, e1), s * cross(v2, e2)});
    return std::sqrt(d) * (side > 0 ? -1.0f : 1.0f);
}

inline float smoothstep(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

inline float mix(float a, float b, float t) { return a + (b - a) * t; }

// A straight (not premultiplied) colour, channels 0..1.
struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

inline Colour rgb(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

inline Colour mix(Colour p, Colour q, float t) {
    return {mix(p.r, q.r, t), mix(p.g, q.g, t), mix(p.b, q.b, t), mix(p.a, q.a, t)};
}

inline Colour shade(Colour c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Lays colour c (straight alpha) over the premultiplied colour below.
inline Colour over(Colour c, Colour below_premultiplied) {
    float k = 1 - c.a;
    return {c.r * c.a + below_premultiplied.r * k, c.g * c.a + below_premultiplied.g * k,
            c.b * c.a + below_premultiplied.b * k, c.a + below_premultiplied.a * k};
}

// Repeatable pseudo-random value in [0, 1) for an integer cell: texture speckles must come
// out the same on every run.
inline float cell_random(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

}  // namespace media
