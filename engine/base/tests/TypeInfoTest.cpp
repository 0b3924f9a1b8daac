/*
 * Pins the hash of type names: zero for null or empty text, and one value for a name however its
 * letters are cased.
 */
#include "engine/base/TypeInfo.h"

#include <gtest/gtest.h>

namespace kite {
namespace test {
namespace {

TEST(TypeInfoTest, HashesTypeNamesWithoutRegardToCase)
{
    // One letter hashes to its own code, so 65 for "a", not 97, shows folding to upper case.
    const struct {
        const char* text;
        uint32_t hash;
    } cases[] = {
        {"", 0u},
        {nullptr, 0u},
        {"a", 65u},
        {"A", 65u},
        // (65 * 16777619) mod 2^32 = 1090545235, XOR 66.
        {"ab", 1090545169u},
        {"abc", 1688251520u},
        {"ABC", 1688251520u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getHashCodeByString(c.text), c.hash) << (c.text ? c.text : "(null)");
    }
    EXPECT_NE(getHashCodeByString("abc"), getHashCodeByString("abd"));
    EXPECT_EQ(getHashCodeByString("KTCallFunc"), getHashCodeByString("ktcallfunc"));
}

} // namespace
} // namespace test
} // namespace kite
