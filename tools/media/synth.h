// The music's voices: band-limited pulse and triangle tones with envelopes, vibrato and
// tracker-style chord arpeggios, and noise-based drums, all rendered additively into a
// stereo mix. Deterministic (fixed noise seeds); single-threaded.
#pragma once

#include <cstddef>
#include <vector>

namespace media {

constexpr int sample_rate = 44100;

struct StereoMix {
    std::vector<float> left;
    std::vector<float> right;

    explicit StereoMix(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }
    // pan runs from -1 (left) to +1 (right), at constant power.
    void add(size_t frame, float value, float pan);
};

// Times in seconds; sustain is a level from 0 to 1.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.7f;
    float release = 0.05f;
};

enum class Wave { pulse, triangle };

struct Instrument {
    Wave wave = Wave::pulse;
    float duty = 0.5f;  // pulse only: the high part of each cycle
    Envelope envelope;
    float gain = 0.1f;
    float pan = 0;
    float vibrato_depth = 0;   // semitones
    float vibrato_rate = 5.5f; // Hz
    float vibrato_delay = 0.15f;
    float echo_send = 0;       // share of the signal also fed to the echo
    float arpeggio_rate = 50;  // Hz; steps through a tone's arpeggio offsets
};

struct Tone {
    double start = 0;   // seconds
    double length = 0;  // seconds held before the release
    int pitch = 69;     // MIDI note number, 69 = A4 = 440 Hz
    float velocity = 1;
    std::vector<int> arpeggio;  // semitone offsets cycled quickly (a chord on one voice); empty: none
};

void render_tone(StereoMix& mix, StereoMix& echo_send, const Instrument& instrument, const Tone& tone);

enum class Drum { kick, snare, closed_hat, open_hat, crash };

struct Hit {
    double start = 0;  // seconds
    Drum drum = Drum::kick;
    float velocity = 1;
};

void render_hit(StereoMix& mix, const Hit& hit);

}  // namespace media
