/*
 * Builds sounds by summing tones and filtered noise into a Track. addTone and addNoise compute one
 * sample at a time, shape it with an envelope and an end fade, and pass it to Track::add, so
 * overlapping calls mix. addNoise draws one value per sample from the caller's Random, so
 * reordering calls that share one changes the output. normalise needs the finished mix, because
 * its gain comes from the loudest sample.
 */
#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

const double kTwoPi = 2.0 * std::acos(-1.0);

// Bell's partials at 2.76 and 5.4 times the phase do not realign each turn, so the phase passed in
// must keep running and not be wrapped at two pi.
float waveform(Wave wave, double phase)
{
    switch (wave) {
    case Wave::Warm:
        return static_cast<float>(std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase));
    case Wave::Bell:
        return static_cast<float>(std::sin(phase) + 0.4 * std::sin(2.76 * phase) + 0.2 * std::sin(5.4 * phase));
    case Wave::Square:
        return static_cast<float>(std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5);
    case Wave::Sine:
        break;
    }
    return static_cast<float>(std::sin(phase));
}

float envelope(double t, double attack, double decay)
{
    const double rise = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
    return static_cast<float>(rise * std::exp(-decay * t));
}

// A few milliseconds of release at the end keep a cut silent. Held sounds (no attack, no decay)
// fill loops, whose end runs straight into their start, so they get none.
double releaseTime(double length, double attack, double decay)
{
    if (attack == 0.0 && decay == 0.0) {
        return 0.0;
    }
    return std::min(0.01, length / 4);
}

float tailLevel(double remaining, double release)
{
    return release > 0.0 ? static_cast<float>(std::min(1.0, remaining / release)) : 1.0f;
}

} // namespace

float Random::next()
{
    // Zero would stay zero through these shifts, which is why the constructor replaces a zero
    // seed.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
}

Track::Track(double seconds, bool isLoop) : samples(static_cast<size_t>(seconds * kRate), 0.0f), loop(isLoop) {}

void Track::add(long index, float value)
{
    // In a loop of 22050 samples, index 22060 lands on 10. Indexes must not be negative.
    if (loop && !samples.empty()) {
        index %= static_cast<long>(samples.size());
    } else if (index >= static_cast<long>(samples.size())) {
        samples.resize(static_cast<size_t>(index) + 1, 0.0f);
    }
    samples[static_cast<size_t>(index)] += value;
}

void addTone(Track& track, double start, double length, double f0, double f1, float amp, double attack,
             double decay, Wave wave)
{
    const long first = static_cast<long>(start * kRate);
    const long count = static_cast<long>(length * kRate);
    // Log of the ratio per sample, so both frequencies must be above zero: 440 to 880 Hz passes
    // about 622 Hz halfway.
    const double glide = std::log(f1 / f0) / std::max(1.0, static_cast<double>(count));
    const double release = releaseTime(length, attack, decay);
    double phase = 0.0;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        track.add(first + i, amp * tailLevel(length - t, release) * envelope(t, attack, decay) * waveform(wave, phase));
        // Accumulating the phase keeps the wave continuous while the frequency glides.
        phase += kTwoPi * f0 * std::exp(glide * static_cast<double>(i)) / kRate;
    }
}

void addNoise(Track& track, Random& random, double start, double length, float amp, double lp0, double lp1,
              double attack, double decay)
{
    const long first = static_cast<long>(start * kRate);
    const long count = static_cast<long>(length * kRate);
    const double release = releaseTime(length, attack, decay);
    float state = 0.0f;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double cutoff = lp0 + (lp1 - lp0) * (static_cast<double>(i) / std::max(1L, count));
        // Share of the gap to the new noise value closed per sample, about 0.25 at 1000 Hz.
        const float k = static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff / kRate));
        state += k * (random.next() - state);
        track.add(first + i, amp * tailLevel(length - t, release) * envelope(t, attack, decay) * state);
    }
}

double noteFrequency(double midiNote)
{
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

void normalise(std::vector<float>& samples, float peak)
{
    float loudest = 0.0f;
    for (float s : samples) {
        loudest = std::max(loudest, std::fabs(s));
    }
    if (loudest <= 0.0f) {
        return;
    }
    const float gain = peak / loudest;
    for (float& s : samples) {
        // With a peak of 1 the loudest sample stays at 1, while one at 0.5 rises to about 0.64.
        s = std::tanh(1.2f * s * gain) / std::tanh(1.2f);
    }
}

} // namespace soundgen
