/*
 * Pins the generator to exact sequences for given seeds, then checks ranges, seed handling and
 * replay. Nearly all expectations depend on how many steps earlier draws on the same Rand
 * consumed, so adding, removing or reordering a draw shifts the values after it. Where two
 * generators are compared, both start from the same seed.
 */
#include "framework/core/Rand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using qvutil::Rand;

// Expected sequences below were computed with a separate Python model of the generator
// (state = state * 0xB5262C85 + 1 mod 2^32, two top bits per step, first bits most significant;
// floats rounded through IEEE single precision, the Gauss sum with an exact fused multiply-add).

namespace {

uint32_t floatBits(float f)
{
    // Comparing bit patterns demands an exact match, which a tolerance-based float comparison
    // would not; memcpy reads the bits without breaking aliasing rules.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

TEST(Rand, SeedZeroStepsAsDocumented)
{
    Rand r(0);
    // Four steps of two bits make a char. The first state is 1 (bits 00), the second 0xB5262C86
    // (bits 10), and the fourth 0x6FB6F39C (bits 01); 00 10 00 01 is 33.
    EXPECT_EQ(r.nextChar(), 33);
    EXPECT_EQ(r.getCurrentSeed(), 0x6FB6F39Cu);
    EXPECT_EQ(r.nextBit(), 1); // 0xF113600D
    EXPECT_EQ(r.getCurrentSeed(), 0xF113600Du);
    EXPECT_EQ(r.nextBit(), 0); // 0x068122C2
    EXPECT_EQ(r.getCurrentSeed(), 0x068122C2u);
}

TEST(Rand, KnownSequencesFromSeed)
{
    Rand numbers(12345);
    const std::vector<unsigned long> expectedNumbers = {0x6E73824F, 0xCFC3BF05, 0xAE73253E, 0x0A2FF292};
    for (unsigned long e : expectedNumbers) {
        EXPECT_EQ(numbers.nextNumber(), e);
    }
    EXPECT_EQ(numbers.getCurrentSeed(), 0xA9FB2EF9u);

    // The same seed cut into smaller pieces: the first number 0x6E73824F returns as the ints
    // 0x6E73 (28275) and 0x824F (33359), and below as the chars 0x6E, 0x73, 0x82 and 0x4F.
    Rand ints(12345);
    for (int e : {28275, 33359, 53187, 48901}) {
        EXPECT_EQ(ints.nextInt(), e);
    }
    Rand chars(12345);
    for (int e : {110, 115, 130, 79}) {
        EXPECT_EQ(chars.nextChar(), e);
    }
    Rand doubles(2024);
    for (double e : {0.2362782587847389, 0.7184681419093321, 0.6160738916639411}) {
        EXPECT_DOUBLE_EQ(doubles.nextDouble(), e);
    }
    // These are the doubles drawn from the same seed above, narrowed to single precision.
    Rand floats(2024);
    for (uint32_t e : {0x3E71F2EEu, 0x3F37ED87u, 0x3F1DB705u}) {
        EXPECT_EQ(floatBits(floats.nextFloat()), e);
    }
    Rand gauss(99);
    for (uint32_t e : {0x3FD1AC83u, 0xBF0DA865u, 0xBD427CF5u, 0x3D01A847u}) {
        EXPECT_EQ(floatBits(gauss.nextGauss()), e);
    }
    EXPECT_EQ(gauss.getCurrentSeed(), 0x621CD363u);
}

TEST(Rand, IntegerRanges)
{
    Rand r(99);
    for (int e : {0, 1, 6, 5, 1, 0}) {
        EXPECT_EQ(r.random(10), e);
    }
    // Carries on from the state the six draws above left. A negative bound mirrors the range, so
    // results are zero or below.
    for (int e : {-4, -6, -8, 0}) {
        EXPECT_EQ(r.random(-10), e);
    }
    Rand a(31337);
    for (int e : {5, 7, 5, 4, 5, 6, 3, 3}) {
        // Both bounds can come up: 3 and 7 are in the list.
        EXPECT_EQ(a.inRange(3, 7), e);
    }
    for (int e : {3, -2, 2, -5, -5}) {
        EXPECT_EQ(a.inRange(-5, 5), e);
    }
}

TEST(Rand, SwappedBoundsAndSingleValueRanges)
{
    Rand forward(31337);
    Rand backward(31337);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(backward.inRange(7, 3), forward.inRange(3, 7));
    }
    Rand single(4242);
    Rand reference(4242);
    EXPECT_EQ(single.inRange(4, 4), 4);
    // A range of one value still uses up a whole number, so the sequence stays in step whatever
    // the bounds are.
    reference.nextNumber();
    EXPECT_EQ(single.getCurrentSeed(), reference.getCurrentSeed());

    // The full int range must not wrap into a single value.
    Rand wide(77);
    int negative = 0;
    int positive = 0;
    for (int i = 0; i < 200; ++i) {
        // This range holds 2^32 values, a count that becomes 0 in 32 bits. About 100 draws of each
        // sign are expected, so 50 is a loose limit.
        const int v = wide.inRange(INT32_MIN, INT32_MAX);
        negative += v < 0;
        positive += v > 0;
    }
    EXPECT_GT(negative, 50);
    EXPECT_GT(positive, 50);
}

TEST(Rand, HighSeedBitsAreDroppedByTheFirstStep)
{
    // The seed is reported back unreduced until a step is taken; modulo 2^32 it equals 5, so both
    // generators then agree. The constant needs an unsigned long wider than 32 bits.
    Rand high(0x100000005ul);
    EXPECT_EQ(high.getCurrentSeed(), 0x100000005ul);
    Rand low(5);
    EXPECT_EQ(high.nextNumber(), 0x935CD1ABu);
    EXPECT_EQ(low.nextNumber(), 0x935CD1ABu);
    EXPECT_EQ(high.nextNumber(), low.nextNumber());
    EXPECT_LE(high.getCurrentSeed(), 0xFFFFFFFFu);
}

TEST(Rand, BitsAlternateAndDrawsStayInRange)
{
    Rand bits(7);
    // The multiplier is odd and 1 is added, so the state switches between even and odd at each
    // step. From 7 the next state is even, then odd, matching 0, 1, 0, 1.
    for (int e : {0, 1, 0, 1, 0, 1}) {
        EXPECT_EQ(bits.nextBit(), e);
    }
    Rand r(1);
    for (int i = 0; i < 2000; ++i) {
        const int v = r.nextInt();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 65535);
        const float f = r.nextFloat();
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
        const double d = r.nextDouble();
        EXPECT_GE(d, 0.0);
        EXPECT_LE(d, 1.0);
    }
}

TEST(Rand, SavedStateReplaysTheSameSequence)
{
    Rand r(555);
    r.nextNumber();
    r.nextGauss();
    // Taken after a Gauss draw, so the replay also shows that nothing but the seed has to be
    // saved.
    const unsigned long saved = r.getCurrentSeed();
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(r.inRange(1, 100));
    }
    // Copied after the 20 draws; r reaches the same state again only once its replay is done, and
    // then both must continue alike.
    Rand copy = r;
    r.seed(saved);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(r.inRange(1, 100), first[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(copy.nextNumber(), r.nextNumber());
}
