/*
 * Fills the CloudLinks hooks with functions that reach the cloud manager and the popups only when
 * called, so installing them starts nothing.
 */
#include "game/cloud/CloudWiring.h"

#include "game/cloud/AshvaleCloudManager.h"
#include "game/cloud/CloudSyncSettingsPopup.h"
#include "game/cloud/InitialCloudsyncPopup.h"
#include "game/scenes/CloudLinks.h"

namespace ashvale {

void CloudWiring::install()
{
    CloudLinks::start = [] { AshvaleCloudManager::sharedInstance()->initCloudStorage(); };
    CloudLinks::stop = [] { AshvaleCloudManager::purgeInstance(); };
    CloudLinks::showSettings = [] { CloudSyncSettingsPopup::create(); };
    // False tells the caller that no popup came up and that `then` will not be called.
    CloudLinks::offerSync = [](MainMenu* menu, CloudLinks::MenuCallback then) {
        return InitialCloudsyncPopup::create(menu, then) != nullptr;
    };
}

namespace {

struct CloudWiringAtStart {
    CloudWiringAtStart() { CloudWiring::install(); }
} cloudWiringAtStart;

} // namespace

} // namespace ashvale
