#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Framework.h"
#include "game/cloud/CloudsyncInformationBox.h"
#include "game/cloud/SnapshotMetaData.h"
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

// A save's details box with the upload button the cloud popup gives it.
CloudsyncInformationBox* createBox()
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create("Upload", "", 12);
    MenuButtonSpriteWithLabel* button = MenuButtonSpriteWithLabel::createWithFrameAndLabel(
        "ButtonLongEdge", "ButtonLongBody", "ButtonLongEdgeSelect", "ButtonLongBodySelect", "ButtonLongEdgePressed",
        "ButtonLongBodyPressed", label, nullptr, nullptr, kite::KTSize(158.0f, 0.0f));
    return CloudsyncInformationBox::create(button, "This device");
}

// The grey background the details are drawn on.
ostrevia::StretchBox* greyBoxOf(CloudsyncInformationBox* box)
{
    ostrevia::StretchBox* background = nullptr;
    kite::KTArray* children = box->getChildren();
    for (unsigned i = 0; i < children->count(); ++i) {
        if (auto* found = dynamic_cast<ostrevia::StretchBox*>(static_cast<kite::KTNode*>(children->objectAtIndex(i)))) {
            background = found;
        }
    }
    return background;
}

// The save's details are drawn in light letters on the box's translucent background: on the
// popup's paper the background must darken it well below the letters.
TEST_F(CloudArtTest, TheSaveDetailsBackgroundIsDarkerThanTheirLetters)
{
    CloudsyncInformationBox* box = createBox();
    ASSERT_NE(nullptr, box);
    box->showEmpty();
    Popup* popup = Popup::createWithNode(box);
    ASSERT_NE(nullptr, popup);
    popup->show(false);
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    ostrevia::StretchBox* background = greyBoxOf(box);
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

// A save's five rows (play time, date, gold, rank, device), each an icon and a text, stand
// inside the grey box: the icons, taller than a line, stuck out of its top and bottom, and a
// long device name or rank must not push a text out at the side.
TEST_F(CloudArtTest, TheSaveDetailsStandInsideTheirGreyBox)
{
    struct Case {
        const char* device;
        const char* rank;
    };
    const Case cases[] = {{"Desk", "Private"},
                          {"The long-named workstation in the upstairs study", "Generalfeldmarschall of the reserve"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        CloudsyncInformationBox* box = createBox();
        ASSERT_NE(nullptr, box);
        SnapshotMetaData meta = SnapshotMetaData::createEmpty();
        meta.snapshotId = "save";
        meta.timestamp = 1765800000;
        meta.playtime = 123456;
        meta.gold = 1234567;
        meta.deviceName = c.device;
        meta.rankText = c.rank;
        box->showInformation(meta);
        scene->addChild(box);
        box->setPosition(kite::KTPoint(100.0f, 20.0f));
        for (int i = 0; i < 60; ++i) {
            frame();
        }
        ostrevia::StretchBox* background = greyBoxOf(box);
        ASSERT_NE(nullptr, background);
        const kite::KTSize& size = background->getContentSize();
        const kite::KTPoint low = background->convertToWorldSpace(kite::KTPoint(0.0f, 0.0f));
        const kite::KTPoint high = background->convertToWorldSpace(kite::KTPoint(size.width, size.height));
        ASSERT_NE(nullptr, box->getContent());
        kite::KTArray* rows = box->getContent()->getChildren();
        ASSERT_EQ(10u, rows->count()) << "five icons and five texts";
        for (unsigned i = 0; i < rows->count(); ++i) {
            auto* part = static_cast<kite::KTNode*>(rows->objectAtIndex(i));
            const kite::KTSize partSize = part->getContentSize();
            const kite::KTPoint from = part->convertToWorldSpace(kite::KTPoint(0.0f, 0.0f));
            const kite::KTPoint to = part->convertToWorldSpace(kite::KTPoint(partSize.width, partSize.height));
            SCOPED_TRACE(i);
            EXPECT_GE(from.x, low.x - 0.5f);
            EXPECT_GE(from.y, low.y - 0.5f);
            EXPECT_LE(to.x, high.x + 0.5f);
            EXPECT_LE(to.y, high.y + 0.5f);
        }
        box->removeFromParentAndCleanup(true);
    }
}

} // namespace
} // namespace ashvale
