/*
 * Checks how text labels turn a string, a font and a box into a texture and draw it. Size tests
 * compare a label with what the rasterizer gives when called directly, so font metrics are not
 * written down here. Drawing tests visit the label and read the surface back through the fixture.
 * Tests that change the content scale rely on the fixture to put it back afterwards.
 */
#include "engine/text/KTLabelTTF.h"

#include "engine/render/KTGLProgram.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktTextRasterizer.h"
#include "engine/text/tests/TextDrawingFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace kite {
namespace {

using LabelTTF = test::TextDrawingTest;

// Gives the size the rasterizer picks for a text, as the expected value for a label. Passing 0 for
// width and height matches labels made without a box. The caller owns the pixel buffer, so it is
// freed here once rendered.
KTSize rasterizedSize(const char* text, int width, int height, int align, const char* font, int size)
{
    KTTextBitmap bitmap;
    EXPECT_TRUE(ktRasterizeText(text, width, height, align, font, size, 0, bitmap));
    delete[] bitmap.data;
    return KTSize(static_cast<float>(bitmap.width), static_cast<float>(bitmap.height));
}

TEST_F(LabelTTF, RendersAnAlphaTextureOfTheTextsSize)
{
    KTLabelTTF* label = KTLabelTTF::create("Kite", "Helvetica", 20);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->getTexture(), nullptr);
    EXPECT_EQ(label->getTexture()->getPixelFormat(), kKTTexture2DPixelFormat_A8);
    KTSize expected = rasterizedSize("Kite", 0, 0, 0x13, "Helvetica", 20);
    EXPECT_EQ(label->getContentSize().width, expected.width);
    EXPECT_EQ(label->getContentSize().height, expected.height);

    // With a box the content size is the box itself, whatever room the text needs.
    KTLabelTTF* boxed = KTLabelTTF::create("Kite", "Helvetica", 20, KTSize(200, 50), kKTTextAlignmentRight,
                                           kKTVerticalTextAlignmentBottom);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->getContentSize().width, 200);
    EXPECT_EQ(boxed->getContentSize().height, 50);
}

TEST_F(LabelTTF, RendersInPixelsAtTheContentScale)
{
    KTDirector::sharedDirector()->setContentScaleFactor(2.0f);
    // The scale must be applied before the size is cut to a whole number: 10.7 * 2 = 21.4 gives
    // 21, while cutting first would give 10 * 2 = 20.
    KTLabelTTF* label = KTLabelTTF::create("Kite", "Helvetica", 10.7f);
    ASSERT_NE(label, nullptr);
    KTSize pixels = rasterizedSize("Kite", 0, 0, 0x13, "Helvetica", 21);
    EXPECT_EQ(label->getTexture()->getContentSizeInPixels().height, pixels.height);
    EXPECT_EQ(label->getContentSize().height, pixels.height / 2);

    // The caller owns the returned definition. It reports the size in points, cut from 10.7 to 10,
    // and not the 21 used for rendering.
    std::unique_ptr<_ktFontDefinition> definition(label->getTextDefinition());
    EXPECT_EQ(definition->m_fontSize, 10);
    EXPECT_EQ(definition->m_fontName, "Helvetica");
}

TEST_F(LabelTTF, RendersOnlyWhenSomethingChanges)
{
    KTLabelTTF* label = KTLabelTTF::create("Same", "Helvetica", 16);
    // The texture pointer is the sign of a new rendering. The three setters below repeat values
    // the label already has, centred being the default of create, so the pointer must not change.
    KTTexture2D* first = label->getTexture();
    label->setString("Same");
    label->setFontSize(16);
    label->setHorizontalAlignment(kKTTextAlignmentCenter);
    EXPECT_EQ(label->getTexture(), first);
    label->setString("Other");
    EXPECT_NE(label->getTexture(), first);

    KTLabelTTF* empty = KTLabelTTF::create("", "Helvetica", 12);
    KTTexture2D* initial = empty->getTexture();
    // Until setString("A") these setters store their values without replacing the texture. The box
    // goes back to zero so that the final height can be compared with an unboxed rasterization at
    // 30.
    empty->setFontSize(30);
    empty->setDimensions(KTSize(10, 10));
    empty->setDimensions(KTSizeZero);
    EXPECT_EQ(empty->getTexture(), initial);
    empty->setString("A");
    EXPECT_EQ(empty->getContentSize().height, rasterizedSize("A", 0, 0, 0x13, "Helvetica", 30).height);
}

TEST_F(LabelTTF, CreateCentresWhileInitAlignsLeft)
{
    KTLabelTTF* created = KTLabelTTF::create("x", "Helvetica", 12);
    EXPECT_EQ(created->getHorizontalAlignment(), kKTTextAlignmentCenter);
    // Built with new and not by create, so the test gives up the reference itself.
    KTLabelTTF* initialised = new KTLabelTTF();
    ASSERT_TRUE(initialised->initWithString("x", "Helvetica", 12));
    EXPECT_EQ(initialised->getHorizontalAlignment(), kKTTextAlignmentLeft);
    EXPECT_EQ(initialised->getVerticalAlignment(), kKTVerticalTextAlignmentTop);
    initialised->release();
    KTLabelTTF* plain = KTLabelTTF::create();
    EXPECT_STREQ(plain->getFontName(), "Helvetica");
    EXPECT_EQ(plain->getFontSize(), 12);
    EXPECT_NE(plain->description().find("FontName = Helvetica, FontSize = 12.0"), std::string::npos);
}

TEST_F(LabelTTF, DefinitionsCarrySizeAlignmentAndKeepShadow)
{
    KTLabelTTF* source = KTLabelTTF::create("a", "GillSans", 18, KTSize(60, 30), kKTTextAlignmentRight);
    std::unique_ptr<_ktFontDefinition> definition(source->getTextDefinition());
    EXPECT_EQ(definition->m_dimensions.width, 60);
    EXPECT_FALSE(definition->m_shadow.m_shadowEnabled);

    KTLabelTTF* target = KTLabelTTF::create("b", "Helvetica", 10);
    target->enableShadow(KTSize(2, -2), 0.5f, 1.0f, false);
    // The definition has its shadow off, yet applying it must not turn off the shadow enabled just
    // before.
    target->setTextDefinition(definition.get());
    EXPECT_STREQ(target->getFontName(), "GillSans");
    EXPECT_EQ(target->getFontSize(), 18);
    EXPECT_EQ(target->getHorizontalAlignment(), kKTTextAlignmentRight);
    EXPECT_EQ(target->getContentSize().width, 60);
    std::unique_ptr<_ktFontDefinition> after(target->getTextDefinition());
    EXPECT_TRUE(after->m_shadow.m_shadowEnabled);
    EXPECT_EQ(after->m_shadow.m_shadowOffset.height, -2);
}

TEST_F(LabelTTF, EveryTextureDrawsAsAlphaOnly)
{
    KTLabelTTF* label = KTLabelTTF::create("x", "Helvetica", 12);
    KTGLProgram* alphaOnly = KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTextureA8Color);
    EXPECT_EQ(label->getShaderProgram(), alphaOnly);
    // An RGBA texture is swapped in to show that the shader does not follow the texture's pixel
    // format.
    KTTexture2D* other = new KTTexture2D();
    unsigned char white[4] = {255, 255, 255, 255};
    other->initWithData(white, kKTTexture2DPixelFormat_RGBA8888, 1, 1, KTSize(1, 1));
    label->setTexture(other);
    other->release();
    EXPECT_EQ(label->getShaderProgram(), alphaOnly);
}

TEST_F(LabelTTF, DrawsTheTextInTheNodeColour)
{
    KTLabelTTF* label = KTLabelTTF::create("IIII", "Helvetica", 40, KTSize(200, 60), kKTTextAlignmentLeft);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(KTPointZero);
    label->setPosition(KTPoint(100, 100));
    label->setColor({255, 0, 0});
    label->visit();
    // The box covers x from 100 to 300; this reads its left half.
    Pixel text = brightest(100, 100, 100, 60);
    EXPECT_GT(text.r, 200);
    EXPECT_LT(text.g, 10);
    EXPECT_LT(text.b, 10);
    // Left aligned: the right part of the box stays empty.
    Pixel right = brightest(230, 100, 70, 60);
    EXPECT_LT(right.r, 10);
}

// At content scale 2 a label centred on a whole point must show its bitmap pixel for pixel, as one
// placed by its corner does: a texture of odd pixel size would land on half pixels and smear
// every stem over two columns.
TEST_F(LabelTTF, ACentredLabelAtScaleTwoLandsOnWholePixels)
{
    KTDirector::sharedDirector()->setContentScaleFactor(2.0f);
    for (const char* text : {"Il", "Ill", "HIll1", "lIl|lI", "Mm"}) {
        // At scale 2 these become 18, 21 and 24 pixels, so an odd font size is among them.
        for (float size : {9.0f, 10.5f, 12.0f}) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(size));
            KTLabelTTF* label = KTLabelTTF::create(text, "Helvetica", size);
            ASSERT_NE(label, nullptr);
            const KTSize pixels = label->getTexture()->getContentSizeInPixels();
            const int w = static_cast<int>(pixels.width);
            const int h = static_cast<int>(pixels.height);
            // Half of an even size is whole: 40 pixels put the edge 20 from the centre, while 41
            // would put it at 20.5.
            EXPECT_EQ(0, w % 2);
            EXPECT_EQ(0, h % 2);

            glClear(GL_COLOR_BUFFER_BIT);
            label->setAnchorPoint(KTPointZero);
            label->setPosition(KTPoint(20, 20));
            label->visit();
            const std::vector<Pixel> byCorner = readPixels(40, 40, w, h);

            glClear(GL_COLOR_BUFFER_BIT);
            label->setAnchorPoint(KTPoint(0.5f, 0.5f));
            label->setPosition(KTPoint(240, 160));
            label->visit();
            // The centre (240, 160) is pixel (480, 320); taking off half the size gives the lower
            // left corner of the bitmap.
            const std::vector<Pixel> centred = readPixels(480 - w / 2, 320 - h / 2, w, h);

            int covered = 0;
            for (size_t i = 0; i < byCorner.size(); ++i) {
                ASSERT_NEAR(byCorner[i].r, centred[i].r, 2) << "pixel " << i % w << "," << i / w;
                // Counts bright pixels, since two blank pictures would also match each other.
                covered += byCorner[i].r > 200 ? 1 : 0;
            }
            EXPECT_GT(covered, 0);
        }
    }
}

} // namespace
} // namespace kite
