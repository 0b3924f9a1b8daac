/*
 * Checks the layout of bitmap font labels with a small font whose numbers make each expected
 * position easy to work out by hand. A glyph is a child sprite whose tag is the index of its
 * character in the laid-out text, line feeds included, and its position is the centre of the
 * glyph. The tests go from a single line through line feeds, missing glyphs, wrapping and
 * alignment to colours, refused fonts and drawn pixels.
 */
#include "engine/text/KTLabelBMFont.h"

#include "engine/base/KTArray.h"
#include "engine/render/KTSprite.h"
#include "engine/text/tests/TextDrawingFixture.h"
#include "engine/text/tests/TextTestFiles.h"

#include <string>
#include <vector>

namespace kite {
namespace {

// Glyphs 'A' and 'B' 10 x 16 pixels advancing 12, a blank advancing 6, 'W' 14 wide advancing 12;
// "AB" kerns by -2. Lines are 20 pixels high.
const char* const kCellsFont = "info face=\"Cells\" size=16 padding=0,0,0,0 spacing=1,1\n"
                          "common lineHeight=20 base=16 scaleW=40 scaleH=16 pages=1\n"
                          "page id=0 file=\"cells.png\"\n"
                          "chars count=4\n"
                          "char id=65 x=0 y=0 width=10 height=16 xoffset=0 yoffset=2 xadvance=12 page=0\n"
                          "char id=66 x=10 y=0 width=10 height=16 xoffset=0 yoffset=2 xadvance=12 page=0\n"
                          "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=6 page=0\n"
                          "char id=87 x=20 y=0 width=14 height=16 xoffset=0 yoffset=2 xadvance=12 page=0\n"
                          "kernings count=1\n"
                          "kerning first=65 second=66 amount=-2\n";

class LabelBMFont : public test::TextDrawingTest {
protected:
    void SetUp() override
    {
        test::TextDrawingTest::SetUp();
        // White up to x 33, the right edge of "W", and transparent beyond. The glyphs are solid
        // blocks, which makes their drawn colour simple to test.
        kitetest::writePng("bm/cells.png", 40, 16, [](int x, int) { return x < 34 ? 0xFFFFFFFFu : 0u; });
        fnt = kitetest::writeTextFile("bm/cells.fnt", kCellsFont);
    }

    KTSprite* glyph(KTLabelBMFont* label, int tag) { return static_cast<KTSprite*>(label->getChildByTag(tag)); }

    void expectAt(KTLabelBMFont* label, int tag, float x, float y)
    {
        KTSprite* sprite = glyph(label, tag);
        // A failed assertion leaves this helper, not the calling test, and keeps the lines below
        // from using a null sprite.
        ASSERT_NE(sprite, nullptr) << tag;
        EXPECT_FLOAT_EQ(sprite->getPositionX(), x) << "tag " << tag;
        EXPECT_FLOAT_EQ(sprite->getPositionY(), y) << "tag " << tag;
    }

    std::string fnt;
};

TEST_F(LabelBMFont, LaysGlyphsOutWithOffsetsAdvancesAndKerning)
{
    KTLabelBMFont* label = KTLabelBMFont::create("AB", fnt.c_str());
    ASSERT_NE(label, nullptr);
    // "A" is 10 wide from 0, so its centre is 5. Its top lies 2 below the line top at 20 and it is
    // 16 high, so the vertical centre is 18 - 8 = 10.
    expectAt(label, 0, 5, 10);
    // The pen stands at 12 after "A", kerning takes it back to 10, and half the width of "B" gives
    // 15. The advance of "B" then ends the line at 22.
    expectAt(label, 1, 15, 10);
    EXPECT_EQ(label->getContentSize().width, 22);
    EXPECT_EQ(label->getContentSize().height, 20);
    EXPECT_EQ(label->getAnchorPoint().x, 0.5f);

    // A last glyph wider than its advance widens the label.
    label->setString("AW");
    // "W" starts at 12 and is 14 wide, so it reaches 26, while its advance would end at 24.
    EXPECT_EQ(label->getContentSize().width, 26);
}

TEST_F(LabelBMFont, LineFeedsStackLinesFromTheTop)
{
    KTLabelBMFont* label = KTLabelBMFont::create("A\n\nA", fnt.c_str());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize().height, 60);
    expectAt(label, 0, 5, 50);
    // The two line feeds use up tags 1 and 2, so the second "A" has tag 3. The empty line in
    // between still takes 20 of the height.
    expectAt(label, 3, 5, 10);
}

TEST_F(LabelBMFont, UndefinedCharactersAreSkippedWithAWarning)
{
    ::testing::internal::CaptureStdout();
    KTLabelBMFont* label = KTLabelBMFont::create("A?B", fnt.c_str());
    std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(label, nullptr);
    EXPECT_NE(output.find("Attempted to use character not defined in this bitmap: 63"), std::string::npos);
    // The missing character leaves a gap in the tags: no sprite has tag 1, and "B" keeps tag 2.
    EXPECT_EQ(glyph(label, 1), nullptr);
    // The same place as in "AB": the skipped character neither moves the pen nor breaks the
    // kerning between its neighbours.
    expectAt(label, 2, 15, 10);
}

TEST_F(LabelBMFont, ShorterTextsHideTheSpareGlyphs)
{
    KTLabelBMFont* label = KTLabelBMFont::create("ABABABABAB", fnt.c_str());
    label->setString("ABABA");
    // Spare sprites are hidden, not removed, so the child count does not tell the length of the
    // text.
    EXPECT_EQ(label->getChildrenCount(), 10u);
    for (int tag = 0; tag < 10; ++tag) {
        EXPECT_EQ(glyph(label, tag)->isVisible(), tag < 5) << tag;
    }
    EXPECT_STREQ(label->getString(), "ABABA");
}

TEST_F(LabelBMFont, WrapsAtBlanksOrInsideWords)
{
    KTLabelBMFont* words = KTLabelBMFont::create("AB AB AB", fnt.c_str(), 30);
    ASSERT_NE(words, nullptr);
    // One "AB" is 22 wide, and two with a blank are 22 + 6 + 22 = 50, over the limit of 30. Each
    // word gets its own line, while getString still returns the text without the added breaks.
    EXPECT_EQ(words->getContentSize().height, 60);
    EXPECT_STREQ(words->getString(), "AB AB AB");

    KTLabelBMFont* longWord = KTLabelBMFont::create("ABABAB", fnt.c_str(), 30);
    // There is no blank to break at, so the word stays on one line although it is wider than 30.
    EXPECT_EQ(longWord->getContentSize().height, 20);
    longWord->setLineBreakWithoutSpace(true);
    EXPECT_EQ(longWord->getContentSize().height, 60);
    expectAt(longWord, 0, 5, 50);
    // A third glyph would reach 32, so a line holds two. The inserted break takes tag 2, and tag 3
    // is the first glyph of the second line.
    expectAt(longWord, 3, 5, 30);
}

TEST_F(LabelBMFont, WrappingSkipsOnlyTheGlyphsTheFontLacks)
{
    struct Glyph {
        int tag;
        float x, y;
    };
    struct Case {
        const char* text;
        float width;
        float height;
        std::vector<Glyph> glyphs;
    };
    const Case cases[] = {
        // Wide enough for one line: laid out as without a width, '?' taking no room.
        {"A?B AB", 100, 20, {{0, 5, 10}, {2, 15, 10}, {4, 33, 10}, {5, 43, 10}}},
        {"??AB", 100, 20, {{2, 5, 10}, {3, 15, 10}}},
        {"AB A?", 100, 20, {{3, 33, 10}}},
        // Wrapped into "A?B\nAB\nAB": the glyphs after the missing one keep their places.
        {"A?B AB AB", 30, 60, {{0, 5, 50}, {2, 15, 50}, {4, 5, 30}, {5, 15, 30}, {7, 5, 10}, {8, 15, 10}}},
        {"AB\n?A AB", 30, 60, {{0, 5, 50}, {4, 5, 30}, {6, 5, 10}, {7, 15, 10}}},
    };
    ::testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KTLabelBMFont* label = KTLabelBMFont::create(c.text, fnt.c_str(), c.width);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize().height, c.height);
        for (const Glyph& g : c.glyphs) {
            expectAt(label, g.tag, g.x, g.y);
            EXPECT_TRUE(glyph(label, g.tag)->isVisible()) << g.tag;
        }
    }
    ::testing::internal::GetCapturedStdout();
}

TEST_F(LabelBMFont, AlignsLinesWithinTheLabel)
{
    KTLabelBMFont* centred = KTLabelBMFont::create("AB\nA", fnt.c_str(), kKTLabelAutomaticWidth,
                                                   kKTTextAlignmentCenter);
    ASSERT_NE(centred, nullptr);
    // A line is measured to the right edge of its last glyph: 20 for "AB" in a label 22 wide. Half
    // of the 2 left over moves it by 1, from 5 to 6.
    expectAt(centred, 0, 6, 30);
    expectAt(centred, 1, 16, 30);
    // "A" alone is 10 wide, so (22 - 10) / 2 = 6 is added to 5. Aligned right it moves by the full
    // 12, to 17.
    expectAt(centred, 3, 11, 10);
    centred->setAlignment(kKTTextAlignmentRight);
    expectAt(centred, 0, 7, 30);
    expectAt(centred, 3, 17, 10);
    centred->setAlignment(kKTTextAlignmentLeft);
    expectAt(centred, 3, 5, 10);
}

TEST_F(LabelBMFont, ColourCascadesWhileTheFlagReadsFalse)
{
    KTLabelBMFont* label = KTLabelBMFont::create("AB", fnt.c_str());
    label->setCascadeColorEnabled(true);
    // The getter does not tell whether colours reach the glyphs; the displayed colour and opacity
    // of the children do.
    EXPECT_FALSE(label->isCascadeColorEnabled());
    label->setColor({200, 100, 50});
    EXPECT_EQ(glyph(label, 1)->getDisplayedColor().g, 100);
    label->setOpacity(128);
    EXPECT_EQ(glyph(label, 0)->getDisplayedOpacity(), 128);
}

TEST_F(LabelBMFont, BadInputFailsSafely)
{
    // A lone FF byte is not valid UTF-8. The label is still made and keeps the bytes as its
    // string, but it lays out nothing.
    KTLabelBMFont* invalid = KTLabelBMFont::create("\xFF", fnt.c_str());
    ASSERT_NE(invalid, nullptr);
    EXPECT_STREQ(invalid->getString(), "\xFF");
    EXPECT_EQ(invalid->getContentSize().width, 0);

    ::testing::internal::CaptureStdout();
    KTLabelBMFont* missing = KTLabelBMFont::create("A", "no/such.fnt");
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(output.find("Impossible to create font. Please check file: 'no/such.fnt'"), std::string::npos);
}

// A font whose page image cannot be loaded cannot draw: the label is not made, and a label that
// switches to such a font keeps its own.
TEST_F(LabelBMFont, FontWithoutItsPageImageIsRefused)
{
    std::string text = kCellsFont;
    // 9 is the length of "cells.png"; the rest of the font stays valid, so the missing image is
    // the one cause of the refusal.
    text.replace(text.find("cells.png"), 9, "absent.png");
    std::string broken = kitetest::writeTextFile("bm/broken.fnt", text);

    ::testing::internal::CaptureStdout();
    KTLabelBMFont* label = KTLabelBMFont::create("AB", broken.c_str());
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(label, nullptr);
    EXPECT_NE(output.find("KTLabelBMFont: " + broken + ": page image"), std::string::npos) << output;

    KTLabelBMFont* working = KTLabelBMFont::create("AB", fnt.c_str());
    ASSERT_NE(working, nullptr);
    // Remembered so that the failed switch can be compared: file name, texture and glyph positions
    // must be as before.
    KTTexture2D* texture = working->getTexture();
    ::testing::internal::CaptureStdout();
    working->setFntFile(broken.c_str());
    output = ::testing::internal::GetCapturedStdout();
    EXPECT_STREQ(working->getFntFile(), fnt.c_str());
    EXPECT_EQ(working->getTexture(), texture);
    EXPECT_NE(output.find("page image"), std::string::npos) << output;
    expectAt(working, 1, 15, 10);
}

TEST_F(LabelBMFont, DrawsGlyphsFromTheFontImage)
{
    KTLabelBMFont* label = KTLabelBMFont::create("AB", fnt.c_str());
    label->setColor({0, 255, 0});
    label->setPosition(KTPoint(200, 100));
    label->visit();
    // The label's centre is at (200, 100); its glyphs cover 22 x 16 points around it.
    Pixel inside = brightest(192, 96, 4, 4);
    EXPECT_GT(inside.g, 200);
    EXPECT_LT(inside.r, 10);
    Pixel outside = brightest(230, 96, 10, 4);
    EXPECT_LT(outside.g, 10);
}

} // namespace
} // namespace kite
