/*
 * Runs the string helpers over tables of inputs and expected results, with most rows chosen for an
 * edge: empty text, empty delimiter, overlapping matches or bytes outside ASCII. Trimming, case
 * changes and repeat return new strings, split appends to the caller's vector and returns a count,
 * and replace edits its argument in place.
 */
#include "framework/core/StrUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvutil::StrUtil;

TEST(StrUtil, Trim)
{
    struct Case {
        std::string text, left, right, both;
    };
    // Whitespace here is the six ASCII characters, vertical tab and form feed included. The byte
    // 0xA0 is not trimmed, as it may be part of a longer UTF-8 character.
    const std::vector<Case> cases = {
        {"  x y \n", "x y \n", "  x y", "x y"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"\t\v\f\rab\r\n", "ab\r\n", "\t\v\f\rab", "ab"},
        {"a", "a", "a", "a"},
        {"\xa0z\xa0", "\xa0z\xa0", "\xa0z\xa0", "\xa0z\xa0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrUtil::trimLeft(c.text), c.left) << c.text;
        EXPECT_EQ(StrUtil::trimRight(c.text), c.right) << c.text;
        EXPECT_EQ(StrUtil::trim(c.text), c.both) << c.text;
    }
}

TEST(StrUtil, CaseRepeatAndAffixes)
{
    // '@' and '[' sit just outside A to Z, as '`' and '{' do around a to z in the next check, so
    // an off-by-one range would show. The UTF-8 bytes at the end must pass through unchanged.
    EXPECT_EQ(StrUtil::toLower("AbZ@[9\xC3\x89"), "abz@[9\xC3\x89");
    EXPECT_EQ(StrUtil::toUpper("aBz`{9\xC3\xA9"), "ABZ`{9\xC3\xA9");
    EXPECT_EQ(StrUtil::repeat("ab", 3), "ababab");
    EXPECT_EQ(StrUtil::repeat("ab", 0), "");
    // A negative count acts like zero.
    EXPECT_EQ(StrUtil::repeat("ab", -2), "");

    EXPECT_TRUE(StrUtil::startsWith("anything", ""));
    EXPECT_TRUE(StrUtil::startsWith("", ""));
    EXPECT_TRUE(StrUtil::startsWith("prefix", "pre"));
    EXPECT_FALSE(StrUtil::startsWith("xprefix", "pre"));
    EXPECT_FALSE(StrUtil::startsWith("pr", "pre"));
    EXPECT_TRUE(StrUtil::endsWith("anything", ""));
    EXPECT_FALSE(StrUtil::endsWith("", "x"));
    EXPECT_TRUE(StrUtil::endsWith("file.xml", ".xml"));
    EXPECT_FALSE(StrUtil::endsWith("file.xmlx", ".xml"));
    EXPECT_FALSE(StrUtil::endsWith("ml", ".xml"));
}

TEST(StrUtil, Split)
{
    struct Case {
        std::string text, delimiter;
        bool keepEmpty;
        std::vector<std::string> pieces;
    };
    // Text without the delimiter yields no pieces at all, not one piece holding the whole text:
    // "42" gives an empty list. Matching runs left to right, so "a:::b" splits at the first two
    // colons into "a" and ":b". With keepEmpty, a lone delimiter gives two empty pieces.
    const std::vector<Case> cases = {
        {"1 2 3", " ", false, {"1", "2", "3"}},
        {"42", " ", false, {}},
        {"42", " ", true, {}},
        {"1  2", " ", false, {"1", "2"}},
        {"1  2", " ", true, {"1", "", "2"}},
        {" 1", " ", false, {"1"}},
        {" 1", " ", true, {"", "1"}},
        {"a::b::", "::", false, {"a", "b"}},
        {"a::b::", "::", true, {"a", "b", ""}},
        {"a:::b", "::", true, {"a", ":b"}},
        {"", " ", true, {}},
        {"a b", "", true, {}},
        {" ", " ", true, {"", ""}},
        {" ", " ", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out;
        const int n = StrUtil::split(c.text, c.delimiter, out, c.keepEmpty);
        EXPECT_EQ(out, c.pieces) << "'" << c.text << "' at '" << c.delimiter << "'";
        EXPECT_EQ(n, static_cast<int>(c.pieces.size())) << c.text;
    }
}

TEST(StrUtil, SplitAppendsAndCountsOnlyItsOwnPieces)
{
    std::vector<std::string> out = {"kept"};
    // The count is 2 although the vector ends with 3 entries, so it cannot be used as the vector's
    // size.
    EXPECT_EQ(StrUtil::split("x,y", ",", out, false), 2);
    EXPECT_EQ(out, (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(StrUtil, Replace)
{
    struct Case {
        std::string text, from, to, result;
    };
    // The search goes on after the inserted text: "aaa" with a to aa ends at six letters instead
    // of growing forever, and "aaaa" with aa to a gives "aa", not "a". An empty search text
    // changes nothing.
    const std::vector<Case> cases = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"hello world", "o", "0", "hell0 w0rld"},
        {"abcabc", "abc", "", ""},
        {"abc", "", "x", "abc"},
        {"{GOLD} gold", "{GOLD}", "120", "120 gold"},
        {"xyz", "q", "r", "xyz"},
        {"aaaa", "aa", "a", "aa"},
    };
    for (const Case& c : cases) {
        // Works on a copy because replace modifies its argument and the table is const.
        std::string text = c.text;
        StrUtil::replace(text, c.from, c.to);
        EXPECT_EQ(text, c.result) << c.text;
    }
}
