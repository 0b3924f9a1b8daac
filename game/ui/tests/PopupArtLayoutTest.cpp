/*
 * Shows real popups built from the bundled sprite sheets and measures the result, once through
 * node geometry and once by reading pixels back. Both tests go through the small and the large
 * skin: build a popup, show it, run 60 frames so it stands still, measure, then dismiss it and run
 * 30 frames before the next one. The fixture has to load the sheets before a popup is built, and
 * it takes down the shared managers afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Framework.h"
#include "game/core/Utility.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/ProductData.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/Popup.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

// Only gives the buttons a target and a selector; no test here presses them. It derives from
// KTObject because the cast to SEL_CallFunc needs a member of a KTObject class.
class Clicks : public kite::KTObject {
public:
    void onClick() {}
};

// A sprite below `node` showing the frame, or null.
kite::KTSprite* findIcon(kite::KTNode* node, kite::KTSpriteFrame* frame)
{
    // A node without children may return null here, so the loop tests the pointer before it asks
    // for the count.
    kite::KTArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        // The search goes depth first in child order and the first match wins. A child that is no
        // sprite casts to null but is still searched below; `node` itself is never tested.
        auto* sprite = dynamic_cast<kite::KTSprite*>(child);
        if (sprite != nullptr && sprite->isFrameDisplayed(frame)) {
            return sprite;
        }
        if (kite::KTSprite* found = findIcon(child, frame)) {
            return found;
        }
    }
    return nullptr;
}

// The node's rectangle in the frame node's space: (left, bottom, right, top).
kite::KTRect boxIn(kite::KTNode* frameNode, kite::KTNode* node)
{
    // Both corners travel through world space, so the scale and position of every node in between
    // are included. The sizes are plain differences: a node mirrored on the way would come out
    // with a negative width.
    const kite::KTSize& size = node->getContentSize();
    const kite::KTPoint low = frameNode->convertToNodeSpace(node->convertToWorldSpace(kite::KTPoint(0, 0)));
    const kite::KTPoint high =
        frameNode->convertToNodeSpace(node->convertToWorldSpace(kite::KTPoint(size.width, size.height)));
    return kite::KTRect(low.x, low.y, high.x - low.x, high.y - low.y);
}

class PopupArtLayoutTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        Utility::resetBlockCount();
        // A fatal failure in SetUp makes gtest skip the test body, so no popup is built without
        // its art.
        ASSERT_TRUE(test::loadBundleSheets({"hudMenu", "hudGlobal"}));
        ProductData::fillSharedData();
    }

    void TearDown() override
    {
        // A failed assertion can leave a popup on the layer, so the layer is emptied before it is
        // purged, and the sprite frames go only after that.
        NotificationManager::sharedInstance()->cleanup();
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        qvutil::Framework::processFrameworkUpdates();
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        Utility::resetBlockCount();
        UiSceneTest::TearDown();
    }
};

// The ok and cancel icons slide out clear of the panel; drawn behind the skin, any part left
// over the panel would be hidden.
TEST_F(PopupArtLayoutTest, EdgeButtonIconsStandOutsideThePanel)
{
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "large" : "small");
        Clicks clicks;
        kite::KTLabelTTF* label = kite::KTLabelTTF::create("Rename", "", 12);
        Popup* popup = large ? Popup::createWithNodeLarge(label) : Popup::createWithNode(label);
        ASSERT_NE(popup, nullptr);
        MenuButtonSprite* ok = popup->addOkButton(&clicks, static_cast<kite::SEL_CallFunc>(&Clicks::onClick));
        MenuButtonSprite* cancel = popup->addCancelButton(&clicks, static_cast<kite::SEL_CallFunc>(&Clicks::onClick));
        popup->show(false);
        // Measured any earlier, the icons could still be sliding and would overlap the panel.
        for (int i = 0; i < 60; ++i) {
            frame();
        }
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        kite::KTSprite* okIcon = findIcon(ok, cache->spriteFrameByName("IconConfirm"));
        kite::KTSprite* cancelIcon = findIcon(cancel, cache->spriteFrameByName("IconCancel"));
        // boxIn dereferences its node, so a missing icon has to end the test here.
        ASSERT_NE(okIcon, nullptr);
        ASSERT_NE(cancelIcon, nullptr);
        const float width = float(popup->getFrameWidth());
        const float height = float(popup->getFrameHeight());
        // In the frame node's space the panel spans 0 to width. An icon 28 wide whose left side is
        // at -30 ends at -2 and passes; one starting at -20 ends at 8 and fails.
        EXPECT_LE(boxIn(popup->getFrameNode(), okIcon).getMaxX(), 0.0f);
        EXPECT_GE(boxIn(popup->getFrameNode(), cancelIcon).getMinX(), width);
        // Vertically the whole button is held to the panel's height, not just its icon.
        for (MenuButtonSprite* button : {ok, cancel}) {
            const kite::KTRect box = boxIn(popup->getFrameNode(), button);
            EXPECT_GE(box.getMinY(), 0.0f);
            EXPECT_LE(box.getMaxY(), height);
        }
        popup->dismiss();
        for (int i = 0; i < 30; ++i) {
            frame();
        }
    }
}

// Along the panel's height the side outline keeps one width and the paper one colour, also where
// the stacked pieces meet: a step or a line there shows on every popup.
TEST_F(PopupArtLayoutTest, PanelPiecesJoinWithoutStepsOrLines)
{
    for (bool large : {false, true}) {
        // Short content keeps the middle pieces squeezed, a little more stretches one, tall content both.
        for (float contentHeight : {20.0f, 40.0f, 200.0f}) {
            SCOPED_TRACE(std::string(large ? "large, " : "small, ") + std::to_string(int(contentHeight)));
            // An empty node draws nothing, so the middle column read below shows bare paper.
            kite::KTNodeRGBA* content = kite::KTNodeRGBA::create();
            content->setContentSize(kite::KTSize(100.0f, contentHeight));
            Popup* popup = large ? Popup::createWithNodeLarge(content) : Popup::createWithNode(content);
            ASSERT_NE(popup, nullptr);
            popup->show(false);
            for (int i = 0; i < 60; ++i) {
                frame();
            }
            // readPixel takes pixels, two to a point, hence the factor 2 in all these coordinates:
            // a frame starting at point 30 starts at pixel 60.
            const kite::KTPoint origin = popup->getFrameNode()->convertToWorldSpace(kite::KTPoint(0, 0));
            const int left = int(origin.x * 2.0f);
            const int middle = int((origin.x + float(popup->getFrameWidth()) / 2.0f) * 2.0f);
            // Rows clear of the rounded corners of the top and bottom pieces.
            const int low = int((origin.y + 8.0f) * 2.0f);
            // With a frame 40 points high the rows run from 8 to 32 points above its origin, which
            // is 48 pixels and so 49 rows.
            const int high = int((origin.y + float(popup->getFrameHeight()) - 8.0f) * 2.0f);
            // The start values lie outside any real width, so the first row replaces both.
            int thinnest = 1000;
            int thickest = 0;
            const kite::testing::Pixel paper = readPixel(middle, low);
            for (int y = low; y <= high; ++y) {
                // The outline reaches from the panel's edge to the first pixel of paper.
                int x = left - 4;
                // Starting 4 pixels outside the panel, this skips the dark surroundings, where red
                // is below 30. The limit at the middle ends both loops even on a row that never
                // gets bright.
                while (x < middle && readPixel(x, y).r < 30) {
                    ++x;
                }
                const int edge = x;
                // Counts on until red is within 8 of the paper's. With paper at 230 the outline
                // ends at the first pixel of 222 or more; from pixel 60 to 66 that is a width of
                // 6.
                while (x < middle && readPixel(x, y).r < paper.r - 8) {
                    ++x;
                }
                thinnest = std::min(thinnest, x - edge);
                thickest = std::max(thickest, x - edge);
                const kite::testing::Pixel inside = readPixel(middle, y);
                EXPECT_NEAR(inside.r, paper.r, 3) << "row " << y;
                EXPECT_NEAR(inside.b, paper.b, 3) << "row " << y;
            }
            // If no outline were found, each width would be 0 and the comparison below would pass
            // for nothing.
            EXPECT_GT(thinnest, 0);
            // One pixel of difference is allowed for rounding at the edges.
            EXPECT_LE(thickest - thinnest, 1);
            popup->dismiss();
            for (int i = 0; i < 30; ++i) {
                frame();
            }
        }
    }
}

} // namespace
} // namespace ashvale
