/*
 * Draws outlined labels in a GL window and counts their white and black pixels, then checks how
 * colour, opacity and text reach the label's parts. A label with outline width 0 has no outline
 * sprite and serves as the comparison.
 */
#include "framework/extensions/KTOutlineLabelTTF.h"

#include "engine/render/KTSprite.h"
#include "engine/render/tests/SpriteTestSupport.h"

namespace qvutil {
namespace {

using kite::test::kBackground;

class KTOutlineLabelTTFTest : public kite::test::SpriteDrawingTest {
protected:
    struct Counts {
        int white = 0;
        int black = 0;
    };

    // Draws the label at the centre of a blue window and counts text-white and outline-black pixels.
    Counts drawAndCount(KTOutlineLabelTTF* label)
    {
        // Blue falls in neither count: its red of 0 rules out white and its blue of 255 rules out
        // black.
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        label->setPosition(kite::KTPoint(240, 160));
        label->visit();
        Counts counts;
        // The block read is centred on 480, 320, which is double the label's position of 240, 160.
        for (const kite::testing::Pixel& p : readPixels(300, 200, 360, 240)) {
            // Each comparison adds 0 or 1. The margins leave blended edge pixels between text and
            // outline out of both counts.
            counts.white += p.r > 220 && p.g > 220 && p.b > 220;
            counts.black += p.r < 40 && p.g < 40 && p.b < 40;
        }
        return counts;
    }
};

TEST_F(KTOutlineLabelTTFTest, OutlineDrawsBlackAroundWhiteText)
{
    auto* outlined = KTOutlineLabelTTF::labelWithString("HH", "Helvetica", 48, 3);
    outlined->setColor(kite::ktWHITE);
    const Counts withOutline = drawAndCount(outlined);
    EXPECT_GT(withOutline.white, 100);
    EXPECT_GT(withOutline.black, 100);

    auto* plain = KTOutlineLabelTTF::labelWithString("HH", "Helvetica", 48, 0);
    plain->setColor(kite::ktWHITE);
    const Counts withoutOutline = drawAndCount(plain);
    EXPECT_GT(withoutOutline.white, 100);
    // Zero can be demanded exactly: white edges blending into the blue window keep a high blue
    // value, so without an outline no pixel gets dark.
    EXPECT_EQ(0, withoutOutline.black);
    // The outline sprite is larger and gives the label its size.
    EXPECT_GT(outlined->getContentSize().width, plain->getContentSize().width);
    EXPECT_FLOAT_EQ(outlined->getOutlineSprite()->getContentSize().width, outlined->getContentSize().width);
    EXPECT_FLOAT_EQ(plain->getLabelSprite()->getContentSize().width, plain->getContentSize().width);
}

TEST_F(KTOutlineLabelTTFTest, ColoursOpacityAndText)
{
    auto* plain = KTOutlineLabelTTF::labelWithString("a", "Helvetica", 12, 0);
    EXPECT_EQ(nullptr, plain->getOutlineSprite());
    // Without an outline sprite the colour has nowhere to go, so the setter changes nothing and
    // red still reads 0.
    plain->setOutlineColor(kite::ktRED);
    EXPECT_EQ(0, plain->getOutlineColor().r);

    auto* label = KTOutlineLabelTTF::labelWithString("a", kite::KTSize(100, 20), kite::kKTTextAlignmentLeft,
                                                     "Helvetica", 12, 2);
    ASSERT_NE(nullptr, label->getOutlineSprite());
    EXPECT_EQ(0, label->getOutlineColor().r);
    // The colour is set before the text changes and read afterwards, so this also shows that new
    // text does not reset the outline to its former colour.
    label->setOutlineColor(kite::ktRED);
    label->setString("b");
    EXPECT_STREQ("b", label->getString());
    EXPECT_EQ(255, label->getOutlineSprite()->getColor().r);
    label->setOpacity(128);
    EXPECT_EQ(128, label->getOpacity());
    EXPECT_EQ(128, label->getOutlineSprite()->getOpacity());
    EXPECT_FALSE(label->isOpacityModifyRGB());
    EXPECT_FLOAT_EQ(0.5f, label->getAnchorPoint().x);
}

} // namespace
} // namespace qvutil
