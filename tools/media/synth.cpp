// Tone and drum rendering. Pulse waves use PolyBLEP corrections at each edge so the high
// notes do not alias into a harsh buzz; the noise is a 15-bit linear-feedback shift
// register, the classic home-console noise channel.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace media {

namespace {

constexpr double two_pi = 6.283185307179586;

// Pitch 69 gives 440 Hz and each step of 12 doubles it, so 81 gives 880 Hz. Fractional pitches are
// allowed, which is how vibrato bends the note.
double pitch_frequency(double pitch) { return 440.0 * std::pow(2.0, (pitch - 69.0) / 12.0); }

// Correction for a unit step at phase 0 of a wave whose phase advances dt per sample.
double poly_blep(double t, double dt) {
    // In the sample just after an edge, t/dt runs from 0 to 1 and the correction 2t − t² − 1 rises
    // from −1 to 0. In the sample just before it, the mirrored curve rises from 0 to 1. Everywhere
    // else the wave is left as it is.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double pulse_wave(double phase, double dt, double duty) {
    double v = phase < duty ? 1.0 : -1.0;
    v += poly_blep(phase, dt);
    // The falling edge sits at phase duty. Shifting by duty and wrapping into [0, 1) lets the same
    // step correction serve it, with the sign flipped.
    double falling = phase - duty;
    if (falling < 0) falling += 1;
    v -= poly_blep(falling, dt);
    // A pulse of this duty averages 2·duty − 1. For duty 0.25 that is −0.5, so 0.5 is added back.
    return v - (2 * duty - 1);  // no DC offset for narrow pulses
}

double triangle_wave(double phase) { return 4 * std::fabs(phase - 0.5) - 1; }

// Attack rises linearly to 1. Decay then falls toward sustain, covering all but e⁻³ (about 5%) of
// the gap after one decay time. Release fades linearly to 0 over release seconds, starting from
// whatever level was reached when the note was let go, so it never jumps.
double envelope_level(const Envelope& e, double t, double held) {
    auto level_while_held = [&](double u) {
        if (u < e.attack) return u / e.attack;
        double into_decay = (u - e.attack) / e.decay;
        return e.sustain + (1 - e.sustain) * std::exp(-3 * into_decay);
    };
    if (t < held) return level_while_held(t);
    double released = (t - held) / e.release;
    if (released >= 1) return 0;
    return level_while_held(held) * (1 - released);
}

// Each register step XORs bits 0 and 1, shifts right, and puts the result into bit 14. A register
// of all zeros would stay zero forever, so the starting bits must not be zero. With a rate below 1
// the output holds each value for more than one sample, which lowers the noise's pitch.
struct NoiseRegister {
    uint16_t bits = 1;
    double clock = 0;    // fraction of a register step accumulated
    double rate = 1.0;   // register steps per sample
    float value = 1;

    float next() {
        clock += rate;
        while (clock >= 1) {
            clock -= 1;
            uint16_t feedback = (bits ^ (bits >> 1)) & 1;
            bits = static_cast<uint16_t>((bits >> 1) | (feedback << 14));
            value = (bits & 1) ? 1.0f : -1.0f;
        }
        return value;
    }
};

// A one-pole high-pass, enough to take the rumble out of noise for cymbals.
struct HighPass {
    float coefficient;
    float last_in = 0;
    float last_out = 0;

    float next(float in) {
        // A coefficient closer to 1 lets more of the low end through. The cymbals use two 0.55
        // stages, so they come out thinner than the snare's single 0.85 stage.
        last_out = coefficient * (last_out + in - last_in);
        last_in = in;
        return last_out;
    }
};

size_t to_frame(double seconds) { return static_cast<size_t>(std::llround(seconds * sample_rate)); }

}  // namespace

// Pan maps −1..1 onto a quarter turn, giving equal-power panning. A pan of −1 is fully left, 0
// puts cos = sin ≈ 0.707 on each side, and +1 is fully right. Frames past the buffer's end are
// dropped.
void StereoMix::add(size_t frame, float value, float pan) {
    if (frame >= left.size()) return;
    float angle = (pan + 1) * 0.25f * 3.14159265f;
    left[frame] += value * std::cos(angle);
    right[frame] += value * std::sin(angle);
}

void render_tone(StereoMix& mix, StereoMix& echo_send, const Instrument& instrument, const Tone& tone) {
    const size_t first = to_frame(tone.start);
    // The count includes the release time so the note's tail is rendered after it is let go.
    const size_t count = to_frame(tone.length + instrument.envelope.release);
    double phase = instrument.wave == Wave::triangle ? 0.25 : 0.0;  // start at a zero crossing
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sample_rate;
        double pitch = tone.pitch;
        if (!tone.arpeggio.empty()) {
            // The offsets are stepped through arpeggio_rate times a second. At 50 per second with
            // three offsets, t = 0.05 s lands on slot 2, and the cycle starts over at 0.06 s.
            size_t slot = static_cast<size_t>(t * instrument.arpeggio_rate) % tone.arpeggio.size();
            pitch += tone.arpeggio[slot];
        }
        if (instrument.vibrato_depth > 0) {
            // Vibrato stays off until vibrato_delay, then grows to full depth over 0.25 s.
            double ramp = std::clamp((t - instrument.vibrato_delay) / 0.25, 0.0, 1.0);
            pitch += instrument.vibrato_depth * ramp * std::sin(two_pi * instrument.vibrato_rate * t);
        }
        // The phase step is recomputed every sample because the arpeggio and vibrato can change
        // the pitch from one sample to the next.
        const double dt = pitch_frequency(pitch) / sample_rate;
        double wave = instrument.wave == Wave::pulse ? pulse_wave(phase, dt, instrument.duty)
                                                     : triangle_wave(phase);
        phase += dt;
        if (phase >= 1) phase -= 1;
        float value = static_cast<float>(wave * envelope_level(instrument.envelope, t, tone.length)) *
                      instrument.gain * tone.velocity;
        mix.add(first + i, value, instrument.pan);
        if (instrument.echo_send > 0) echo_send.add(first + i, value * instrument.echo_send, instrument.pan);
    }
}

namespace {

void render_kick(StereoMix& mix, size_t first, float gain) {
    double phase = 0;
    NoiseRegister click;
    for (size_t i = 0; i < to_frame(0.45); ++i) {
        double t = static_cast<double>(i) / sample_rate;
        // The pitch drops fast from a knock to a low thump.
        double frequency = 46 + 125 * std::exp(-t / 0.03);
        phase += frequency / sample_rate;
        // The 1 ms ramp keeps the start of the sine from clicking.
        double body = std::sin(two_pi * phase) * std::exp(-t / 0.17) * std::min(1.0, t / 0.001);
        double knock = click.next() * std::exp(-t / 0.003) * 0.3;
        mix.add(first + i, static_cast<float>((body + knock) * gain), 0);
    }
}

void render_snare(StereoMix& mix, size_t first, float gain) {
    NoiseRegister noise;
    // A different seed and a slower register rate give the snare a grain of its own, distinct from
    // the kick's click.
    noise.bits = 0x2A5B;
    noise.rate = 0.7;
    HighPass filter{0.85f};
    for (size_t i = 0; i < to_frame(0.30); ++i) {
        double t = static_cast<double>(i) / sample_rate;
        double rattle = filter.next(noise.next()) * std::exp(-t / 0.085);
        double drumhead = std::sin(two_pi * 190 * t) * std::exp(-t / 0.04) * 0.7;
        double attack = std::min(1.0, t / 0.0008);
        mix.add(first + i, static_cast<float>((rattle + drumhead) * attack * gain), 0.08f);
    }
}

void render_cymbal(StereoMix& mix, size_t first, float gain, double decay, double length, float pan,
                   uint16_t seed) {
    NoiseRegister noise;
    noise.bits = seed;
    HighPass first_stage{0.55f};
    HighPass second_stage{0.55f};
    for (size_t i = 0; i < to_frame(length); ++i) {
        double t = static_cast<double>(i) / sample_rate;
        double hiss = second_stage.next(first_stage.next(noise.next()));
        double level = std::exp(-t / decay) * std::min(1.0, t / 0.0005);
        // The last 20 ms fade to zero so a long tail never ends in a click.
        level *= std::clamp((length - t) / 0.02, 0.0, 1.0);
        mix.add(first + i, static_cast<float>(hiss * level * gain), pan);
    }
}

}  // namespace

void render_hit(StereoMix& mix, const Hit& hit) {
    const size_t first = to_frame(hit.start);
    switch (hit.drum) {
        case Drum::kick: render_kick(mix, first, 0.48f * hit.velocity); break;
        case Drum::snare: render_snare(mix, first, 0.34f * hit.velocity); break;
        // Each cymbal uses its own fixed seed. Every hit of a given cymbal therefore sounds
        // identical, while closed hat, open hat and crash differ from each other.
        case Drum::closed_hat: render_cymbal(mix, first, 0.16f * hit.velocity, 0.028, 0.12, 0.3f, 0x4D1); break;
        case Drum::open_hat: render_cymbal(mix, first, 0.13f * hit.velocity, 0.16, 0.5, 0.3f, 0x1F3); break;
        case Drum::crash: render_cymbal(mix, first, 0.14f * hit.velocity, 0.9, 2.6, -0.25f, 0x6B9); break;
    }
}

}  // namespace media
