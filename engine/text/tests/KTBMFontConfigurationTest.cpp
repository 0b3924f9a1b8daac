/*
 * Checks the reader of text-form bitmap font files and the cache in front of it. Each test writes
 * a font file, or names one that does not exist, loads it and inspects the configuration or the
 * captured error output. The fixture empties the cache and the autorelease pool after each test,
 * because configurations are kept by file name and the same path is written again for the next
 * one.
 */
#include "engine/text/KTBMFontConfiguration.h"

#include "engine/base/KTAutoreleasePool.h"
#include "engine/text/tests/TextTestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace kite {
namespace {

// Holds several irregular cases on purpose: lines ending in CR LF except the last, an id 66
// without most of its keys, two lines for id 86, and a declared count of 3 that differs from the
// number of char lines. The padding has four different values, so a mix-up of sides would show.
const char* const kFont =
    "info face=\"Test\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
    "padding=1,2,3,4 spacing=1,1\r\n"
    "common lineHeight=38 base=30 scaleW=256 scaleH=256 pages=1 packed=0\r\n"
    "page id=0 file=\"test.png\"\r\n"
    "chars count=3\r\n"
    "char id=65   x=2     y=4     width=20    height=24    xoffset=1     yoffset=6     xadvance=22    page=0  "
    "chnl=0\r\n"
    "char id=86   x=30    y=4     width=18    height=24    xoffset=-1    yoffset=6     xadvance=17    page=0\r\n"
    "char id=32   x=0     y=0     width=0     height=0     xoffset=0     yoffset=0     xadvance=8     page=0\r\n"
    "char id=66   x=60    y=4\r\n"
    "char id=86   x=50    y=40    width=19    height=25    xoffset=0     yoffset=5     xadvance=18    page=0\r\n"
    "kernings count=2\r\n"
    "kerning first=65  second=86  amount=-3\r\n"
    "kerning first=86  second=65  amount=-2\n";

class BMFontConfiguration : public ::testing::Test {
protected:
    // Written anew for each test; the returned path is what the loader gets.
    void SetUp() override { fntPath = kitetest::writeTextFile("fonts/test.fnt", kFont); }
    void TearDown() override
    {
        FNTConfigRemoveCache();
        KTPoolManager::sharedPoolManager()->getCurReleasePool()->clear();
    }
    std::string fntPath;
};

TEST_F(BMFontConfiguration, ReadsGlyphsKerningPaddingAndImage)
{
    KTBMFontConfiguration* config = FNTConfigLoadFile(fntPath.c_str());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->commonHeight, 38);
    EXPECT_EQ(config->padding.top, 1);
    EXPECT_EQ(config->padding.right, 2);
    EXPECT_EQ(config->padding.bottom, 3);
    EXPECT_EQ(config->padding.left, 4);
    // The page entry gives just "test.png"; the expected path shows that it is resolved against
    // the folder of the font file.
    EXPECT_EQ(config->atlasName, (kitetest::TextTestFolder::path() / "fonts/test.png").string());

    // "chars count" is skipped; "char id=66" lacks keys and is skipped too.
    EXPECT_EQ(*config->getCharacterSet(), (std::set<unsigned int>{32, 65, 86}));
    const _BMFontDef* a = config->fontDefinition(65);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->rect.origin.x, 2);
    EXPECT_EQ(a->rect.origin.y, 4);
    EXPECT_EQ(a->rect.size.width, 20);
    EXPECT_EQ(a->rect.size.height, 24);
    EXPECT_EQ(a->xOffset, 1);
    EXPECT_EQ(a->yOffset, 6);
    EXPECT_EQ(a->xAdvance, 22);
    // A second line with the same id wins.
    ASSERT_NE(config->fontDefinition(86), nullptr);
    EXPECT_EQ(config->fontDefinition(86)->xAdvance, 18);
    EXPECT_EQ(config->fontDefinition(66), nullptr);

    EXPECT_EQ(config->kerningAmount(65, 86), -3);
    EXPECT_EQ(config->kerningAmount(86, 65), -2);
    // A pair without an entry gives 0, so callers can add the amount without checking.
    EXPECT_EQ(config->kerningAmount(65, 65), 0);
    tKerningHashElement* entry = nullptr;
    // The first character sits in the upper 16 bits and the second in the lower: 65 is 0x41 and 86
    // is 0x56. The order therefore matters, and the two pairs above keep separate amounts.
    int key = 0x00410056;
    HASH_FIND_INT(config->kerningDictionary, &key, entry);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->amount, -3);

    // Four glyphs against three ids in the character set: both lines for 86 enter this count, and
    // the incomplete 66 does not.
    EXPECT_NE(config->description().find("Glphys:4 Kernings:2 | Image = "), std::string::npos);
}

TEST_F(BMFontConfiguration, CacheKeepsOneConfigurationPerName)
{
    KTBMFontConfiguration* first = FNTConfigLoadFile(fntPath.c_str());
    ASSERT_NE(first, nullptr);
    // Keeps the first configuration alive after the cache lets go of it. Otherwise its memory
    // could be reused for the second one, and the comparison of addresses would mean nothing.
    first->retain();
    EXPECT_EQ(FNTConfigLoadFile(fntPath.c_str()), first);
    FNTConfigRemoveCache();
    KTBMFontConfiguration* second = FNTConfigLoadFile(fntPath.c_str());
    EXPECT_NE(second, first);
    // Shows that the second load really read the file again and did not return an empty object.
    EXPECT_EQ(second->commonHeight, 38);
    first->release();
}

TEST_F(BMFontConfiguration, UnreadableFileGivesNullAndOneError)
{
    testing::internal::CaptureStdout();
    KTBMFontConfiguration* config = FNTConfigLoadFile("no/such/font.fnt");
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(config, nullptr);
    EXPECT_NE(output.find("Error: kite: Error parsing FNTfile no/such/font.fnt"), std::string::npos);
    size_t errors = 0;
    // Counts reports by "Error:" with its colon. The message also contains "Error parsing", which
    // lacks the colon and so is not counted twice.
    for (size_t at = output.find("Error:"); at != std::string::npos; at = output.find("Error:", at + 1)) {
        ++errors;
    }
    EXPECT_EQ(errors, 1u);
}

// Forms and features of the font tools that this reader does not read are refused, naming the
// file and what it uses, instead of giving a font without glyphs.
TEST_F(BMFontConfiguration, RefusesOtherFormsAndSeveralPages)
{
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"XML", "<?xml version=\"1.0\"?>\n<font><info face=\"x\"/></font>\n", "the XML form is not supported"},
        {"binary", std::string("BMF\x03\x01\x10\x00\x00", 8), "the binary form is not supported"},
        {"JSON", "  {\"pages\": [\"a.png\"], \"chars\": []}", "the JSON form is not supported"},
        {"two pages declared", "common lineHeight=20 base=16 scaleW=40 scaleH=16 pages=2\npage id=0 file=\"a.png\"\n",
         "fonts with several pages are not supported"},
        {"a second page", "common lineHeight=20 base=16 pages=1\npage id=0 file=\"a.png\"\npage id=1 file=\"b.png\"\n",
         "fonts with several pages are not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same file and calls create directly, not FNTConfigLoadFile,
        // which keeps configurations by name.
        std::string path = kitetest::writeTextFile("fonts/other.fnt", c.text);
        testing::internal::CaptureStdout();
        KTBMFontConfiguration* config = KTBMFontConfiguration::create(path.c_str());
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(config, nullptr);
        EXPECT_NE(output.find("Error: kite: KTBMFontConfiguration: " + path + ": " + c.message), std::string::npos)
            << output;
    }
}

} // namespace
} // namespace kite
