/*
 * Advances a 32-bit state by multiplying and adding 1, and assembles draws from the top two bits
 * of each step. The number and distribution functions build on those draws, so changing how many
 * steps one of them takes shifts everything drawn afterwards.
 */
#include "framework/core/Rand.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace qvutil {

namespace {

const uint32_t kMultiplier = 0xB5262C85u;
const double kMaxDraw = 4294967295.0;

} // namespace

Rand Rand::instance;

Rand::Rand()
    : state(static_cast<uint64_t>(std::time(nullptr)))
{
}

Rand::Rand(unsigned long seed)
    : state(seed)
{
}

void Rand::seed(unsigned long value)
{
    // Steps use only the low 32 bits; getCurrentSeed returns the full value until the first draw
    // replaces it.
    state = value;
}

unsigned long Rand::getCurrentSeed() const
{
    return state;
}

uint32_t Rand::step(uint32_t s)
{
    return s * kMultiplier + 1u;
}

uint32_t Rand::collect(int steps)
{
    uint32_t s = static_cast<uint32_t>(state);
    uint32_t r = 0;
    for (int i = 0; i < steps; ++i) {
        s = step(s);
        // Earlier steps end up in higher bits. Sixteen steps fill 32 bits, eight give 0 to 65535,
        // four give 0 to 255.
        r = (r << 2) | (s >> 30);
    }
    state = s;
    return r;
}

unsigned long Rand::nextNumber()
{
    return collect(16);
}

int Rand::nextInt()
{
    return static_cast<int>(collect(8));
}

unsigned char Rand::nextChar()
{
    return static_cast<unsigned char>(collect(4));
}

int Rand::nextBit()
{
    uint32_t s = step(static_cast<uint32_t>(state));
    state = s;
    return static_cast<int>(s & 1u);
}

double Rand::nextDouble()
{
    return static_cast<double>(nextNumber()) / kMaxDraw;
}

float Rand::nextFloat()
{
    // Rounding the draw to single precision first makes the top 128 draws land on 1.0 exactly.
    const float draw = static_cast<float>(static_cast<uint32_t>(nextNumber()));
    return draw * 2.3283064365386963e-10f;
}

float Rand::nextGauss()
{
    double u;
    double s;
    do {
        u = 2.0 * (static_cast<double>(nextNumber()) / kMaxDraw) - 1.0;
        const double v = 2.0 * (static_cast<double>(nextNumber()) / kMaxDraw) - 1.0;
        // The fused form rounds once; a plain sum could differ in the last bit and change the
        // result.
        s = std::fma(u, u, v * v);
    } while (s >= 1.0 || s == 0.0);
    const float f = static_cast<float>(std::sqrt(-2.0 * std::log(s) / s));
    return static_cast<float>(u * static_cast<double>(f));
}

int Rand::random(int n)
{
    return static_cast<int>(nextDouble() * static_cast<double>(n));
}

int Rand::inRange(int a, int b)
{
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    // 64-bit width so the full int range cannot wrap; equal to the 32-bit width everywhere else.
    const int64_t width = static_cast<int64_t>(hi) - lo + 1;
    const int64_t value = lo + static_cast<int64_t>(nextDouble() * static_cast<double>(width));
    // The highest draw makes nextDouble exactly 1.0: for 1 to 6 the width is 6 and the value 7,
    // which is cut back to 6.
    return static_cast<int>(std::min<int64_t>(value, hi));
}

} // namespace qvutil
