/*
 * Checks how a label turns text into glyph quads and what then reaches the screen. Layout tests
 * read the quads and content size directly after creation, while drawing tests place the label at
 * (100, 100), visit it and read pixels back. The glyph sheet comes from the fixture: A is 6 wide,
 * B 4, the period 2 and the icon 8, all 8 high, and the expected positions follow from these
 * widths.
 */
#include "game/ui/BitmapLabel.h"

#include <string>
#include <vector>

#include "engine/base/KTDirector.h"
#include "engine/base/KTNodeRGBA.h"
#include "engine/render/KTTextureAtlas.h"
#include "game/ui/BitmapFont.h"
#include "game/ui/tests/BitmapWidgetTestSupport.h"

namespace ostrevia {
namespace {

using kite::test::colourNear;

// Gives each test a fresh font whose spacing, blank width and baseline it may change without
// touching other tests.
class BitmapLabelTest : public test::BitmapWidgetTest
{
protected:
    void SetUp() override
    {
        BitmapWidgetTest::SetUp();
        font = glyphFont();
        ASSERT_NE(nullptr, font);
        // Differs from the glyph widths, so a blank that is measured wrongly shows up in the
        // positions.
        font->setWhitespaceSize(L' ', 5.0f);
    }

    // Left edges of the label's quads, in order.
    static std::vector<float> quadLefts(BitmapLabel* label)
    {
        std::vector<float> lefts;
        kite::KTTextureAtlas* atlas = label->getTextureAtlas();
        for (unsigned i = 0; i < atlas->getTotalQuads(); ++i) {
            lefts.push_back(atlas->getQuads()[i].bl.vertices.x);
        }
        return lefts;
    }

    BitmapFont* font = nullptr;
};

TEST_F(BitmapLabelTest, PenPositionsSpacingAndBlanks)
{
    // For "A B" the pen goes 0 + 6 for A, + 5 for the blank, so B starts at 11 and ends at 15. For
    // "AB" the spacing of 2 goes between the glyphs, so B starts at 6 + 2 = 8 and ends at 12;
    // nothing is added after the last glyph. "{icon}A" takes the 8 wide frame, adds 2 and puts A
    // at 10.
    const struct {
        const char* text;
        float spacing;
        std::vector<float> lefts;
        float width;
    } cases[] = {
        // No spacing around a blank.
        {"A B", 2.0f, {0.0f, 11.0f}, 15.0f},
        {"AB", 2.0f, {0.0f, 8.0f}, 12.0f},
        // A tab has no glyph and is skipped: it neither advances nor breaks the spacing.
        {"A\tB", 2.0f, {0.0f, 8.0f}, 12.0f},
        {"A.", 0.0f, {0.0f, 6.0f}, 8.0f},
        // A zero-width space advances nothing but still drops the spacing.
        {"A\xE2\x80\x8B" "B", 2.0f, {0.0f, 6.0f}, 10.0f},
        {"{icon}A", 2.0f, {0.0f, 10.0f}, 16.0f},
        // No frame of that name: every character is ordinary and none has a glyph here.
        {"{nope}A", 2.0f, {0.0f}, 6.0f},
        {"A\xE2\x88", 2.0f, {0.0f}, 6.0f},
    };
    for (const auto& c : cases) {
        // The spacing belongs to the font, so it is set before the label is created and lays
        // itself out.
        font->setCharacterSpacing(c.spacing);
        BitmapLabel* label = BitmapLabel::create(c.text, font, "font");
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(c.lefts, quadLefts(label)) << c.text;
        EXPECT_FLOAT_EQ(c.width, label->getContentSize().width) << c.text;
        EXPECT_FLOAT_EQ(8.0f, label->getContentSize().height) << c.text;
    }
}

TEST_F(BitmapLabelTest, BaselineMovesGlyphsDown)
{
    // An offset of 2 puts the bottom of the quad at -2 and leaves 8 - 2 = 6 as the height of the
    // label.
    font->setBaselineOffset(2.0f);
    BitmapLabel* label = BitmapLabel::create("A", font, "font");
    EXPECT_FLOAT_EQ(-2.0f, label->getTextureAtlas()->getQuads()[0].bl.vertices.y);
    EXPECT_FLOAT_EQ(6.0f, label->getContentSize().height);
}

TEST_F(BitmapLabelTest, DrawsOneLineInOneCall)
{
    BitmapLabel* label = BitmapLabel::create("AB", font, "font");
    label->setPosition(kite::KTPoint(100.0f, 100.0f));
    // The counter runs on across draws, so the test compares the difference that one visit makes.
    const unsigned long draws = kite::g_uNumberOfDraws;
    label->visit();
    EXPECT_EQ(draws + 1, kite::g_uNumberOfDraws);
    EXPECT_TRUE(colourNear(at(103.0f, 104.0f), kite::test::kRed));
    EXPECT_TRUE(colourNear(at(108.0f, 104.0f), kite::test::kGreen));
    EXPECT_TRUE(colourNear(at(113.0f, 104.0f), kite::test::kBackground));
}

TEST_F(BitmapLabelTest, EmptyingTextOrPrefixDrawsNothing)
{
    const std::vector<void (*)(BitmapLabel*)> empty = {
        [](BitmapLabel* label) { label->setString(""); },
        [](BitmapLabel* label) { label->setFontPrefix(""); },
    };
    for (auto emptyLabel : empty) {
        BitmapLabel* label = BitmapLabel::create("AB", font, "font");
        label->setPosition(kite::KTPoint(100.0f, 100.0f));
        label->visit();
        // Proves that the glyph was really drawn, so the background found at the same point later
        // means it has gone.
        ASSERT_TRUE(colourNear(at(103.0f, 104.0f), kite::test::kRed));

        emptyLabel(label);
        // Without this the pixels of the first visit would still stand there, since a label
        // without quads paints nothing over them.
        clear();
        label->visit();
        EXPECT_EQ(0u, label->getTextureAtlas()->getTotalQuads());
        EXPECT_FLOAT_EQ(0.0f, label->getContentSize().width);
        EXPECT_FLOAT_EQ(0.0f, label->getContentSize().height);
        EXPECT_TRUE(colourNear(at(103.0f, 104.0f), kite::test::kBackground));
    }
    EXPECT_EQ(0u, BitmapLabel::create(font)->getTextureAtlas()->getTotalQuads());
    EXPECT_EQ(0u, BitmapLabel::create("AB", font, "")->getTextureAtlas()->getTotalQuads());
}

TEST_F(BitmapLabelTest, ParentColourCascadesIntoEveryGlyph)
{
    kite::KTNodeRGBA* parent = kite::KTNodeRGBA::create();
    // Both cascade switches are set and the label is attached before the colour changes, so the
    // change has a path from the parent through the label to its quads.
    parent->setCascadeColorEnabled(true);
    // The icon is white, so the tint shows unchanged. A red glyph tinted blue would come out
    // black.
    BitmapLabel* label = BitmapLabel::create("{icon}{icon}", font, "font");
    label->setCascadeColorEnabled(true);
    parent->addChild(label);
    parent->setPosition(kite::KTPoint(100.0f, 100.0f));

    parent->setColor({0, 0, 255});
    // Read before the visit: the colour is already in the quads and does not wait for drawing.
    for (unsigned i = 0; i < 2; ++i) {
        const kite::ktColor4B& shown = label->getTextureAtlas()->getQuads()[i].tl.colors;
        EXPECT_EQ(0, shown.r);
        EXPECT_EQ(255, shown.b);
    }
    parent->visit();
    EXPECT_TRUE(colourNear(at(104.0f, 104.0f), kite::test::kBlue));
    EXPECT_TRUE(colourNear(at(112.0f, 104.0f), kite::test::kBlue));
}

} // namespace
} // namespace ostrevia
