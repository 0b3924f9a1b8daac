/*
 * Checks sprite animations from files on disk to pixels on screen. The fixture draws a two-colour
 * sheet, saves it beside two property lists, and the tests load these through the shared
 * animation, frame and texture caches. One test plays a listed animation on a sprite and reads the
 * window back; the other builds an animation frame by frame from a file and a texture. Because the
 * caches outlive a test, they are emptied after each one.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/actions/KTAnimate.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/render/KTDrawingPrimitives.h"
#include "engine/render/KTRenderTexture.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/tests/DrawingFixture.h"
#include "engine/render/tests/RenderTestFiles.h"

namespace kite {
namespace test {
namespace {

std::vector<unsigned char> bytesOf(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// The two frames split the 64 x 32 sheet down the middle, and the texture name has to match the
// file that writeSheet saves.
const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>red.png</key>
        <dict>
            <key>frame</key><string>{{0,0},{32,32}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>sourceSize</key><string>{32,32}</string>
        </dict>
        <key>blue.png</key>
        <dict>
            <key>frame</key><string>{{32,0},{32,32}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>sourceSize</key><string>{32,32}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>1</integer>
        <key>textureFileName</key><string>sheet.png</string>
    </dict>
</dict>
</plist>
)";

// Two frames of one unit at 0.5 s per unit last 1 s in total. Blue comes first so that the opening
// frame differs from the red one the sprite is created with.
const char* const kAnimations = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>properties</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>spritesheets</key>
        <array><string>sheet.plist</string></array>
    </dict>
    <key>animations</key>
    <dict>
        <key>blink</key>
        <dict>
            <key>frames</key>
            <array>
                <dict><key>spriteframe</key><string>blue.png</string><key>delayUnits</key><real>1</real></dict>
                <dict><key>spriteframe</key><string>red.png</string><key>delayUnits</key><real>1</real></dict>
            </array>
            <key>delayPerUnit</key><real>0.5</real>
            <key>restoreOriginalFrame</key><true/>
        </dict>
    </dict>
</dict>
</plist>
)";

class AnimateSpriteTest : public DrawingTest {
protected:
    void TearDown() override
    {
        // The caches are shared by the whole process, so frames or textures left here could be
        // found by name in the next test. They are emptied before the base class releases the
        // autorelease pool and resets the frame driver.
        KTAnimationCache::purgeSharedAnimationCache();
        KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        KTTextureCache::sharedTextureCache()->removeAllTextures();
        DrawingTest::TearDown();
    }

    // A 64 x 32 sheet: red on the left, blue on the right, saved as a PNG.
    void writeSheet()
    {
        KTRenderTexture* texture = KTRenderTexture::create(64, 32);
        // Clearing to blue and covering x 0 to 32 with red gives the two halves. Both run the full
        // height, so the picture looks the same whichever row is stored first.
        texture->beginWithClear(0, 0, 1, 1);
        ktDrawSolidRect(KTPoint(0, 0), KTPoint(32, 32), ktColor4F{1, 0, 0, 1});
        texture->end();
        ASSERT_TRUE(texture->saveToFile(folder.file("sheet.png").c_str()));
        folder.write("sheet.plist", bytesOf(kSheet));
        folder.write("animations.plist", bytesOf(kAnimations));
    }

    TemporaryFolder folder;
};

TEST_F(AnimateSpriteTest, ListLoadsItsSheetAndPlaysOnASprite)
{
    writeSheet();
    // Loading the list also loads sheet.plist, named under its spritesheets. Nothing else in this
    // test registers "red.png", so creating the sprite below depends on this call.
    KTAnimationCache::sharedAnimationCache()->addAnimationsWithFile(folder.file("animations.plist").c_str());
    KTAnimation* blink = KTAnimationCache::sharedAnimationCache()->animationByName("blink");
    ASSERT_NE(nullptr, blink);
    ASSERT_EQ(2u, blink->getFrames()->count());

    KTSprite* sprite = KTSprite::createWithSpriteFrameName("red.png");
    ASSERT_NE(nullptr, sprite);
    // Taken before the animation starts, as the frame to compare with after stop().
    KTSpriteFrame* original = sprite->displayFrame();
    sprite->setPosition(KTPoint(100, 100));
    KTAnimate* animate = KTAnimate::create(blink);
    // The action is driven by hand, without a scheduler, so the test controls exactly how much
    // time each step adds.
    animate->startWithTarget(sprite);

    // The first step does not count its time: frames at 0 s, 0.5 s and the end at 1 s.
    const testing::Pixel expected[] = {kBlue, kRed, kRed};
    for (const testing::Pixel& colour : expected) {
        animate->step(0.5f);
        // Without the clear, a sprite that drew nothing would still show the colour of the
        // previous step.
        glClear(GL_COLOR_BUFFER_BIT);
        sprite->visit();
        // Point (100, 100) is read at window pixel (200, 200), where the sprite was placed.
        EXPECT_TRUE(pixelNear(pointPixel(100, 100), colour));
    }
    EXPECT_TRUE(animate->isDone());
    animate->stop();
    EXPECT_TRUE(sprite->isFrameDisplayed(original));
}

TEST_F(AnimateSpriteTest, SpriteFramesFromFilesAndTexturesJoinAnAnimation)
{
    writeSheet();
    KTAnimation* animation = KTAnimation::create();
    animation->addSpriteFrameWithFileName(folder.file("sheet.png").c_str());
    KTTexture2D* texture = KTTextureCache::sharedTextureCache()->addImage(folder.file("sheet.png").c_str());
    animation->addSpriteFrameWithTexture(texture, KTRect(32, 0, 32, 32));
    // A file that cannot be loaded adds no frame, so three calls leave two frames.
    animation->addSpriteFrameWithFileName(folder.file("missing.png").c_str());
    ASSERT_EQ(2u, animation->getFrames()->count());
    // Each added frame counts as one delay unit, giving 2 for the pair.
    EXPECT_FLOAT_EQ(2.0f, animation->getTotalDelayUnits());
    auto* whole = static_cast<KTAnimationFrame*>(animation->getFrames()->objectAtIndex(0));
    // A frame made from a file name covers the whole image, here 64 wide, unlike the 32-wide part
    // taken from the texture.
    EXPECT_FLOAT_EQ(64.0f, whole->getSpriteFrame()->getRect().size.width);
    // Both routes load the same path, so the frame has to share the cached texture instead of
    // holding a second copy.
    EXPECT_EQ(texture, whole->getSpriteFrame()->getTexture());
}

} // namespace
} // namespace test
} // namespace kite
