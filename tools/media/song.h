// The demo's tune, "Vornak": what each voice plays and when, in seconds, ready to render.
#pragma once

#include <string>
#include <vector>

#include "synth.h"

namespace media {

struct Part {
    std::string name;
    Instrument instrument;
    std::vector<Tone> tones;
};

struct Song {
    std::vector<Part> parts;
    std::vector<Hit> hits;
    double length_seconds = 0;      // including the ring-out after the last bar
    double fade_start_seconds = 0;  // the fade-out runs from here to the end
    double echo_delay_seconds = 0;
    float echo_feedback = 0;
};

Song compose_song();

}  // namespace media
