/*
 * Checks UtfUtil's handling of UTF-8 text: its notion of whitespace, the sequence length told by a
 * lead byte, and counting, cutting and walking by character instead of by byte. Most of the text
 * cases use kMixed, whose four characters take 1, 2, 3 and 4 bytes, so a mix-up of bytes and
 * characters shows at once.
 */
#include "game/util/UtfUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ostrevia::UtfUtil;

namespace {

// A, e acute, the euro sign and an emoji: one to four bytes each.
const std::string kMixed = "\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";

} // namespace

TEST(UtfUtil, Whitespace)
{
    for (int code : {0x20, 0xA0, 0x2000, 0x2005, 0x200B, 0x202F, 0x205F, 0x3000, 0xFEFF}) {
        EXPECT_TRUE(UtfUtil::isWhitespace(code)) << std::hex << code;
    }
    // Tabs, line breaks and the line separator 0x2028 do not count as whitespace here, and a
    // negative code is simply refused.
    for (int code : {0x09, 0x0A, 0x0D, 0x1F, 0x21, 0x41, 0x1FFF, 0x200C, 0x2028, 0x3001, -1}) {
        EXPECT_FALSE(UtfUtil::isWhitespace(code)) << std::hex << code;
    }
}

TEST(UtfUtil, SequenceLengthFromLeadByte)
{
    struct Case {
        unsigned char byte;
        int length;
    };
    // The length is the number of leading one bits: 0xE2 is 11100010 and gives 3. Bytes without
    // any give 1, as does 0xFF, so a walk moves forward on every byte listed here.
    const std::vector<Case> cases = {
        {0x00, 1}, {0x41, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC3, 2},
        {0xE2, 3}, {0xF0, 4}, {0xF8, 5}, {0xFC, 6}, {0xFE, 7}, {0xFF, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UtfUtil::getMultibyteCharacterLength(static_cast<char>(c.byte)), c.length)
            << std::hex << static_cast<int>(c.byte);
    }
}

TEST(UtfUtil, LengthAndSubstring)
{
    EXPECT_EQ(UtfUtil::length(kMixed), 4u);
    EXPECT_EQ(UtfUtil::length(""), 0u);
    // Start and count are in characters: skipping A and taking two yields 2 + 3 = 5 bytes.
    EXPECT_EQ(UtfUtil::substr(kMixed, 1, 2), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(UtfUtil::substr(kMixed, 0, 1), "A");
    // A count beyond the end is cut to what is left, and a start at or past the end gives an empty
    // string.
    EXPECT_EQ(UtfUtil::substr(kMixed, 3, 10), "\xF0\x9F\x98\x80");
    EXPECT_EQ(UtfUtil::substr(kMixed, 4, 1), "");
    EXPECT_EQ(UtfUtil::substr(kMixed, 5, 2), "");
    EXPECT_EQ(UtfUtil::substr(kMixed, 1, 0), "");
}

TEST(UtfUtil, WalkStopsAtTheEndOfACutCharacter)
{
    // The euro sign loses its last byte: the walk ends at the text's end and counts it.
    const std::string cut = "A\xE2\x82";
    EXPECT_EQ(UtfUtil::length(cut), 2u);
    EXPECT_EQ(UtfUtil::substr(cut, 1, 1), "\xE2\x82");

    std::vector<std::string> seen;
    const UtfUtil::Iterator after = UtfUtil::iterateCharacters(
        kMixed.begin(), kMixed.end(), 2,
        [&seen](UtfUtil::Iterator first, UtfUtil::Iterator last) { seen.emplace_back(first, last); });
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "\xC3\xA9"}));
    // Two characters take 1 + 2 = 3 bytes, and the walk returns the position just after them.
    EXPECT_EQ(after - kMixed.begin(), 3);
    // With a count of zero or an empty range no character is visited, so a null callback is
    // acceptable.
    EXPECT_EQ(UtfUtil::iterateCharacters(kMixed.begin(), kMixed.end(), 0, nullptr), kMixed.begin());
    EXPECT_EQ(UtfUtil::iterateCharacters(kMixed.end(), kMixed.end(), 3, nullptr), kMixed.end());
}
