// What starcatch shows, read from a 640x480 frame as the recorder writes it
// or as the live window shows it: its text in the built-in 8x16 font, the
// owl on the ground (facing right, or mirrored after walking left) and the
// stars falling through the sky. A test program using this header links the
// built-in font and LodePNG. Single-threaded.
#pragma once

#include "runtime/text/builtin_font.h"
#include "tests/support/recording_files.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace starcatch {

constexpr uint32_t sky = 0x0C0E30;
constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t black = 0x000000;
constexpr int frame_width = 640;
constexpr int frame_height = 480;
constexpr int owl_width = 54;
constexpr int owl_height = 70;
constexpr int owl_top = 386;
// Centred at the start of a round.
constexpr int owl_start_x = (frame_width - owl_width) / 2;
// A star is caught once its centre is in the owl's upper half.
constexpr int catch_top = owl_top;
// Stars are plain to see below the status bar and its translucent edge,
// and above the owl.
constexpr int sky_top = 41;
constexpr int sky_bottom = owl_top;  // exclusive
// Text cells of the 8x16 font; rows and columns counted from 1.
constexpr int cell_width = 8;
constexpr int cell_height = 16;
constexpr int text_x(int column) { return (column - 1) * cell_width; }
constexpr int text_y(int row) { return (row - 1) * cell_height; }
// The status bar's two text rows, left of the life boxes: the score and the
// keys' line, and nothing else.
constexpr int status_width = 560;
constexpr int status_height = 32;

// What is wrong with text drawn at (left, top) white on black: each cell
// with pixels that differ from its glyph; empty when it is there exactly.
inline std::string text_fault(const RgbFrame& frame, int left, int top, const std::string& text)
{
    if (frame.width != frame_width || frame.height != frame_height)
        return "not a whole frame";
    std::ostringstream fault;
    for (size_t i = 0; i < text.size(); ++i) {
        int cell_left = left + static_cast<int>(i) * cell_width;
        const uint8_t* glyph =
            builtin_font_16_packed.data() + static_cast<uint8_t>(text[i]) * cell_height;
        int wrong = 0;
        for (int y = 0; y < cell_height; ++y)
            for (int x = 0; x < cell_width; ++x) {
                bool set = (glyph[y] & (0x80 >> x)) != 0;
                if (frame.at(cell_left + x, top + y) != (set ? white : black))
                    ++wrong;
            }
        if (wrong != 0)
            fault << "cell " << i << " ('" << text[i] << "'): " << wrong << " pixels wrong; ";
    }
    return fault.str();
}

// The score as the status bar shows it at row 1, column 3, with nothing
// after it.
inline std::string score_fault(const RgbFrame& frame, int score)
{
    return text_fault(frame, text_x(3), text_y(1), "SCORE " + std::to_string(score) + " ");
}

// A rectangle of frame as a picture of its own.
inline RgbFrame crop(const RgbFrame& frame, int left, int top, int width, int height)
{
    RgbFrame part;
    if (left < 0 || top < 0 || left + width > frame.width || top + height > frame.height)
        return part;
    part.width = width;
    part.height = height;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            part.pixels.push_back(frame.at(x, y));
    return part;
}

inline RgbFrame mirrored(const RgbFrame& picture)
{
    RgbFrame flipped = picture;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            flipped.pixels[static_cast<size_t>(y) * picture.width + x] =
                picture.at(picture.width - 1 - x, y);
    return flipped;
}

// The owl's rectangle with its left edge at x.
inline RgbFrame owl_area(const RgbFrame& frame, int x)
{
    return crop(frame, x, owl_top, owl_width, owl_height);
}

// The left edge at which frame shows owl (an owl_area) pixel for pixel, or
// -1 where it shows it nowhere on the ground.
inline int find_owl(const RgbFrame& frame, const RgbFrame& owl)
{
    for (int x = 0; x + owl_width <= frame.width; ++x) {
        bool same = true;
        for (int y = 0; y < owl_height && same; ++y)
            for (int i = 0; i < owl_width && same; ++i)
                same = frame.at(x + i, owl_top + y) == owl.at(i, y);
        if (same)
            return x;
    }
    return -1;
}

struct SeenStar {
    int left = 0, right = 0, top = 0, bottom = 0;  // its pixels' bounds
    int centre_x() const { return (left + right + 1) / 2; }
};

// The stars between the status bar and the owl, lowest first: each a patch
// of pixels unlike the sky (two that touch count as one).
inline std::vector<SeenStar> falling_stars(const RgbFrame& frame)
{
    std::vector<SeenStar> stars;
    if (frame.width != frame_width || frame.height != frame_height)
        return stars;
    std::vector<char> seen(static_cast<size_t>(frame_width) * frame_height, 0);
    auto lit = [&](int x, int y) {
        return x >= 0 && x < frame_width && y >= sky_top && y < sky_bottom &&
               !seen[static_cast<size_t>(y) * frame_width + x] && frame.at(x, y) != sky;
    };
    for (int y = sky_bottom - 1; y >= sky_top; --y)
        for (int x = 0; x < frame_width; ++x) {
            if (!lit(x, y))
                continue;
            SeenStar star{x, x, y, y};
            std::vector<std::pair<int, int>> open = {{x, y}};
            seen[static_cast<size_t>(y) * frame_width + x] = 1;
            while (!open.empty()) {
                auto [px, py] = open.back();
                open.pop_back();
                star.left = std::min(star.left, px);
                star.right = std::max(star.right, px);
                star.top = std::min(star.top, py);
                star.bottom = std::max(star.bottom, py);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (lit(px + dx, py + dy)) {
                            seen[static_cast<size_t>(py + dy) * frame_width + px + dx] = 1;
                            open.push_back({px + dx, py + dy});
                        }
            }
            stars.push_back(star);
        }
    return stars;
}

}  // namespace starcatch
