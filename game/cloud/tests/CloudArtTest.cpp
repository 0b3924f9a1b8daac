#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Framework.h"
#include "game/cloud/CloudsyncInformationBox.h"
#include "game/core/Utility.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/ProductData.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/Popup.h"
#include "game/ui/StretchBox.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

// The cloud popups measured with the art the game ships.
class CloudArtTest : public test::UiSceneTest {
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

int luminance(int r, int g, int b)
{
    return (30 * r + 59 * g + 11 * b) / 100;
}

// The save's details are drawn in light letters on the box's translucent background: on the
// popup's paper the background must darken it well below the letters.
TEST_F(CloudArtTest, TheSaveDetailsBackgroundIsDarkerThanTheirLetters)
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create("Upload", "", 12);
    MenuButtonSpriteWithLabel* button = MenuButtonSpriteWithLabel::createWithFrameAndLabel(
        "ButtonLongEdge", "ButtonLongBody", "ButtonLongEdgeSelect", "ButtonLongBodySelect", "ButtonLongEdgePressed",
        "ButtonLongBodyPressed", label, nullptr, nullptr, kite::KTSize(158.0f, 0.0f));
    CloudsyncInformationBox* box = CloudsyncInformationBox::create(button, "This device");
    ASSERT_NE(nullptr, box);
    box->showEmpty();
    Popup* popup = Popup::createWithNode(box);
    ASSERT_NE(nullptr, popup);
    popup->show(false);
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    ostrevia::StretchBox* background = nullptr;
    kite::KTArray* children = box->getChildren();
    for (unsigned i = 0; i < children->count(); ++i) {
        if (auto* found = dynamic_cast<ostrevia::StretchBox*>(static_cast<kite::KTNode*>(children->objectAtIndex(i)))) {
            background = found;
        }
    }
    ASSERT_NE(nullptr, background);
    const kite::KTSize& size = background->getContentSize();
    const kite::KTPoint middle = background->convertToWorldSpace(kite::KTPoint(size.width / 2, size.height / 2));
    const test::Pixel shown = readPixel(int(middle.x * 2), int(middle.y * 2));
    EXPECT_LE(luminance(shown.r, shown.g, shown.b), luminance(242, 233, 195) - 60)
        << int(shown.r) << "," << int(shown.g) << "," << int(shown.b);
    popup->dismiss();
    for (int i = 0; i < 30; ++i) {
        frame();
    }
}

} // namespace
} // namespace ashvale
