#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "game/hud/ControllerPopupNode.h"
#include "game/map/MapMouseInputComponent.h"
#include "game/ui/Popup.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

class ControllerHelpArtTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        ASSERT_TRUE(test::loadBundleSheets({"hudGame", "hudGlobal"}));
    }

    void TearDown() override
    {
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        UiSceneTest::TearDown();
    }
};

bool overlap(const kite::KTRect& a, const kite::KTRect& b)
{
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

// With the shipped picture every label stays on it, no two labels cover each other, and the
// picture fits a large popup without scrolling.
TEST_F(ControllerHelpArtTest, LabelsStayOnThePictureApartAndThePictureFitsTheLargePopup)
{
    ControllerPopupNode* picture = ControllerPopupNode::create();
    ASSERT_NE(nullptr, picture);
    const kite::KTSize size = picture->getContentSize();
    std::vector<kite::KTRect> boxes;
    std::string texts;
    kite::KTArray* children = picture->getChildren();
    for (unsigned int index = 0; index < children->count(); ++index) {
        if (auto* label = dynamic_cast<kite::KTLabelTTF*>(children->objectAtIndex(index))) {
            boxes.push_back(label->boundingBox());
            texts += std::string(label->getString()) + "\n";
        }
    }
    ASSERT_EQ(9u, boxes.size());
    // The keys the map listens to for the next unit and the next base are told beside them, for
    // players without a pad.
    for (const kite::ktKeypadCode key : {MapMouseInputComponent::kKeyNextUnit, MapMouseInputComponent::kKeyNextBase}) {
        EXPECT_NE(std::string::npos, texts.find("(" + ControllerPopupNode::keyName(key) + ")")) << texts;
    }
    EXPECT_EQ("B", ControllerPopupNode::keyName('b'));
    EXPECT_EQ("Tab", ControllerPopupNode::keyName(kite::kKTKeyTab));
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(boxes[i].getMinX(), 0.0f);
        EXPECT_LE(boxes[i].getMaxX(), size.width);
        EXPECT_GE(boxes[i].getMinY(), 0.0f);
        EXPECT_LE(boxes[i].getMaxY(), size.height);
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            EXPECT_FALSE(overlap(boxes[i], boxes[j])) << "with " << j;
        }
    }

    Popup* popup = Popup::createWithNodeLarge(picture);
    ASSERT_NE(nullptr, popup);
    EXPECT_LE(size.width, popup->getContentArea().width);
    EXPECT_EQ(nullptr, popup->getScrollLayer());
    // Never shown: its update and the content's entrance still hold it.
    popup->cleanup();
}

} // namespace
} // namespace ashvale
