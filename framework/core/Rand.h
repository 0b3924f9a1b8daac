#ifndef QVUTIL_RAND_H
#define QVUTIL_RAND_H

#include <cstdint>

namespace qvutil {

// A 32-bit linear congruential generator handing out the two top bits per step. Its exact
// sequence is stored in save games, so every operation must stay bit-for-bit stable.
class Rand
{
public:
    // The framework's generator, seeded from the clock at program start.
    static Rand instance;

    Rand();
    explicit Rand(unsigned long seed);

    void seed(unsigned long value);
    unsigned long getCurrentSeed() const;

    unsigned long nextNumber();
    int nextInt();
    unsigned char nextChar();
    int nextBit();

    double nextDouble();
    float nextFloat();
    float nextGauss();

    int random(int n);
    int inRange(int a, int b);

private:
    static uint32_t step(uint32_t s);
    uint32_t collect(int steps);

    uint64_t state;
};

} // namespace qvutil

#endif
