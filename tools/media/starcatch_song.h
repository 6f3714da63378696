// The game's music, "Starcatch": one pass of a loop, what each voice plays and when.
#pragma once

#include <vector>

#include "song.h"
#include "synth.h"

namespace media {

struct LoopSong {
    std::vector<Part> parts;
    std::vector<Hit> hits;
    // One pass, a whole number of bars and a whole number of frames. Notes, drums and
    // echoes may ring past it: played in a loop they sound over the next pass's start.
    double length_seconds = 0;
    double echo_delay_seconds = 0;
    float echo_feedback = 0;
};

LoopSong compose_starcatch();

}  // namespace media
