/*
 * Checks the font that turns UTF-8 text into sprite frame names, widths and frames. The decoder
 * and naming tests need no sheet: the bytes of a character give a code, and prefix plus code give
 * the name that the frame lookup uses. The sheet test needs the drawing fixture, because its
 * frames are cut from a texture, and it shows that they stay out of the shared frame cache.
 */
#include "game/ui/BitmapFont.h"

#include <string>

#include "engine/render/KTSpriteFrameCache.h"
#include "game/ui/BitmapFontSpriteFrameCache.h"
#include "game/ui/tests/BitmapWidgetTestSupport.h"

namespace ostrevia {
namespace {

TEST(BitmapFontDecoderTest, DecodesOneCharacterAndNeverReadsPastTheEnd)
{
    // Length is the number of bytes used, so a caller can step through a text with it. For
    // "\xC3\xA9" the code is 3 * 64 + 0x29 = 0xE9. "\x80" "A" is split because A is a hex digit
    // and would join the escape.
    const struct {
        const char* text;
        int length;
        wchar_t code;
    } cases[] = {
        {"A", 1, L'A'},
        {"\xC3\xA9x", 2, 0xE9},
        {"\xE2\x88\x9E", 3, 0x221E},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        // A stray continuation byte stands alone as its low six bits.
        {"\x80" "A", 1, 0x00},
        {"\xBF", 1, 0x3F},
        // Cut short by the end of the text: only the bytes that are there.
        {"\xE2\x88", 2, 0xFFFD},
        {"\xF0", 1, 0xFFFD},
        {"\xC3", 1, 0xFFFD},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a decoder that leaves the code unwritten fails.
        wchar_t code = -1;
        EXPECT_EQ(c.length, BitmapFont::parseCharacter(c.text, &code)) << c.text;
        EXPECT_EQ(c.code, code) << c.text;
    }
    wchar_t code = -1;
    EXPECT_EQ(0, BitmapFont::parseCharacter(nullptr, &code));
    EXPECT_EQ(0, code);
}

TEST(BitmapFontFrameNameTest, PrefixMappingAndSingleByteNames)
{
    BitmapFont* font = new BitmapFont();
    const struct {
        const char* prefix;
        wchar_t character;
        std::string name;
    } cases[] = {
        {"font", L'A', "font_A"},
        {"font", L'7', "font_7"},
        {"font", L'.', "font_period"},
        {"font", 0x221E, "font_infinite"},
        {"font", 0xD7, "font_x"},
        {"font", 0xE9, "font_\xE9"},
        {"", L'A', "A"},
        {"", L'%', "percent"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.name, font->makeFrameName(c.prefix, c.character)) << c.prefix << " " << int(c.character);
    }
    // A mapping added later takes over for a character that otherwise stands for itself in the
    // name.
    font->addCharacterMapping(L'A', "alpha");
    EXPECT_EQ("font_alpha", font->makeFrameName("font", L'A'));
    font->release();
}

TEST(BitmapFontMetricsTest, WhitespaceWidthFallsBackToTheDefault)
{
    BitmapFont* font = new BitmapFont();
    EXPECT_FLOAT_EQ(1.0f, font->getWhitespaceSize(L' '));
    font->setWhitespaceSize(L' ', 5.0f);
    // The one-argument form sets the default and leaves the width set for the space at 5.
    font->setWhitespaceSize(3.0f);
    EXPECT_FLOAT_EQ(5.0f, font->getWhitespaceSize(L' '));
    EXPECT_FLOAT_EQ(3.0f, font->getWhitespaceSize(0x3000));
    font->release();
}

class BitmapFontSheetTest : public test::BitmapWidgetTest
{
};

TEST_F(BitmapFontSheetTest, FramesLoadIntoTheFontsOwnCacheOnly)
{
    BitmapFont* font = glyphFont();
    ASSERT_NE(nullptr, font);
    EXPECT_NE(nullptr, font->getTexture());
    EXPECT_NE(static_cast<kite::KTSpriteFrameCache*>(font->getSpriteFrameCache()),
              kite::KTSpriteFrameCache::sharedSpriteFrameCache());
    EXPECT_NE(nullptr, font->findFrameForCharacter("font", L'A'));
    EXPECT_NE(nullptr, font->findFrameForCharacter("font", L'.'));
    EXPECT_EQ(nullptr, font->findFrameForCharacter("font", L'C'));
    EXPECT_NE(nullptr, font->findFrame("font_A"));
    EXPECT_EQ(nullptr, font->findFrame("A"));
    EXPECT_EQ(nullptr, kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("font_A"));

    // Clearing empties the font's own cache, so a name found just before is no longer found.
    font->clear();
    EXPECT_EQ(nullptr, font->findFrame("font_A"));
}

} // namespace
} // namespace ostrevia
