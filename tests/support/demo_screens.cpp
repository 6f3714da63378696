/*
 * Checks frames read back from the screen against what the demo should show. The text checks
 * compare each 8x16 cell with the built-in font's packed glyph bits, white where a bit is set and
 * black elsewhere, and gather every wrong cell into one message. The phase checks take a census of
 * the whole frame, or only the rows above the prompt when prompted is set, then test its counts
 * and the bounds of the pixels unlike the commonest colour against fixed thresholds. A failing
 * phase check adds the census to its message, so the message shows what was actually on screen.
 */
#include "tests/support/demo_screens.h"

#include "runtime/text/builtin_font.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace {

constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t black = 0x000000;
constexpr int cell_width = 8;
constexpr int cell_height = 16;

int red(uint32_t pixel) { return static_cast<int>(pixel >> 16) & 0xFF; }
int green(uint32_t pixel) { return static_cast<int>(pixel >> 8) & 0xFF; }
int blue(uint32_t pixel) { return static_cast<int>(pixel) & 0xFF; }
int brightest(uint32_t pixel) { return std::max({red(pixel), green(pixel), blue(pixel)}); }

// An empty area covers nothing. Checks call this before reading, so that at() never indexes
// outside the pixels that were read.
bool covers(const FrameArea& area, int left, int top, int width, int height)
{
    return !area.empty() && area.left <= left && area.top <= top &&
           area.left + area.width >= left + width && area.top + area.height >= top + height;
}

// A line of text in the built-in 8x16 font at (left, top): each cell white
// where its glyph has a pixel and black elsewhere.
std::string text_fault(const FrameArea& area, int left, int top, const std::string& text)
{
    int width = static_cast<int>(text.size()) * cell_width;
    if (!covers(area, left, top, width, cell_height))
        return "the area read does not cover the text";
    std::ostringstream fault;
    for (size_t i = 0; i < text.size(); ++i) {
        int cell_left = left + static_cast<int>(i) * cell_width;
        // One byte per glyph row and 16 rows per character, indexed by the character's unsigned
        // byte value, so a character above 127 does not give a negative offset. For example, 'A'
        // (65) starts at byte 1040.
        const uint8_t* glyph =
            builtin_font_16_packed.data() + static_cast<uint8_t>(text[i]) * cell_height;
        long wrong = 0;
        for (int y = 0; y < cell_height; ++y)
            for (int x = 0; x < cell_width; ++x) {
                // Bit 7 is the leftmost pixel: x 0 tests 0x80 and x 7 tests 0x01.
                bool set = (glyph[y] & (0x80 >> x)) != 0;
                if (area.at(cell_left + x, top + y) != (set ? white : black))
                    ++wrong;
            }
        if (wrong != 0)
            fault << "cell " << i << " ('" << text[i] << "'): " << wrong << " pixels wrong; ";
    }
    // This counts the whole area read, not only the text cells, so one badly scaled pixel anywhere
    // fails the text check.
    if (area.uneven_blocks != 0)
        fault << area.uneven_blocks << " pixels not shown at exactly 2x; ";
    return fault.str();
}

bool green_background(uint32_t pixel)
{
    // Red and blue must both be zero. For example, 0x009B00 (green 155) passes, while 0x000500 and
    // 0x00FF00 fail as outside 8 to 248.
    return (pixel & 0xFF00FF) == 0 && green(pixel) >= 8 && green(pixel) <= 248;
}

// Counts of a whole frame that tell the phases apart.
struct Census {
    uint32_t commonest = 0;
    long commonest_count = 0;
    long total = 0;
    long green_background = 0;
    long dark = 0;    // no channel above 31: black or the faded residue
    long bright = 0;  // some channel at 160 or more
    long golden = 0;  // a star's colour: strong red over weak blue
    // Bounds of the pixels unlike the commonest colour.
    int other_left = frame_width, other_top = frame_height, other_right = -1, other_bottom = -1;
};

Census take_census(const FrameArea& frame, int bottom)
{
    Census census;
    // A first pass finds the commonest colour. The map iterates colours in ascending order and
    // only a strictly larger count replaces the leader, so a tie keeps the lower colour value.
    std::map<uint32_t, long> counts;
    // Rows from bottom downwards are skipped, so a prompt row does not count in any total.
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < frame_width; ++x)
            ++counts[frame.at(x, y)];
    for (const auto& [colour, count] : counts)
        if (count > census.commonest_count) {
            census.commonest = colour;
            census.commonest_count = count;
        }
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < frame_width; ++x) {
            uint32_t pixel = frame.at(x, y);
            ++census.total;
            census.green_background += green_background(pixel) ? 1 : 0;
            census.dark += brightest(pixel) <= 31 ? 1 : 0;
            census.bright += brightest(pixel) >= 160 ? 1 : 0;
            // Red must be at least 192 and at least 64 above blue. For example, 0xFFC040 passes
            // (255 >= 64 + 64), but white fails because its blue is 255.
            census.golden += red(pixel) >= 192 && red(pixel) >= blue(pixel) + 64 ? 1 : 0;
            // The bounds start inverted (left 640, right -1). In a frame of a single colour they
            // stay that way, and the bounds test in phase1_fault passes.
            if (pixel != census.commonest) {
                census.other_left = std::min(census.other_left, x);
                census.other_right = std::max(census.other_right, x);
                census.other_top = std::min(census.other_top, y);
                census.other_bottom = std::max(census.other_bottom, y);
            }
        }
    return census;
}

std::string describe(const Census& census)
{
    std::ostringstream text;
    text << std::hex << "commonest 0x" << census.commonest << std::dec << " x"
         << census.commonest_count << " of " << census.total << ", green background "
         << census.green_background << ", dark " << census.dark << ", bright " << census.bright
         << ", golden " << census.golden << ", others within x " << census.other_left << "-"
         << census.other_right << " y " << census.other_top << "-" << census.other_bottom;
    return text.str();
}

}  // namespace

std::string caption_fault(const FrameArea& area)
{
    return text_fault(area, caption_left, caption_top, "'Vazizuvo Rezo'");
}

std::string prompt_fault(const FrameArea& area)
{
    // text_fault checks only x 0-199. The loop below covers the rest of the row, x 200-639, which
    // must be black.
    if (!covers(area, 0, prompt_top, frame_width, prompt_height))
        return "the area read does not cover the prompt row";
    std::string fault = text_fault(area, 0, prompt_top, "Press any key to continue");
    long others = 0;
    for (int y = prompt_top; y < prompt_top + prompt_height; ++y)
        for (int x = prompt_width; x < frame_width; ++x)
            others += area.at(x, y) != black ? 1 : 0;
    if (others != 0)
        fault += std::to_string(others) + " pixels right of the prompt are not black; ";
    return fault;
}

std::string black_outside_caption(const FrameArea& area, int limit_y)
{
    long others = 0;
    // The upper limit is clamped to the area, so a limit_y below the area never reads past its
    // last row.
    for (int y = area.top; y < std::min(limit_y, area.top + area.height); ++y)
        for (int x = area.left; x < area.left + area.width; ++x) {
            bool in_caption = x >= caption_left && x < caption_left + caption_width &&
                              y >= caption_top && y < caption_top + caption_height;
            if (!in_caption && area.at(x, y) != black)
                ++others;
        }
    return others == 0 ? "" : std::to_string(others) + " pixels outside the caption are not black";
}

long green_background_pixels(const FrameArea& area)
{
    return std::count_if(area.pixels.begin(), area.pixels.end(), green_background);
}

bool all_pixels(const FrameArea& area, uint32_t colour)
{
    return !area.empty() && std::all_of(area.pixels.begin(), area.pixels.end(),
                                         [&](uint32_t pixel) { return pixel == colour; });
}

std::string phase1_fault(const FrameArea& frame, bool prompted)
{
    if (!covers(frame, 0, 0, frame_width, frame_height))
        return "not a whole frame";
    Census census = take_census(frame, prompted ? prompt_top : frame_height);
    std::string fault;
    // This requires at least three quarters of the pixels counted. When prompted, 640 x 464 =
    // 296960 pixels are counted, so at least 222720 must share one green.
    if (!green_background(census.commonest) || census.commonest_count * 4 < census.total * 3)
        fault += "no green background over three quarters of the frame; ";
    // The copies' corners stay within 52-268 across and 50-230 down, and
    // each copy is 32 pixels square.
    if (census.other_left < 48 || census.other_right > 304 || census.other_top < 46 ||
        census.other_bottom > 266)
        fault += "something besides the background outside the swirl; ";
    // Golden pixels are counted over the whole frame, not only inside the swirl bounds.
    if (census.golden < 300)
        fault += "too few golden star pixels; ";
    if (frame.uneven_blocks != 0)
        fault += std::to_string(frame.uneven_blocks) + " pixels not shown at exactly 2x; ";
    // The census is added only to a failure, so a pass stays an empty string.
    return fault.empty() ? fault : fault + describe(census);
}

std::string phase2_fault(const FrameArea& frame, bool prompted)
{
    if (!covers(frame, 0, 0, frame_width, frame_height))
        return "not a whole frame";
    Census census = take_census(frame, prompted ? prompt_top : frame_height);
    std::string fault;
    // More than 1% fails. On a whole frame of 307200 pixels, up to 3072 background greens are
    // allowed.
    if (census.green_background * 100 > census.total)
        fault += "green background left; ";
    // At least half the pixels counted must have no channel above 31.
    if (census.dark * 2 < census.total)
        fault += "not mostly dark; ";
    // The picture breathes: at its smallest (around frame 140 of the phase)
    // only about 120 of its pixels are bright, at its largest over 9000.
    if (census.bright < 100)
        fault += "too few bright pixels for the picture; ";
    if (frame.uneven_blocks != 0)
        fault += std::to_string(frame.uneven_blocks) + " pixels not shown at exactly 2x; ";
    return fault.empty() ? fault : fault + describe(census);
}
