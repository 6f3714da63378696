// What the demo's screens look like, as checks over frames read back from
// the X server: the caption, the end prompt and the two animation phases.
// Text is compared with the built-in 8x16 font, pixel for pixel.
// Each check gives an empty string when the frame passes and otherwise says
// what is wrong. Single-threaded.
#pragma once

#include "tests/support/demo_program.h"

#include <string>

// The caption "'Vazizuvo Rezo'" at text row 15, column 30: frame x 232-351,
// y 224-239.
constexpr int caption_left = 232, caption_top = 224, caption_width = 120, caption_height = 16;
// "Press any key to continue" on row 30: frame y 464-479, x 0-199.
constexpr int prompt_top = 464, prompt_height = 16, prompt_width = 200;

// The caption's cells hold white glyphs on black, the space between the words
// blank; area must cover the caption.
std::string caption_fault(const FrameArea& area);
// The bottom text row holds the prompt, white on black, and nothing else;
// area must cover rows 464-479 across the whole frame.
std::string prompt_fault(const FrameArea& area);
// Everything of area above row limit_y outside the caption is black.
std::string black_outside_caption(const FrameArea& area, int limit_y);
// A phase-1 frame: an opaque green background of level 8 to 248 with golden
// star copies along the swirl (above the prompt row when prompted is set).
std::string phase1_fault(const FrameArea& frame, bool prompted = false);
// A phase-2 frame: mostly dark, no green background, the owl picture bright
// somewhere.
std::string phase2_fault(const FrameArea& frame, bool prompted = false);
// Pixels of a pure green level from 8 to 248, as only phase 1's background
// makes them.
long green_background_pixels(const FrameArea& area);
// Every pixel of area is colour (0xRRGGBB), and area is not empty.
bool all_pixels(const FrameArea& area, uint32_t colour);
// The first phase-1 frame: pulse_green 155 without any copy of the star.
constexpr uint32_t first_phase1_green = 0x009B00;
