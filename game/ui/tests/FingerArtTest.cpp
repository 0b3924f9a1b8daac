#include <gtest/gtest.h>

#include <utility>

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

class FingerArtTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        ASSERT_TRUE(test::loadBundleSheets({"hudGame"}));
    }

    void TearDown() override
    {
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        UiSceneTest::TearDown();
    }

    static bool lit(float x, float y)
    {
        const test::Pixel p = at(x, y);
        return p.r + p.g + p.b > 150;
    }

    // The first and last drawn point of the row at height y between x0 and x1; {0, -1} when none.
    static std::pair<float, float> span(float y, float x0, float x1)
    {
        std::pair<float, float> found(0.0f, -1.0f);
        for (float x = x0; x <= x1; x += 0.5f) {
            if (lit(x, y)) {
                if (found.second < found.first) {
                    found.first = x;
                }
                found.second = x;
            }
        }
        return found;
    }
};

// The tutorial's hint places the shipped finger with its anchor on the tile it means, so the
// fingertip must be at the anchor: the lowest drawn row lies there, narrow (a fingertip, not a
// fist) and around the anchor, and the finger rises from it to the broad hand at the top.
TEST_F(FingerArtTest, TheFingertipIsAtTheHintsAnchor)
{
    scene->addChild(solid(test::Pixel{0, 0, 0, 255}, 0, 0, 480, 320));
    kite::KTSprite* finger = kite::KTSprite::createWithSpriteFrameName("Finger");
    ASSERT_NE(finger, nullptr);
    // The anchor the hint gives the finger.
    finger->setAnchorPoint(kite::KTPoint(0.23f, 0.06f));
    const float anchorX = 240.0f;
    const float anchorY = 160.0f;
    finger->setPosition(kite::KTPoint(anchorX, anchorY));
    scene->addChild(finger);
    frame();

    const kite::KTSize size = finger->getContentSize();
    const float left = anchorX - size.width;
    const float right = anchorX + size.width;
    float lowest = -1.0f;
    for (float y = anchorY - 6.0f; y < anchorY + size.height && lowest < 0.0f; y += 0.5f) {
        const std::pair<float, float> row = span(y, left, right);
        lowest = row.second >= row.first ? y : -1.0f;
    }
    ASSERT_GE(lowest, 0.0f) << "the finger draws nothing";
    EXPECT_NEAR(lowest, anchorY, 2.0f);
    const std::pair<float, float> tip = span(lowest + 2.0f, left, right);
    EXPECT_LE(tip.second - tip.first, size.width * 0.4f) << "the lowest part is no fingertip";
    EXPECT_NEAR((tip.first + tip.second) / 2.0f, anchorX, 2.0f);
    const std::pair<float, float> hand = span(anchorY + size.height * 0.8f, left, right);
    EXPECT_GE(hand.second - hand.first, size.width * 0.6f) << "the hand is not above the finger";
}

} // namespace
} // namespace ashvale
