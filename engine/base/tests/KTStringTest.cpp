/*
 * Checks the string class from text to numbers and flags, through formatting and raw bytes, to
 * equality and copying. Strings from the create functions are not released here, while those from
 * copy() are. The limits matter most: where parsing stops, where long output is cut and where byte
 * data ends.
 */
#include "engine/base/KTString.h"

#include <gtest/gtest.h>

#include "engine/base/KTInteger.h"
#include "engine/base/tests/RecordingObject.h"

namespace kite {
namespace test {
namespace {

using StringTest = PoolTest;

TEST_F(StringTest, NumberAndFlagConversions)
{
    struct Case {
        const char* text;
        int intValue;
        unsigned int uintValue;
        double doubleValue;
        bool boolValue;
    };
    // Numbers are read from the leading part, so " 12abc" gives 12, and "1e3" is 1 as an integer
    // but 1000 as a double. For uintValue, -1 wraps to 4294967295. The flag is false just for the
    // empty text, "0" and lower-case "false" here; "00" and "FALSE" count as true.
    const Case cases[] = {
        {"", 0, 0, 0.0, false},
        {" 12abc", 12, 12, 12.0, true},
        {"FALSE", 0, 0, 0.0, true},
        {"false", 0, 0, 0.0, false},
        {"False", 0, 0, 0.0, true},
        {"0", 0, 0, 0.0, false},
        {"00", 0, 0, 0.0, true},
        {"3.75", 3, 3, 3.75, true},
        {"-1", -1, 4294967295u, -1.0, true},
        {"1e3", 1, 1, 1000.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KTString text(c.text);
        EXPECT_EQ(text.intValue(), c.intValue);
        EXPECT_EQ(text.uintValue(), c.uintValue);
        EXPECT_DOUBLE_EQ(text.doubleValue(), c.doubleValue);
        EXPECT_FLOAT_EQ(text.floatValue(), static_cast<float>(c.doubleValue));
        EXPECT_EQ(text.boolValue(), c.boolValue);
    }
}

TEST_F(StringTest, FormattingIsCutTo102399Characters)
{
    const std::string huge(200000, 'x');
    KTString* formatted = KTString::createWithFormat("%s", huge.c_str());
    EXPECT_EQ(formatted->length(), 102399u);
    EXPECT_EQ(formatted->getString(), huge.substr(0, 102399));

    KTString* text = KTString::createWithFormat("%d-%s-%.2f", 42, "ab", 1.5);
    EXPECT_STREQ(text->getCString(), "42-ab-1.50");
    // Formatting into a string that already has text replaces that text.
    EXPECT_TRUE(text->initWithFormat("%05d", 7));
    EXPECT_STREQ(text->getCString(), "00007");
}

TEST_F(StringTest, CreateWithDataEndsAtTheFirstZeroByte)
{
    const unsigned char bytes[] = {'a', 'b', 0, 'c'};
    EXPECT_STREQ(KTString::createWithData(bytes, sizeof(bytes))->getCString(), "ab");
    // With no zero byte in the array, the length passed in has to end the read.
    const unsigned char unterminated[] = {'x', 'y', 'z'};
    EXPECT_EQ(KTString::createWithData(unterminated, sizeof(unterminated))->getString(), "xyz");
    EXPECT_EQ(KTString::createWithData(nullptr, 4), nullptr);
}

TEST_F(StringTest, EqualityCopyAndComparison)
{
    KTString* text = KTString::create("abc");
    KTString same("abc");
    KTString* prefix = KTString::create("ab");
    EXPECT_TRUE(text->isEqual(&same));
    EXPECT_FALSE(text->isEqual(prefix));
    // An object of another class is unequal, not an error, and so is null.
    EXPECT_FALSE(text->isEqual(KTInteger::create(0)));
    EXPECT_FALSE(text->isEqual(nullptr));
    EXPECT_EQ(text->compare("abc"), 0);
    EXPECT_LT(prefix->compare("abc"), 0);

    KTObject* copied = text->copy();
    EXPECT_NE(copied, text);
    EXPECT_EQ(copied->retainCount(), 1u);
    EXPECT_TRUE(copied->isEqual(text));
    copied->release();

    KTString assigned;
    assigned = *prefix;
    EXPECT_STREQ(assigned.getCString(), "ab");
    KTString copyConstructed(*text);
    // A copy is an object of its own: it gets a new id and starts at one reference, whatever the
    // source has.
    EXPECT_NE(copyConstructed.objectId, text->objectId);
    EXPECT_EQ(copyConstructed.retainCount(), 1u);
    // The cast selects the constructor from a C string, which turns null into empty text.
    EXPECT_STREQ(KTString(static_cast<const char*>(nullptr)).getCString(), "");
}

} // namespace
} // namespace test
} // namespace kite
