// The voices the programs' tunes are played with: the same pulse and triangle
// settings in every tune, so that the demo and the game sound like one family.
#pragma once

#include "synth.h"

namespace media {

Instrument lead_voice();
// Rounder and softer: a square wave with a slow swell.
Instrument flute_voice();
Instrument harmony_voice();
Instrument arpeggio_voice();
Instrument chord_voice();
Instrument bass_voice();

}  // namespace media
