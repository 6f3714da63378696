/*
 * Each preset starts from the Instrument defaults and overrides only some fields, returning a
 * fresh value the caller may adjust. Fields left alone keep their defaults, so bass_voice has
 * centre pan, no echo send and no vibrato.
 */
#include "voices.h"

namespace media {

Instrument lead_voice() {
    Instrument v;
    v.duty = 0.25f;
    // Brace order follows Envelope's fields: attack, decay, sustain, release, all in seconds
    // except sustain.
    v.envelope = {0.004f, 0.15f, 0.62f, 0.07f};
    v.gain = 0.25f;
    v.vibrato_depth = 0.18f;
    v.vibrato_rate = 5.6f;
    v.vibrato_delay = 0.14f;
    v.echo_send = 0.32f;
    return v;
}

Instrument flute_voice() {
    Instrument v;
    v.duty = 0.5f;
    v.envelope = {0.03f, 0.25f, 0.75f, 0.12f};
    v.gain = 0.18f;
    v.vibrato_depth = 0.22f;
    v.vibrato_rate = 5.0f;
    v.vibrato_delay = 0.2f;
    v.echo_send = 0.45f;
    return v;
}

Instrument harmony_voice() {
    Instrument v;
    v.duty = 0.125f;
    v.envelope = {0.004f, 0.15f, 0.55f, 0.07f};
    v.gain = 0.13f;
    v.pan = 0.4f;
    v.vibrato_depth = 0.15f;
    v.vibrato_rate = 5.6f;
    v.vibrato_delay = 0.14f;
    v.echo_send = 0.2f;
    return v;
}

Instrument arpeggio_voice() {
    Instrument v;
    v.duty = 0.125f;
    v.envelope = {0.002f, 0.07f, 0.3f, 0.03f};
    v.gain = 0.12f;
    v.pan = -0.4f;
    v.echo_send = 0.18f;
    return v;
}

Instrument chord_voice() {
    Instrument v;
    v.duty = 0.25f;
    v.envelope = {0.01f, 0.4f, 0.55f, 0.1f};
    v.gain = 0.065f;
    v.pan = -0.3f;
    v.echo_send = 0.15f;
    // Equals the default, so a tone's arpeggio offsets are stepped through 50 times a second.
    v.arpeggio_rate = 50;
    return v;
}

Instrument bass_voice() {
    Instrument v;
    v.wave = Wave::triangle;
    v.envelope = {0.003f, 0.08f, 0.85f, 0.03f};
    v.gain = 0.36f;
    return v;
}

}  // namespace media
