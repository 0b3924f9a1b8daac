#ifndef ASHVALE_CLOUD_TESTS_CLOUDPOPUPTESTSUPPORT_H
#define ASHVALE_CLOUD_TESTS_CLOUDPOPUPTESTSUPPORT_H

// A running scene with the frames of the cloud popups, cloud saving switched off.

#include <vector>

#include "engine/base/KTArray.h"
#include "game/cloud/AshvaleCloudManager.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/Popup.h"
#include "game/ui/tests/SettingsTestSupport.h"

namespace ashvale {
namespace test {

class CloudPopupSceneTest : public SettingsSceneTest
{
protected:
    void SetUp() override
    {
        // The base comes first because `profile`, used below, is ready only after it.
        SettingsSceneTest::SetUp();
        for (const char* name : {"ButtonLongEdge", "ButtonLongEdgeSelect", "ButtonLongEdgePressed"}) {
            addFrame(name, 12, 32);
        }
        for (const char* name : {"ButtonLongBody", "ButtonLongBodySelect", "ButtonLongBodyPressed"}) {
            addFrame(name, 16, 32);
        }
        for (const char* name : {"PopupLarge_01", "PopupLarge_04"}) {
            addFrame(name, 400, 20);
        }
        addFrame("PopupLarge_02", 400, 40);
        addFrame("PopupLarge_03", 400, 40);
        for (const char* name : {"IconCancel", "IconCancelPressed", "SpinnerInner", "SpinnerOuter", "cloudsaveIconDate",
                                 "cloudsaveIconTime", "cloudsaveIconGold", "cloudsaveIconDevice",
                                 "cloudsaveIconRank"}) {
            addFrame(name, 20, 20);
        }
        addFrame("cloudsaveBackground", 60, 60);
        addFrame("CloudSaved", 64, 48);
        // Switched off before the purge, so that a manager created later in the test starts with
        // the setting already in place.
        profile->setCloudSaveEnabled(false);
        AshvaleCloudManager::purgeInstance();
    }

    void TearDown() override
    {
        // The scene is taken down before the manager is dropped, so what the scene still holds
        // goes first.
        SettingsSceneTest::TearDown();
        AshvaleCloudManager::purgeInstance();
    }

    // Looks at direct children of the layer, in their order there. The dynamic cast also accepts
    // derived classes, so asking for CloudSyncPopup finds conflict popups too. The pointers are
    // borrowed: frames run afterwards may remove the nodes behind them.
    template <class Kind>
    static std::vector<Kind*> layerChildren()
    {
        std::vector<Kind*> found;
        kite::KTArray* children = NotificationManager::sharedInstance()->getChildren();
        for (unsigned index = 0; children != nullptr && index < children->count(); ++index) {
            if (auto* child = dynamic_cast<Kind*>(children->objectAtIndex(index))) {
                found.push_back(child);
            }
        }
        return found;
    }

    // Counts frames, not cloud popups: a cloud popup without a frame adds nothing, and a closing
    // frame counts until it has left the layer.
    static int popupsShown() { return int(layerChildren<Popup>().size()); }

    // `node`'s box on the screen.
    static kite::KTRect screenRect(kite::KTNode* node)
    {
        const kite::KTSize size = node->getContentSize();
        // Both corners are converted rather than the size, so the scale of the node and its
        // parents is included: 100 units at scale 2 come out 200 wide. This holds for nodes that
        // are not rotated.
        const kite::KTPoint low = node->convertToWorldSpace(kite::KTPoint(0.0f, 0.0f));
        const kite::KTPoint high = node->convertToWorldSpace(kite::KTPoint(size.width, size.height));
        return kite::KTRect(low.x, low.y, high.x - low.x, high.y - low.y);
    }

    static bool overlap(const kite::KTRect& a, const kite::KTRect& b)
    {
        // Strict comparisons, so boxes that merely touch do not overlap: 0 to 10 and 10 to 20 are
        // apart.
        return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
               b.getMinY() < a.getMaxY();
    }

    // The two saves of a shown choice stand whole on the frame's paper, apart, and none of the
    // frame's side buttons covers either of them.
    static void expectBothSavesWholeOnTheFrame(Popup* frame, kite::KTNode* local, kite::KTNode* cloud)
    {
        const kite::KTRect paper = screenRect(frame->getFrameNode());
        const kite::KTRect boxes[] = {screenRect(local), screenRect(cloud)};
        for (const kite::KTRect& box : boxes) {
            // Half a unit of slack on each edge absorbs rounding from the conversion to screen
            // coordinates.
            EXPECT_GE(box.getMinX(), paper.getMinX() - 0.5f) << "a box out at the frame's left";
            EXPECT_LE(box.getMaxX(), paper.getMaxX() + 0.5f) << "a box out at the frame's right";
            EXPECT_GE(box.getMinY(), paper.getMinY() - 0.5f) << "a box out at the frame's bottom";
            EXPECT_LE(box.getMaxY(), paper.getMaxY() + 0.5f) << "a box out at the frame's top";
            for (const std::vector<MenuButtonSprite*>* side : {&frame->getLeftButtons(), &frame->getRightButtons()}) {
                for (MenuButtonSprite* button : *side) {
                    // A hidden button may lie over a box, since it covers nothing the player sees.
                    EXPECT_FALSE(button->isVisible() && overlap(screenRect(button), box)) << "a side button over a box";
                }
            }
        }
        EXPECT_FALSE(overlap(boxes[0], boxes[1])) << "the boxes over each other";
    }
};

} // namespace test
} // namespace ashvale

#endif
