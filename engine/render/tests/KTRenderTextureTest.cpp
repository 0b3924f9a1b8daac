/*
 * Tests drawing into a texture and clipping by a stencil node, on a real window surface. The
 * render texture tests draw between a begin and an end, then check the result by reading an image
 * back, by showing the texture's sprite in the window or by saving and loading a file. What runs
 * through them is that drawing offscreen leaves the window, the bound framebuffer and the clear
 * colour as they were. The clipping tests cover a surface without stencil bits and the stencil's
 * enter and exit.
 */
#include "engine/render/KTRenderTexture.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTClippingNode.h"
#include "engine/render/KTDrawNode.h"
#include "engine/render/KTDrawingPrimitives.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTSprite.h"
#include "engine/render/tests/DrawingFixture.h"
#include "engine/render/tests/RenderTestFiles.h"

namespace kite {
namespace test {
namespace {

using RenderTextureTest = DrawingTest;

// Needs an image of four bytes a pixel with no padding between rows. Row 0 is the first in memory,
// whichever way up the image is.
testing::Pixel imagePixel(KTImage* image, int x, int row)
{
    const unsigned char* p = image->getData() + (static_cast<size_t>(row) * image->getWidth() + x) * 4;
    return testing::Pixel{p[0], p[1], p[2], p[3]};
}

// Blue everywhere, red over the bottom-left quarter (in points).
void paintQuarters(KTRenderTexture* texture)
{
    texture->beginWithClear(0, 0, 1, 1);
    ktDrawSolidRect(KTPoint(0, 0), KTPoint(50, 25), ktColor4F{1, 0, 0, 1});
    texture->end();
}

TEST_F(RenderTextureTest, TextureHoldsTheSizeInPixelsAndItsSpriteShowsItUpright)
{
    // The factor matters while the texture is created: 100 x 50 points become 200 x 100 pixels. It
    // goes back to 1 before the first ASSERT, which could otherwise return with the factor still
    // at 2.
    director->setContentScaleFactor(2.0f);
    KTRenderTexture* texture = KTRenderTexture::create(100, 50);
    director->setContentScaleFactor(1.0f);
    ASSERT_NE(nullptr, texture);
    KTSprite* sprite = texture->getSprite();
    ASSERT_NE(nullptr, sprite);
    EXPECT_FLOAT_EQ(200.0f, sprite->getTexture()->getContentSizeInPixels().width);
    EXPECT_FLOAT_EQ(100.0f, sprite->getTexture()->getContentSizeInPixels().height);
    // GL stores rows from the bottom, so the sprite is flipped in y to look upright.
    EXPECT_FLOAT_EQ(-1.0f, sprite->getScaleY());
    EXPECT_EQ(static_cast<uint32_t>(GL_ONE), sprite->getBlendFunc().src);
    EXPECT_TRUE(texture->getChildren()->containsObject(sprite));
    EXPECT_FALSE(texture->isAutoDraw());
    EXPECT_EQ(nullptr, KTRenderTexture::create(0, 10));

    // The float is cut to an integer, not rounded.
    texture->setClearStencil(3.7f);
    EXPECT_EQ(3, texture->getClearStencil());
}

TEST_F(RenderTextureTest, DrawsOffscreenAndReadsBackEitherWayUp)
{
    KTRenderTexture* texture = KTRenderTexture::create(100, 50);
    ASSERT_NE(nullptr, texture);
    paintQuarters(texture);
    EXPECT_TRUE(pixelNear(pointPixel(10, 10), kNothing)) << "nothing reached the window";

    // The caller owns the image and deletes it. Flipped, row 45 of 50 lies about 5 points above
    // the bottom and is red; unflipped, row 5 is that same strip.
    KTImage* upright = texture->newKTImage(true);
    ASSERT_NE(nullptr, upright);
    EXPECT_EQ(100, upright->getWidth());
    EXPECT_EQ(50, upright->getHeight());
    EXPECT_TRUE(pixelNear(imagePixel(upright, 10, 45), kRed)) << "bottom left, image rows from the top";
    EXPECT_TRUE(pixelNear(imagePixel(upright, 10, 5), kBlue));
    EXPECT_TRUE(pixelNear(imagePixel(upright, 90, 45), kBlue));
    delete upright;

    KTImage* raw = texture->newKTImage(false);
    EXPECT_TRUE(pixelNear(imagePixel(raw, 10, 5), kRed)) << "GL rows from the bottom";
    delete raw;

    // The sprite child shows the texture upright in the window.
    texture->setPosition(KTPoint(200, 100));
    // The sprite is centred on the node and spans 150 to 250 by 75 to 125. The sample (160, 85) is
    // texture point (10, 10), which would be blue if the sprite were upside down.
    texture->visit();
    EXPECT_TRUE(pixelNear(pointPixel(160, 85), kRed));
    EXPECT_TRUE(pixelNear(pointPixel(240, 115), kBlue));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(RenderTextureTest, EndRestoresTheFramebufferBoundBeforeBegin)
{
    KTRenderTexture* outer = KTRenderTexture::create(64, 64);
    KTRenderTexture* inner = KTRenderTexture::create(32, 32);
    ASSERT_NE(nullptr, outer);
    ASSERT_NE(nullptr, inner);
    GLint windowBuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &windowBuffer);

    outer->beginWithClear(0, 1, 0, 1);
    GLint outerBuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &outerBuffer);
    EXPECT_NE(windowBuffer, outerBuffer);
    // clear on the inner texture begins and ends by itself while the outer one is still open. It
    // must bind back the outer framebuffer and not the window's, or the rest of the outer drawing
    // would land on screen.
    inner->clear(1, 0, 0, 1);
    GLint afterInner = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &afterInner);
    EXPECT_EQ(outerBuffer, afterInner);
    outer->end();
    GLint afterOuter = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &afterOuter);
    EXPECT_EQ(windowBuffer, afterOuter);

    KTImage* image = outer->newKTImage();
    EXPECT_TRUE(pixelNear(imagePixel(image, 32, 32), kGreen)) << "the inner clear stayed in its own texture";
    delete image;
}

TEST_F(RenderTextureTest, AutoDrawRendersTheOtherChildrenIntoTheTexture)
{
    KTRenderTexture* texture = KTRenderTexture::create(40, 40);
    KTDrawNode* dot = KTDrawNode::create();
    dot->drawDot(KTPoint(20, 20), 5, ktColor4F{0, 1, 0, 1});
    texture->addChild(dot);
    texture->setAutoDraw(true);
    texture->setClearFlags(GL_COLOR_BUFFER_BIT);
    texture->setClearColor(ktColor4F{0, 0, 1, 1});
    texture->visit();

    // The sprite, centred on the origin, covers the window up to (20, 20), while a dot drawn to
    // the window would be centred there, so an empty pixel shows that the dot went to the texture.
    EXPECT_TRUE(pixelNear(pointPixel(20, 20), kNothing)) << "children other than the sprite stay offscreen";
    KTImage* image = texture->newKTImage();
    EXPECT_TRUE(pixelNear(imagePixel(image, 20, 20), kGreen));
    EXPECT_TRUE(pixelNear(imagePixel(image, 2, 2), kBlue));
    delete image;
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(0.0f, clear[2]) << "the clear colour is put back";
}

TEST_F(RenderTextureTest, SavesPngAndJpegFiles)
{
    KTRenderTexture* texture = KTRenderTexture::create(100, 50);
    paintQuarters(texture);
    TemporaryFolder folder;
    const struct {
        std::string name;
        // PNG is lossless and must match exactly; JPEG may shift the colours a little.
        int tolerance;
    } cases[] = {{"shot.png", 0}, {"shot.jpg", 24}};
    for (const auto& c : cases) {
        ASSERT_TRUE(texture->saveToFile(folder.file(c.name).c_str())) << c.name;
        KTImage loaded;
        ASSERT_TRUE(loaded.initWithImageFile(folder.file(c.name).c_str())) << c.name;
        EXPECT_EQ(100, loaded.getWidth());
        EXPECT_TRUE(pixelNear(imagePixel(&loaded, 10, 45), kRed, c.tolerance)) << c.name;
        EXPECT_TRUE(pixelNear(imagePixel(&loaded, 80, 10), kBlue, c.tolerance)) << c.name;
    }

    // The form with an image format writes into the writable folder.
    const char* saved = getenv("XDG_DATA_HOME");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    std::string previous = saved != nullptr ? saved : "";
    setenv("XDG_DATA_HOME", folder.file("data").c_str(), 1);
    EXPECT_TRUE(texture->saveToFile("gallery.png", KTImage::kFmtJpg));
    std::string writable = KTFileUtils::sharedFileUtils()->getWritablePath();
    EXPECT_EQ(0, access((writable + "gallery.png").c_str(), R_OK));
    // The file goes first and then the folders from the inside out, since rmdir removes nothing
    // but empty folders.
    unlink((writable + "gallery.png").c_str());
    rmdir(writable.c_str());
    rmdir(folder.file("data").c_str());
    // An unset variable and an empty one are told apart, so the environment ends as it began.
    if (saved != nullptr) {
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

using ClippingNodeTest = DrawingTest;

TEST_F(ClippingNodeTest, WithoutStencilBitsTheChildrenDrawUnclipped)
{
    KTDrawNode* stencil = KTDrawNode::create();
    stencil->drawDot(KTPoint(20, 20), 5, ktColor4F{1, 1, 1, 1});
    KTClippingNode* clipper = KTClippingNode::create(stencil);
    EXPECT_EQ(stencil, clipper->getStencil());
    EXPECT_FLOAT_EQ(1.0f, clipper->getAlphaThreshold());
    EXPECT_FALSE(clipper->isInverted());
    // The window has no stencil buffer.
    EXPECT_EQ(0, KTClippingNode::getStencilBits());

    // The content lies well outside the stencil's dot at (20, 20), so working clipping would hide
    // it; seeing it red proves that it was drawn unclipped.
    KTDrawNode* content = KTDrawNode::create();
    content->drawDot(KTPoint(100, 100), 40, ktColor4F{1, 0, 0, 1});
    clipper->addChild(content);
    clipper->visit();
    EXPECT_TRUE(pixelNear(pointPixel(100, 100), kRed));
    EXPECT_TRUE(pixelNear(pointPixel(20, 20), kNothing)) << "the stencil itself is not drawn";

    // An invisible stencil changes nothing either way on such a surface.
    stencil->setVisible(false);
    glClear(GL_COLOR_BUFFER_BIT);
    clipper->visit();
    EXPECT_TRUE(pixelNear(pointPixel(100, 100), kRed));
}

TEST_F(ClippingNodeTest, TheStencilFollowsTheClippingNodesEnterAndExit)
{
    KTNode* stencil = KTNode::create();
    KTClippingNode* clipper = KTClippingNode::create();
    EXPECT_EQ(nullptr, clipper->getStencil());
    clipper->setStencil(stencil);
    // Called by hand, as the clipper is in no running scene. The stencil has no parent, so the
    // clipper must pass enter and exit on to it.
    clipper->onEnter();
    EXPECT_TRUE(stencil->isRunning());
    clipper->onExit();
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_EQ(nullptr, stencil->getParent()) << "the stencil is not a child";
}

} // namespace
} // namespace test
} // namespace kite
