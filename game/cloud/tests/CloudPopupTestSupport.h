#ifndef ASHVALE_CLOUD_TESTS_CLOUDPOPUPTESTSUPPORT_H
#define ASHVALE_CLOUD_TESTS_CLOUDPOPUPTESTSUPPORT_H

// A running scene with the frames of the cloud popups, cloud saving switched off.

#include <vector>

#include "engine/base/KTArray.h"
#include "game/cloud/AshvaleCloudManager.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/Popup.h"
#include "game/ui/tests/SettingsTestSupport.h"

namespace ashvale {
namespace test {

class CloudPopupSceneTest : public SettingsSceneTest
{
protected:
    void SetUp() override
    {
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
        profile->setCloudSaveEnabled(false);
        AshvaleCloudManager::purgeInstance();
    }

    void TearDown() override
    {
        SettingsSceneTest::TearDown();
        AshvaleCloudManager::purgeInstance();
    }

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

    static int popupsShown() { return int(layerChildren<Popup>().size()); }
};

} // namespace test
} // namespace ashvale

#endif
