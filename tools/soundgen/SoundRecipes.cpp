/*
 * Turns a named recipe with numeric settings into finished samples by layering tones and noise on
 * tracks. makeSound picks the path: music and atmosphere fill a left and a right track that are
 * then interleaved, while other kinds are looked up in a table of functions that draw on one
 * track. The functions read their settings through Recipe::get with their own defaults, and they
 * share one random generator seeded per sound, so the order of random draws is part of the result.
 * The mix is normalised last, after all layers are in.
 */
#include "tools/soundgen/SoundRecipes.h"

#include <cmath>
#include <functional>

#include "tools/soundgen/Synth.h"

namespace soundgen {

// The fallback applies only to a missing key. A stored 0 is returned as 0, which lets a recipe
// switch off a part whose default is on, such as the drums in music.
double Recipe::get(const std::string& key, double fallback) const
{
    auto found = values.find(key);
    return found == values.end() ? fallback : found->second;
}

namespace {

using MonoRecipe = std::function<void(const Recipe&, Random&, Track&)>;

// Layers a short noise burst, a longer and lower noise body, and a falling tone. bright sets the
// level of the burst alone, and lp scales the noise frequencies but not the tone: lp 0.5 turns
// 7000 and 1500 into 3500 and 750.
void explosionAt(Track& t, Random& r, double at, double len, double pitch, double bright, double lp)
{
    addNoise(t, r, at, 0.2, static_cast<float>(bright), 7000 * lp, 1500 * lp, 0.001, 18);
    addNoise(t, r, at, len, 0.9f, 1100 * lp, 250 * lp, 0.005, 3.0);
    addTone(t, at, len, pitch, pitch * 0.6, 0.8f, 0.005, 3.5);
}

void shot(const Recipe& p, Random& r, Track& t)
{
    const double pitch = p.get("pitch", 90);
    const double len = p.get("len", 0.9);
    addNoise(t, r, 0, 0.12, static_cast<float>(p.get("crack", 1)), 6000, 2500, 0.001, 30);
    addTone(t, 0, len * 0.6, pitch, pitch * 0.45, 0.9f, 0.002, 7);
    // Starts 0.02 s late and is shortened by the same amount, so this tail still ends at len.
    addNoise(t, r, 0.02, len - 0.02, 0.5f, 900, 300, 0.01, 4.5);
}

void burst(const Recipe& p, Random& r, Track& t)
{
    const int count = static_cast<int>(p.get("count", 6));
    const double interval = p.get("interval", 0.09);
    const double pitch = p.get("pitch", 180);
    for (int i = 0; i < count; ++i) {
        // One random level drives both the noise and the tone, so their balance stays the same
        // from round to round.
        const float level = 0.8f + 0.2f * r.unit();
        addNoise(t, r, i * interval, 0.06, level, 7000, 3000, 0.0005, 55);
        addTone(t, i * interval, 0.08, pitch, pitch * 0.6, 0.5f * level, 0.001, 40);
    }
    // A quiet bed joins the rounds and outlasts them: 6 rounds at 0.09 s give 0.79 s.
    addNoise(t, r, 0, count * interval + 0.25, 0.15f, 600, 300, 0.02, 2);
}

void rocket(const Recipe& p, Random& r, Track& t)
{
    const int count = static_cast<int>(p.get("count", 4));
    const double interval = p.get("interval", 0.22);
    for (int i = 0; i < count; ++i) {
        addTone(t, i * interval, 0.25, 70, 40, 0.6f, 0.002, 10);
        // Each noise lasts 0.7 s, longer than the default interval of 0.22 s, so launches overlap.
        // The fourth starts at 0.66 s and ends at 1.36 s.
        addNoise(t, r, i * interval, 0.7, 0.6f, 500, 4500, 0.12, 2.5);
    }
}

void explosion(const Recipe& p, Random& r, Track& t)
{
    explosionAt(t, r, 0, p.get("len", 1.6), p.get("pitch", 50), p.get("bright", 1), p.get("lp", 1));
}

void bomb(const Recipe& p, Random& r, Track& t)
{
    const double whistle = p.get("whistle", 1.0);
    addTone(t, 0, whistle, p.get("high", 1400), p.get("low", 450), 0.3f, 0.05, 0.4);
    const int count = static_cast<int>(p.get("count", 1));
    for (int i = 0; i < count; ++i) {
        // Blasts begin when the whistle ends and follow 0.25 s apart, each 10 higher in pitch.
        // With a whistle of 1.0 and a count of 3 they fall at 1.0, 1.25 and 1.5 s with pitches 45,
        // 55 and 65.
        explosionAt(t, r, whistle + i * 0.25, 1.4, 45 + 10 * i, 1, 1);
    }
}

void engine(const Recipe& p, Random& r, Track& t)
{
    // The length is read back from the track, so the cycle count below fits the samples that
    // really exist.
    const double len = static_cast<double>(t.size()) / kRate;
    // Whole cycles over the track make the loop seamless.
    const double base = std::max(1.0, std::round(p.get("base", 40) * len)) / len;
    for (int k = 1; k <= 6; ++k) {
        addTone(t, 0, len, base * k, base * k, static_cast<float>(0.5 / k), 0, 0, Wave::Sine);
    }
    addNoise(t, r, 0, len, static_cast<float>(0.6 * p.get("rough", 0.5)), 450, 450, 0, 0);
    // clatter is a rate per second, turned into a count and spread evenly. At zero the loop is
    // skipped, so the division by clatter is not reached.
    const int clatter = static_cast<int>(p.get("clatter", 0) * len);
    for (int i = 0; i < clatter; ++i) {
        addNoise(t, r, i * len / clatter, 0.03, 0.25f, 3000, 1500, 0.001, 60);
    }
}

void plane(const Recipe& p, Random& r, Track& t)
{
    const double len = static_cast<double>(t.size()) / kRate;
    const double base = p.get("base", 90);
    for (int k = 1; k <= 4; ++k) {
        // The pitch slides from 8% above base to 8% below it, 97.2 to 82.8 for base 90, like an
        // aircraft passing by. The last two numbers depend on len, so the swell keeps its
        // proportions on tracks of other lengths.
        addTone(t, 0, len, base * k * 1.08, base * k * 0.92, static_cast<float>(0.45 / k), len * 0.45, 1.5 / len,
                Wave::Warm);
    }
    addNoise(t, r, 0, len, 0.5f, 1500, 900, len * 0.45, 1.5 / len);
}

void steps(const Recipe& p, Random& r, Track& t)
{
    const int count = static_cast<int>(p.get("count", 4));
    const double interval = p.get("interval", 0.3);
    for (int i = 0; i < count; ++i) {
        // Alternating levels set left and right feet apart; the brighter, quieter noise 0.03 s
        // later adds a second contact to the same step.
        addNoise(t, r, i * interval, 0.09, i % 2 == 0 ? 0.8f : 0.6f, 900, 400, 0.003, 35);
        addNoise(t, r, i * interval + 0.03, 0.05, 0.2f, 5000, 5000, 0.001, 60);
    }
}

void click(const Recipe& p, Random& r, Track& t)
{
    const double pitch = p.get("pitch", 1200);
    const double len = p.get("len", 0.08);
    addTone(t, 0, len, pitch, pitch * 0.98, 0.8f, 0.001, 4.0 / len, Wave::Warm);
    addNoise(t, r, 0, 0.01, 0.3f, 8000, 8000, 0, 0);
}

void chime(const Recipe& p, Random& r, Track& t)
{
    const double step = p.get("step", 0.1);
    const double len = p.get("len", 0.8);
    const double decay = p.get("decay", 4);
    // Notes start step seconds apart but ring for len, so by default they overlap, and a step of 0
    // gives a chord. An empty note list leaves only the shimmer.
    for (size_t i = 0; i < p.notes.size(); ++i) {
        const double f = noteFrequency(p.notes[i]);
        addTone(t, i * step, len, f, f, 0.6f, 0.004, decay, Wave::Bell);
    }
    const double shimmer = p.get("shimmer", 0);
    if (shimmer > 0) {
        addNoise(t, r, 0, 0.4, static_cast<float>(shimmer), 9000, 6000, 0.002, 9);
    }
}

void swipe(const Recipe& p, Random& r, Track& t)
{
    const double len = p.get("len", 0.3);
    addNoise(t, r, 0, len, 0.8f, p.get("from", 400), p.get("to", 5000), len * 0.4, 4 / len);
}

// Each period rises for its first half and falls for its second, meeting at the same frequency, so
// the defaults fill 4 s. The generator is unused but stays in the signature to match MonoRecipe.
void siren(const Recipe& p, Random&, Track& t)
{
    const int cycles = static_cast<int>(p.get("cycles", 2));
    const double period = p.get("period", 2.0);
    const double low = p.get("low", 400);
    const double high = p.get("high", 800);
    for (int c = 0; c < cycles; ++c) {
        addTone(t, c * period, period / 2, low, high, 0.5f, 0.05, 0, Wave::Warm);
        addTone(t, c * period + period / 2, period / 2, high, low, 0.5f, 0.05, 0, Wave::Warm);
    }
}

void ticks(const Recipe& p, Random& r, Track& t)
{
    const int count = static_cast<int>(p.get("count", 8));
    const double interval = p.get("interval", 0.07);
    const double pitch = p.get("pitch", 2000);
    for (int i = 0; i < count; ++i) {
        addTone(t, i * interval, 0.03, pitch, pitch, 0.6f, 0.001, 80);
        addNoise(t, r, i * interval, 0.008, 0.2f, 7000, 7000, 0, 0);
    }
}

void metal(const Recipe& p, Random& r, Track& t)
{
    const double pitch = p.get("pitch", 900);
    addTone(t, 0, p.get("len", 0.5), pitch, pitch * 0.97, 0.6f, 0.001, 9, Wave::Bell);
    addNoise(t, r, 0, 0.02, 0.5f, 6000, 6000, 0, 0);
    // whine is a switch: a value above 0 turns the extra tone on but does not change its level.
    // clank in thud works the same way, unlike shimmer in chime, which is itself the level.
    if (p.get("whine", 0) > 0) {
        addTone(t, 0.02, 0.35, 2400, 900, 0.25f, 0.01, 6);
    }
}

void thud(const Recipe& p, Random& r, Track& t)
{
    const double pitch = p.get("pitch", 80);
    const double len = p.get("len", 0.4);
    addTone(t, 0, len, pitch, pitch * 0.7, 0.9f, 0.002, 9);
    addNoise(t, r, 0, len, 0.6f, 500, 200, 0.002, 10);
    if (p.get("clank", 0) > 0) {
        addTone(t, 0.05, 0.4, 420, 415, 0.3f, 0.001, 12, Wave::Bell);
    }
}

void rustle(const Recipe& p, Random& r, Track& t)
{
    const double len = p.get("len", 0.8);
    addNoise(t, r, 0, len, 0.7f, 2500, 1800, len * 0.3, 2 / len);
    // The second layer covers the middle of the sound, from 20% to 80% of len: 0.16 to 0.64 s for
    // a len of 0.8.
    addNoise(t, r, len * 0.2, len * 0.6, 0.4f, 4000, 2500, len * 0.2, 3 / len);
}

// Built once, on the first call. The keys are the kind names a recipe uses, so a new mono function
// can be reached only after it is added here; music and atmosphere have another signature and are
// handled in makeSound.
const std::map<std::string, MonoRecipe>& monoRecipes()
{
    static const std::map<std::string, MonoRecipe> recipes = {
        {"shot", shot},   {"burst", burst}, {"rocket", rocket}, {"explosion", explosion}, {"bomb", bomb},
        {"engine", engine}, {"plane", plane}, {"steps", steps}, {"click", click},       {"chime", chime},
        {"swipe", swipe}, {"siren", siren}, {"ticks", ticks},   {"metal", metal},       {"thud", thud},
        {"rustle", rustle},
    };
    return recipes;
}

// Stereo music: a four-chord progression with pad, bass, a seeded melody and march drums. A loop
// wraps the tails of its last notes round to its start.
void music(const Recipe& p, Random& r, Track& left, Track& right, double barLength, int bars, bool loop)
{
    const double beat = barLength / 4;
    const int root = static_cast<int>(p.get("root", 57));
    const bool minor = p.get("minor", 1) > 0;
    // Semitone offsets of the chord roots, one per bar, with the major row first. The flags below
    // must stay in step with them, since they choose a third of 3 or 4 semitones. In minor with
    // root 57, bar 1 has chord root 65 and tones 65, 69 and 72.
    const int progression[2][4] = {{0, 7, 9, 5}, {0, 8, 3, 10}};
    const bool chordMinor[2][4] = {{false, false, true, false}, {true, false, false, false}};
    const int scale[2][7] = {{0, 2, 4, 5, 7, 9, 11}, {0, 2, 3, 5, 7, 8, 10}};
    const int mode = minor ? 1 : 0;
    const double drums = p.get("drums", 0.6);
    const double melody = p.get("melody", 0.7);
    // Position of the melody in a two-octave scale, 0 to 13. It starts at 7, the root of the upper
    // octave, and carries over from bar to bar so the tune moves on without jumps at bar lines.
    int walk = 7;
    for (int bar = 0; bar < bars; ++bar) {
        const double at = bar * barLength;
        const int chordRoot = root + progression[mode][bar % 4];
        const int third = chordMinor[mode][bar % 4] ? 3 : 4;
        const int tones[3] = {chordRoot, chordRoot + third, chordRoot + 7};
        for (int i = 0; i < 3; ++i) {
            const double f = noteFrequency(tones[i]);
            // The three chord tones sit at pan 0.25, 0.5 and 0.75. The first gets 0.18 on the left
            // and 0.06 on the right, the middle one 0.12 on both.
            const float pan = 0.5f + 0.25f * static_cast<float>(i - 1);
            addTone(left, at, barLength * 1.05, f, f, 0.12f * (1 - pan) * 2, 0.3, 0.5, Wave::Warm);
            addTone(right, at, barLength * 1.05, f, f, 0.12f * pan * 2, 0.3, 0.5, Wave::Warm);
        }
        for (int b = 0; b < 4; b += 2) {
            const double f = noteFrequency(chordRoot - 24);
            addTone(left, at + b * beat, beat * 1.8, f, f, 0.3f, 0.005, 2.5, Wave::Warm);
            addTone(right, at + b * beat, beat * 1.8, f, f, 0.3f, 0.005, 2.5, Wave::Warm);
        }
        for (int b = 0; b < 4; ++b) {
            // A draw below half of melody splits the beat into two half-beat notes. Each piece
            // then has its own draw and may become a rest, which leaves walk where it was.
            const int pieces = r.unit() < melody * 0.5 ? 2 : 1;
            for (int piece = 0; piece < pieces; ++piece) {
                if (r.unit() > melody) {
                    continue;
                }
                // The clamp also guards the array lookup below, as a negative walk would give a
                // negative index. In minor with root 57, walk 9 gives 57 + 12 + 12 + 3 = 84.
                walk = std::max(0, std::min(13, walk + static_cast<int>(std::lround(r.next() * 2))));
                const int note = root + 12 + 12 * (walk / 7) + scale[mode][walk % 7];
                const double f = noteFrequency(note);
                const double start = at + b * beat + piece * beat / pieces;
                addTone(left, start, beat * 1.5, f, f, 0.22f, 0.005, 3, Wave::Bell);
                addTone(right, start, beat * 1.5, f, f, 0.22f, 0.005, 3, Wave::Bell);
            }
            if (drums > 0) {
                const double t = at + b * beat;
                // Low tones fall on beats 0 and 2, noise hits on beats 1 and 3.
                if (b % 2 == 0) {
                    addTone(left, t, 0.25, 110, 45, static_cast<float>(0.5 * drums), 0.001, 14);
                    addTone(right, t, 0.25, 110, 45, static_cast<float>(0.5 * drums), 0.001, 14);
                } else {
                    addNoise(left, r, t, 0.15, static_cast<float>(0.35 * drums), 5000, 3000, 0.001, 22);
                    addNoise(right, r, t, 0.15, static_cast<float>(0.35 * drums), 5000, 3000, 0.001, 22);
                }
                // The last beat of every fourth bar gets three more hits at its quarter points, a
                // short roll that leads back to the first chord.
                if (bar % 4 == 3 && b == 3) {
                    for (int s = 1; s < 4; ++s) {
                        addNoise(left, r, t + s * beat / 4, 0.08, static_cast<float>(0.2 * drums), 5000, 3000, 0.001, 30);
                        addNoise(right, r, t + s * beat / 4, 0.08, static_cast<float>(0.2 * drums), 5000, 3000, 0.001, 30);
                    }
                }
            }
        }
    }
    // A piece that does not loop closes on the home chord with its octave, starting right after
    // the last bar. A loop leaves it out and goes back to its first bar.
    if (!loop) {
        const double end = bars * barLength;
        for (int offset : {0, minor ? 3 : 4, 7, 12}) {
            const double f = noteFrequency(root + offset);
            addTone(left, end, 2.5, f, f, 0.18f, 0.02, 1.2, Wave::Warm);
            addTone(right, end, 2.5, f, f, 0.18f, 0.02, 1.2, Wave::Warm);
        }
    }
}

// A stereo ambient loop: a slowly beating drone, wind and distant rumbles.
void atmosphere(const Recipe& p, Random& r, Track& left, Track& right, double len)
{
    const int root = static_cast<int>(p.get("root", 45));
    for (int offset : {0, 7, 12}) {
        // Rounding to whole cycles over len lets the drone join up at the loop point. The right
        // side runs exactly three cycles more, so the beating also repeats cleanly: at 16 s the
        // gap is 0.1875 Hz.
        const double f = std::round(noteFrequency(root + offset) * len) / len;
        const double beating = f + 1.0 / len * 3;
        addTone(left, 0, len, f, f, 0.15f, 0, 0, Wave::Warm);
        addTone(right, 0, len, beating, beating, 0.15f, 0, 0, Wave::Warm);
    }
    addNoise(left, r, 0, len, 0.25f, 500, 700, 0, 0);
    addNoise(right, r, 0, len, 0.25f, 700, 500, 0, 0);
    const int rumbles = static_cast<int>(p.get("rumbles", 4));
    for (int i = 0; i < rumbles; ++i) {
        // Each rumble keeps to its own slot of len / rumbles, 4 s for the defaults, and the random
        // part shifts its start within that slot.
        const double at = (i + 0.3 * r.unit()) * len / rumbles;
        const float pan = r.unit();
        addNoise(left, r, at, 2.0, 0.5f * (1 - pan), 300, 120, 0.02, 1.8);
        addNoise(right, r, at, 2.0, 0.5f * pan, 300, 120, 0.02, 1.8);
    }
}

} // namespace

// Returns false for an unknown kind and leaves out untouched. The generator is local, so earlier
// sounds do not affect this one.
bool makeSound(const Recipe& recipe, uint32_t seed, Sound* out)
{
    Random random(seed);
    if (recipe.kind == "music" || recipe.kind == "atmosphere") {
        const bool loop = recipe.get("loop", 1) > 0;
        double length = recipe.get("len", 16);
        double barLength = 0;
        int bars = 0;
        if (recipe.kind == "music") {
            // Four beats of 60 / tempo seconds: tempo 90 gives bars of about 2.67 s, and 8 bars
            // last about 21.3 s. For music this replaces len, which is then ignored.
            barLength = 240.0 / recipe.get("tempo", 90);
            bars = static_cast<int>(recipe.get("bars", 8));
            length = barLength * bars;
        }
        Track left(length, loop);
        Track right(length, loop);
        if (recipe.kind == "music") {
            music(recipe, random, left, right, barLength, bars, loop);
        } else {
            atmosphere(recipe, random, left, right, length);
        }
        // The shorter side is padded with silence, so the interleaving loop can index both tracks
        // up to the same frame.
        const size_t frames = std::max(left.data().size(), right.data().size());
        left.data().resize(frames, 0.0f);
        right.data().resize(frames, 0.0f);
        out->channels = 2;
        out->interleaved.resize(frames * 2);
        for (size_t i = 0; i < frames; ++i) {
            out->interleaved[2 * i] = left.data()[i];
            out->interleaved[2 * i + 1] = right.data()[i];
        }
        // Both channels go through one call on the joined buffer rather than being levelled apart.
        normalise(out->interleaved, 0.6f);
        return true;
    }
    auto found = monoRecipes().find(recipe.kind);
    if (found == monoRecipes().end()) {
        return false;
    }
    // Mono sounds do not loop unless the recipe asks for it, while the stereo kinds above loop by
    // default.
    Track track(recipe.get("len", 0.5), recipe.get("loop", 0) > 0);
    found->second(recipe, random, track);
    out->channels = 1;
    out->interleaved = track.data();
    normalise(out->interleaved, static_cast<float>(recipe.get("peak", 0.7)));
    return true;
}

} // namespace soundgen
