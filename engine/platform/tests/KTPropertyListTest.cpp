/*
 * Check the property list value type on its own, without the engine's object classes: parsing XML
 * text into a typed tree, reading and changing that tree, and writing it out again. Unlike the
 * object tree, it keeps integers, reals, booleans, dates and binary data apart. Parsing reports
 * failure through its return value and a printed line, so each test checks the result before
 * looking into the tree.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/KTPropertyList.h"
#include "engine/platform/tests/TemporaryFolders.h"

using kite::KTPropertyList;
using Type = kite::KTPropertyList::Type;

namespace {

bool parseText(const std::string& text, KTPropertyList& value)
{
    return KTPropertyList::parse(text.data(), text.size(), value);
}

// Keys come back in document order, so index 0 is the first and index 13 the last of the 14. Dates
// and binary data are kept as the text found in the file, so blob is still in its encoded form. An
// absent key yields a null pointer, which callers must check before using it.
TEST(KTPropertyListTest, ReadsEveryValueTypeOfTheNestedFixture)
{
    const std::string text = kitetest::readFile(ASHVALE_TEST_DATA_DIR "/nested.plist");
    KTPropertyList root;
    ASSERT_TRUE(parseText(text, root));
    ASSERT_EQ(root.getType(), Type::kDictionary);
    ASSERT_EQ(root.getKeys().size(), 14u);
    EXPECT_EQ(root.getKeys()[0], "name");
    EXPECT_EQ(root.getKeys()[13], "metadata");

    EXPECT_EQ(root.objectForKey("name")->getText(), "Ashvale & \"friends\" <3");
    EXPECT_EQ(root.objectForKey("negative")->getType(), Type::kInteger);
    EXPECT_EQ(root.objectForKey("negative")->getInteger(), -12);
    EXPECT_EQ(root.objectForKey("ratio")->getType(), Type::kReal);
    EXPECT_DOUBLE_EQ(root.objectForKey("ratio")->getReal(), 0.5);
    EXPECT_EQ(root.objectForKey("enabled")->getType(), Type::kBoolean);
    EXPECT_TRUE(root.objectForKey("enabled")->getBoolean());
    EXPECT_FALSE(root.objectForKey("disabled")->getBoolean());
    EXPECT_EQ(root.objectForKey("created")->getType(), Type::kDate);
    EXPECT_EQ(root.objectForKey("created")->getText(), "2020-01-02T03:04:05Z");
    EXPECT_EQ(root.objectForKey("blob")->getType(), Type::kData);
    EXPECT_EQ(root.objectForKey("blob")->getText(), "AAECAw==");
    EXPECT_EQ(root.objectForKey("spaces")->getText(), "  padded  ");
    EXPECT_EQ(root.objectForKey("missing"), nullptr);

    const KTPropertyList* frames = root.objectForKey("frames");
    ASSERT_EQ(frames->getType(), Type::kArray);
    ASSERT_EQ(frames->getItems().size(), 3u);
    EXPECT_EQ(frames->getItems()[0].objectForKey("frame")->getText(), "{{0,0},{32,32}}");
    EXPECT_EQ(frames->getItems()[2].getItems().size(), 3u);
}

TEST(KTPropertyListTest, WritesAndReadsBackTheSameTree)
{
    const std::string text = kitetest::readFile(ASHVALE_TEST_DATA_DIR "/nested.plist");
    KTPropertyList root;
    ASSERT_TRUE(parseText(text, root));
    // These additions are the ones most easily lost in XML: a value and a key made of blanks
    // alone, which a reader may drop as layout, and text holding markup characters that have to be
    // escaped.
    root.setObject("blank", KTPropertyList::makeString(" \t "));
    root.setObject("   ", KTPropertyList::makeString("blank key"));
    root.setObject("markup", KTPropertyList::makeString("a]]>b<c>&d"));

    const std::string written = root.serialize();
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(written.find("<!DOCTYPE plist PUBLIC"), std::string::npos);
    KTPropertyList reread;
    ASSERT_TRUE(parseText(written, reread));
    // Comparing the two serialized texts compares the whole trees, including key order, without
    // walking them.
    EXPECT_EQ(reread.serialize(), written);
    EXPECT_EQ(reread.objectForKey("blank")->getText(), " \t ");
    EXPECT_EQ(reread.objectForKey("   ")->getText(), "blank key");
    EXPECT_EQ(reread.objectForKey("markup")->getText(), "a]]>b<c>&d");
    EXPECT_EQ(reread.objectForKey("created")->getText(), "2020-01-02T03:04:05Z");
    // The real 3 is described as plain 3, yet it comes back as a real, so the type must travel in
    // the element and not in the digits.
    EXPECT_EQ(reread.objectForKey("whole")->getType(), Type::kReal);
}

// Integers may exceed 32 bits, as -9000000000 does. Reals use the fewest digits that read back as
// the same double: 3.0 becomes 3 and 0.1 stays 0.1, while 0.1f, widened from float, needs
// 0.10000000149011612.
TEST(KTPropertyListTest, DescribesScalarsAsNumberTexts)
{
    const struct {
        KTPropertyList value;
        const char* text;
    } cases[] = {
        {KTPropertyList::makeInteger(7), "7"},
        {KTPropertyList::makeInteger(-9000000000LL), "-9000000000"},
        {KTPropertyList::makeReal(0.5), "0.5"},
        {KTPropertyList::makeReal(3.0), "3"},
        {KTPropertyList::makeReal(0.1), "0.1"},
        {KTPropertyList::makeReal(1.0 / 3.0), "0.3333333333333333"},
        {KTPropertyList::makeReal(0.1f), "0.10000000149011612"},
        {KTPropertyList::makeBoolean(true), "1"},
        {KTPropertyList::makeBoolean(false), "0"},
        {KTPropertyList::makeString("text"), "text"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.describe(), c.text);
    }
}

TEST(KTPropertyListTest, DictionaryKeepsKeyOrderWhenReplacing)
{
    KTPropertyList dictionary;
    dictionary.setObject("a", KTPropertyList::makeInteger(1));
    dictionary.setObject("b", KTPropertyList::makeInteger(2));
    // Replacing keeps the key in its first position: a changes from 1 to 3 and still comes before
    // b.
    dictionary.setObject("a", KTPropertyList::makeInteger(3));
    EXPECT_EQ(dictionary.getKeys(), std::vector<std::string>({"a", "b"}));
    EXPECT_EQ(dictionary.objectForKey("a")->getInteger(), 3);
    dictionary.removeObjectForKey("a");
    // Removing a key that is not there changes nothing.
    dictionary.removeObjectForKey("absent");
    EXPECT_EQ(dictionary.getKeys(), std::vector<std::string>({"b"}));
    EXPECT_EQ(dictionary.getValues().size(), 1u);
}

TEST(KTPropertyListTest, AcceptsABareRootValue)
{
    KTPropertyList value;
    // The plist element around the root is optional. Blanks around the integer are ignored, and
    // reals may carry an exponent: -1.5e3 is -1500.
    ASSERT_TRUE(parseText("<array><integer> 42 </integer><real>-1.5e3</real></array>", value));
    EXPECT_EQ(value.getItems()[0].getInteger(), 42);
    EXPECT_DOUBLE_EQ(value.getItems()[1].getReal(), -1500.0);
}

TEST(KTPropertyListTest, RejectsMalformedDocuments)
{
    // Besides broken XML, these cover an empty plist, a key without a value, a value where a key
    // belongs, numbers with stray or missing digits, and an unknown element. The 20-digit integer
    // exceeds the signed 64-bit maximum of 9223372036854775807 and is rejected rather than
    // clamped. One bad value fails the whole document.
    const char* documents[] = {
        "",
        "not xml at all",
        "<plist version=\"1.0\"><dict><key>a</key><string>b</string>",
        "<plist version=\"1.0\"></plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>a</string><string>b</string></dict></plist>",
        "<plist><dict><key>a</key><integer>12x</integer></dict></plist>",
        "<plist><dict><key>a</key><integer></integer></dict></plist>",
        "<plist><dict><key>a</key><integer>99999999999999999999</integer></dict></plist>",
        "<plist><dict><key>a</key><real>half</real></dict></plist>",
        "<plist><array><string>a</string><widget/></array></plist>",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        KTPropertyList value;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(parseText(document, value));
        // A position of zero means the output starts with this prefix.
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Kite: Error: property list: ", 0), 0u);
    }
    KTPropertyList value;
    testing::internal::CaptureStdout();
    // A null pointer with length zero is an ordinary parse failure, not a crash.
    EXPECT_FALSE(KTPropertyList::parse(nullptr, 0, value));
    testing::internal::GetCapturedStdout();
}

} // namespace
