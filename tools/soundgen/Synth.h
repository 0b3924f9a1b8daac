#ifndef ASHVALE_TOOLS_SYNTH_H
#define ASHVALE_TOOLS_SYNTH_H

#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int kRate = 22050;

// A small deterministic noise source (xorshift), seeded per sound.
class Random {
public:
    explicit Random(uint32_t seed) : state(seed != 0 ? seed : 0x9e3779b9u) {}
    float next();            // -1..1
    float unit() { return 0.5f * (next() + 1.0f); } // 0..1

private:
    uint32_t state;
};

// One mono track of samples at kRate. Adding past the end grows the track, or wraps round to the
// start when the track is a loop.
class Track {
public:
    explicit Track(double seconds, bool loop = false);

    void add(long index, float value);
    long size() const { return static_cast<long>(samples.size()); }
    std::vector<float>& data() { return samples; }

private:
    std::vector<float> samples;
    bool loop;
};

enum class Wave { Sine, Warm, Bell, Square };

// A tone from `start` for `length` seconds, its frequency gliding exponentially from f0 to f1,
// with a short attack and an exponential decay (per second; 0 holds the level).
void addTone(Track& track, double start, double length, double f0, double f1, float amp, double attack,
             double decay, Wave wave = Wave::Sine);
// Noise through a one-pole low-pass whose cut-off glides from lp0 to lp1 Hz, shaped like addTone.
void addNoise(Track& track, Random& random, double start, double length, float amp, double lp0, double lp1,
              double attack, double decay);
// Equal-tempered frequency of a MIDI note.
double noteFrequency(double midiNote);
// Scales the loudest sample to `peak` and rounds off the edges softly.
void normalise(std::vector<float>& samples, float peak);

} // namespace soundgen

#endif
