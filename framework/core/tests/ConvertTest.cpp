/*
 * Pins down how text turns into numbers, flags and strings and back, and how configuration values
 * are looked up. Two rules run through the conversion tests: the text must be consumed to its end,
 * and a failed conversion still overwrites the target with zero, false or an empty string.
 * getProperty() is looser with numbers, taking a leading number and otherwise falling back on the
 * caller's default.
 */
#include "framework/core/Convert.h"
#include "framework/core/Utility.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

using qvutil::convert;
using qvutil::toString;

TEST(Convert, TextToIntIsStrict)
{
    struct Case {
        std::string text;
        bool ok;
        int value;
    };
    // A leading blank passes but a trailing one fails, and 2147483648, one above INT_MAX, fails
    // with 0 rather than being clamped.
    const std::vector<Case> cases = {
        {"42", true, 42},        {" 42", true, 42},     {"42 ", false, 0}, {"4a", false, 0},
        {"12abc", false, 0},     {"", false, 0},        {"-17", true, -17}, {"+5", true, 5},
        {"2147483647", true, INT_MAX}, {"2147483648", false, 0}, {"abc", false, 0}, {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        // 99 is no expected value, so a target left untouched by a failed conversion shows up as a
        // mismatch.
        int value = 99;
        EXPECT_EQ(convert(c.text, value), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(value, c.value) << "'" << c.text << "'";
    }
}

TEST(Convert, TextToOtherTargets)
{
    long long ll = 1;
    EXPECT_TRUE(convert(std::string("-9000000000"), ll));
    EXPECT_EQ(ll, -9000000000LL);
    unsigned long long ull = 1;
    EXPECT_TRUE(convert(std::string("18446744073709551615"), ull));
    EXPECT_EQ(ull, 18446744073709551615ULL);
    EXPECT_FALSE(convert(std::string("7 "), ull));
    EXPECT_EQ(ull, 0u);

    bool flag = false;
    EXPECT_TRUE(convert(std::string("1"), flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(convert(std::string("0"), flag));
    EXPECT_FALSE(flag);
    // Set to true first, so that the false seen after the failure proves the target was reset.
    flag = true;
    EXPECT_FALSE(convert(std::string("true"), flag));
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_FALSE(convert(std::string("2"), flag));
    EXPECT_FALSE(flag);
}

TEST(Convert, ValuesToText)
{
    enum ImageKind { PLAYER = 0, OTHER = 3 };
    EXPECT_EQ(toString(0.5f), "0.5");
    // Six significant digits, the default precision of a stream, so a float may lose accuracy as
    // text.
    EXPECT_EQ(toString(1.0f / 3.0f), "0.333333");
    EXPECT_EQ(toString(-12), "-12");
    EXPECT_EQ(toString(123456789012LL), "123456789012");
    EXPECT_EQ(toString(4000000000UL), "4000000000");
    EXPECT_EQ(toString(18446744073709551615ULL), "18446744073709551615");
    EXPECT_EQ(toString(true), "1");
    EXPECT_EQ(toString(false), "0");
    EXPECT_EQ(toString("width"), "width");
    EXPECT_EQ(toString("height"), "height");
    EXPECT_EQ(toString(static_cast<const char*>("key")), "key");
    EXPECT_EQ(toString(OTHER), "3");

    // Reading a string stops at white space, so such values fail as a whole.
    EXPECT_EQ(toString("two words"), "");
    EXPECT_EQ(toString(""), "");
    std::string out = "stale";
    EXPECT_FALSE(convert("a b", out));
    EXPECT_EQ(out, "");
}

TEST(Utility, GetProperty)
{
    const std::map<std::string, std::string> data = {
        {"name", "value"}, {"empty", ""},  {"yes", "true"},     {"no", "false"},
        {"caps", "TRUE"},  {"n", " 12x"}, {"notNumber", "abc"}, {"neg", "-3"},
    };
    using qvutil::Utility;
    EXPECT_EQ(Utility::getProperty<std::string>("name", data, "d"), "value");
    // A key present with an empty value counts as found, so the default is not used.
    EXPECT_EQ(Utility::getProperty<std::string>("empty", data, "d"), "");
    EXPECT_EQ(Utility::getProperty<std::string>("missing", data, "d"), "d");

    EXPECT_TRUE(Utility::getProperty<bool>("yes", data, false));
    EXPECT_FALSE(Utility::getProperty<bool>("no", data, true));
    // "TRUE" is neither "true" nor "false"; asking with both defaults shows that the default
    // itself comes back.
    EXPECT_TRUE(Utility::getProperty<bool>("caps", data, true));
    EXPECT_FALSE(Utility::getProperty<bool>("caps", data, false));
    EXPECT_TRUE(Utility::getProperty<bool>("empty", data, true));
    EXPECT_FALSE(Utility::getProperty<bool>("missing", data, false));

    // The stream skips the blank in " 12x", reads 12 and stops at the x, a text convert() would
    // reject.
    EXPECT_EQ(Utility::getProperty<int>("n", data, 7), 12);
    EXPECT_EQ(Utility::getProperty<int>("neg", data, 7), -3);
    EXPECT_EQ(Utility::getProperty<int>("notNumber", data, 7), 7);
    EXPECT_EQ(Utility::getProperty<int>("empty", data, 7), 7);
    EXPECT_EQ(Utility::getProperty<int>("missing", data, 7), 7);
}
