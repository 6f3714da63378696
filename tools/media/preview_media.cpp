// Shows how the pictures look in the demo: preview_media <assets folder> <output folder>
// composes the star swirl over the green pulse and the owl's fading trail over black, with
// the demo's blending rule (alpha tables) and a nearest-neighbour scaled copy, and writes
// the frames as PNG files. A look-only aid: the runtime's own drawing is what the demo shows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <lodepng.h>

namespace {

constexpr int screen_width = 640;
constexpr int screen_height = 480;

struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

// Filled by build_tables, which must run before any blend; index a * 65536 + s * 256 + d holds one
// channel of s laid over d at alpha a, rounded, in 256³ bytes.
std::vector<uint8_t> blend_table;  // [a][s][d]
// Index i * 256 + j holds the alpha of two layered coverages, about 255 - (255 - i)(255 - j) /
// 255: 128 over 0 gives 128, and anything over 255 stays 255.
std::vector<uint8_t> alpha_table;  // [i][j]

void build_tables() {
    blend_table.resize(256 * 256 * 256);
    alpha_table.resize(256 * 256);
    for (int a = 0; a < 256; ++a)
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d)
                blend_table[a * 65536 + s * 256 + d] = static_cast<uint8_t>((d * (255 - a) + s * a + 127) / 255);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            alpha_table[i * 256 + j] = static_cast<uint8_t>((255 * 255 - (255 - i) * (255 - j) + 127) / 255);
}

uint32_t blend(uint32_t d, uint32_t s) {
    uint32_t a = s >> 24;
    // An opaque source replaces the pixel; a fully transparent one leaves it as it was, alpha
    // included.
    if (a == 255) return s;
    if (a == 0) return d;
    uint32_t alpha = alpha_table[a * 256 + (d >> 24)];
    // Near half alpha the channels are averaged directly: clearing each channel's low bit keeps
    // the sum from carrying into the next channel, so the result can differ from the table's by
    // one.
    if (a == 127 || a == 128) return (((s & 0xFEFEFE) + (d & 0xFEFEFE)) >> 1) | (alpha << 24);
    auto channel = [&](int shift) {
        return static_cast<uint32_t>(blend_table[a * 65536 + ((s >> shift) & 255) * 256 + ((d >> shift) & 255)]) << shift;
    };
    return channel(16) | channel(8) | channel(0) | (alpha << 24);
}

struct Screen {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(screen_width * screen_height, 0xFF000000u);

    void fill(uint32_t colour) {
        for (uint32_t& p : pixels) p = colour;
    }
    void blend_over(uint32_t colour) {
        for (uint32_t& p : pixels) p = blend(p, colour);
    }
    // The picture scaled into the rectangle (x1, y1)-(x2, y2) by nearest-neighbour sampling,
    // mirrored where the corners come in reverse order.
    void draw(const Picture& picture, double x1, double y1, double x2, double y2) {
        bool mirror_x = x2 < x1;
        bool mirror_y = y2 < y1;
        if (mirror_x) std::swap(x1, x2);
        if (mirror_y) std::swap(y1, y2);
        // Corners are rounded to whole pixels after the swap, so w and h are the covered size, and
        // a rectangle narrower than a pixel draws nothing.
        int left = static_cast<int>(std::lround(x1));
        int top = static_cast<int>(std::lround(y1));
        int right = static_cast<int>(std::lround(x2));
        int bottom = static_cast<int>(std::lround(y2));
        int w = right - left;
        int h = bottom - top;
        if (w <= 0 || h <= 0) return;
        // The loops are clipped to the screen, while the source position is still measured from
        // the unclipped corner.
        for (int y = std::max(top, 0); y < std::min(bottom, screen_height); ++y) {
            // Source row by proportion, with the product computed in 64 bits: a 139-row picture
            // drawn over h = 278 repeats each row twice.
            int sy = static_cast<int>(static_cast<int64_t>(y - top) * picture.height / h);
            if (mirror_y) sy = picture.height - 1 - sy;
            for (int x = std::max(left, 0); x < std::min(right, screen_width); ++x) {
                int sx = static_cast<int>(static_cast<int64_t>(x - left) * picture.width / w);
                if (mirror_x) sx = picture.width - 1 - sx;
                uint32_t& d = pixels[y * screen_width + x];
                d = blend(d, picture.pixels[sy * picture.width + sx]);
            }
        }
    }
    bool save(const std::string& path) const {
        std::vector<uint8_t> rgba(pixels.size() * 4);
        for (size_t i = 0; i < pixels.size(); ++i) {
            rgba[i * 4 + 0] = (pixels[i] >> 16) & 255;
            rgba[i * 4 + 1] = (pixels[i] >> 8) & 255;
            rgba[i * 4 + 2] = pixels[i] & 255;
            // Alpha is dropped, so a saved frame is always opaque.
            rgba[i * 4 + 3] = 255;
        }
        return lodepng::encode(path, rgba, screen_width, screen_height) == 0;
    }
};

bool load(const std::string& path, Picture& picture) {
    std::vector<uint8_t> rgba;
    // Decoding gives 8-bit RGBA in rows from the top, repacked here into the 0xAARRGGBB words that
    // blend reads.
    if (lodepng::decode(rgba, picture.width, picture.height, path) != 0) return false;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = (uint32_t{rgba[i * 4 + 3]} << 24) | (uint32_t{rgba[i * 4]} << 16) |
                            (uint32_t{rgba[i * 4 + 1]} << 8) | rgba[i * 4 + 2];
    return true;
}

// Phase 1 as the demo draws its n-th frame: green pulse, 101 stars along the swirl.
void draw_swirl_frame(Screen& screen, const Picture& star, int n) {
    float pulse_phase = 0.23f * n;
    float swirl_u = 0.01f * n;
    float swirl_v = 0.011123f * n;
    // The green level swings between 8 and 248 with the pulse.
    long green = std::lround(std::sin(pulse_phase) * 120 + 128);
    screen.fill(0xFF000000u | static_cast<uint32_t>(green) << 8);
    for (int i = 0; i <= 100; ++i) {
        float a = swirl_u + i * 0.05423f;
        float b = swirl_v + i * 0.15332f;
        double x = std::nearbyint(std::sin(a) * 40 + 160 + std::cos(a) * 100);
        double y = std::nearbyint(std::cos(a) * 50 + 140 + std::sin(b) * 40);
        // Each star is drawn at its own size with its top left corner at (x, y).
        screen.draw(star, x, y, x + star.width, y + star.height);
    }
}

// Phase 2's moving, breathing picture over a screen that fades every frame.
struct OwlMotion {
    // Kept from frame to frame and across passes; each draw_frame draws with the current values
    // and then advances them.
    double sweep = 0, drift = 0, drift_offset = 0, zoom = 1;

    void draw_frame(Screen& screen, const Picture& owl) {
        double s = std::sin(3 * sweep / 360);
        int x = static_cast<int>(std::nearbyint(5 * drift_offset + std::fabs(250 * s)));
        x = std::clamp(x, 1, 640);
        int y = static_cast<int>(std::nearbyint((150 + std::cos(3 * sweep / 360) * 220) / 2));
        y = std::clamp(y, 1, 480);
        screen.draw(owl, x - zoom / 2, y - zoom / 2, (x + 107) * zoom, (y + 139) * zoom);
        sweep += 0.6000000000000001;
        drift += 0.03;
        drift_offset = drift + 0.0075;
        zoom = std::fabs(std::sin(3 * sweep / 360) + std::cos(3 * drift / 360) + std::sin(3 * sweep / 360 + drift));
        // A black layer at alpha 4 darkens every pixel a little each frame, fading the trail: a
        // channel at 255 becomes (255 * 251 + 127) / 255 = 251.
        screen.blend_over(0x04000000u);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: preview_media <assets folder> <output folder>\n");
        return 2;
    }
    const std::string assets = argv[1];
    const std::string out = argv[2];
    Picture owl, star;
    if (!load(assets + "/zqhoh.png", owl) || !load(assets + "/zqvari.png", star)) {
        std::fprintf(stderr, "cannot read the pictures in %s\n", assets.c_str());
        return 1;
    }
    // Must come before the first draw, since blend reads the tables.
    build_tables();
    Screen screen;
    bool ok = true;
    // One screen serves every frame; fill repaints it fully, so nothing carries over between the
    // saved swirl frames.
    for (int n : {1, 40, 120, 300}) {
        draw_swirl_frame(screen, star, n);
        // The save comes before && ok, so every frame is written even after an earlier failure.
        ok = screen.save(out + "/preview_swirl_" + std::to_string(n) + ".png") && ok;
    }
    // Two full phase-2 passes; the motion carries on from one pass to the next.
    OwlMotion motion;
    for (int pass = 1; pass <= 2; ++pass) {
        // Only the screen is cleared here; motion keeps its state.
        screen.fill(0xFF000000u);
        for (int frame = 1; frame <= 350; ++frame) {
            motion.draw_frame(screen, owl);
            if (frame == 60 || frame == 200 || frame == 350)
                ok = screen.save(out + "/preview_trail_" + std::to_string(pass) + "_" + std::to_string(frame) + ".png") && ok;
        }
    }
    // 0 only when every frame was saved; 1 also covers unreadable pictures, and 2 the usage error.
    return ok ? 0 : 1;
}
