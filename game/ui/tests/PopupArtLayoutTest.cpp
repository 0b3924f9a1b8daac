#include <gtest/gtest.h>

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

class Clicks : public kite::KTObject {
public:
    void onClick() {}
};

// A sprite below `node` showing the frame, or null.
kite::KTSprite* findIcon(kite::KTNode* node, kite::KTSpriteFrame* frame)
{
    kite::KTArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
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
        ASSERT_TRUE(test::loadBundleSheets({"hudMenu", "hudGlobal"}));
        ProductData::fillSharedData();
    }

    void TearDown() override
    {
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
        for (int i = 0; i < 60; ++i) {
            frame();
        }
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        kite::KTSprite* okIcon = findIcon(ok, cache->spriteFrameByName("IconConfirm"));
        kite::KTSprite* cancelIcon = findIcon(cancel, cache->spriteFrameByName("IconCancel"));
        ASSERT_NE(okIcon, nullptr);
        ASSERT_NE(cancelIcon, nullptr);
        const float width = float(popup->getFrameWidth());
        const float height = float(popup->getFrameHeight());
        EXPECT_LE(boxIn(popup->getFrameNode(), okIcon).getMaxX(), 0.0f);
        EXPECT_GE(boxIn(popup->getFrameNode(), cancelIcon).getMinX(), width);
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

} // namespace
} // namespace ashvale
