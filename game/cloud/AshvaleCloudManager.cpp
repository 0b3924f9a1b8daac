#include "game/cloud/AshvaleCloudManager.h"

#include "game/cloud/CloudDataAdapter.h"
#include "game/profile/PlayerProfile.h"

namespace ashvale {

const std::string AshvaleCloudManager::MODULE_ID = "CloudStoragePlugin";
const std::string AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE = "ashvale.bundle";
const std::string AshvaleCloudManager::FILENAME_USERPROFILE = "profile";

// The singleton, destroyed at exit.
std::unique_ptr<AshvaleCloudManager> instance;

AshvaleCloudManager* AshvaleCloudManager::sharedInstance()
{
    if (instance == nullptr) {
        instance = std::make_unique<AshvaleCloudManager>();
    }
    return instance.get();
}

void AshvaleCloudManager::purgeInstance()
{
    instance.reset();
}

AshvaleCloudManager::AshvaleCloudManager() : ostrevia::CloudSyncManager(MODULE_ID, Flags()) {}

std::shared_ptr<CloudDataAdapter> AshvaleCloudManager::createDataAdapter(const std::string& snapshotName)
{
    return sharedAdapter<CloudDataAdapter>(this, snapshotName);
}

bool AshvaleCloudManager::isCloudStorageEnabled() const
{
    return PlayerProfile::sharedInstance()->getCloudSaveEnabled();
}

void AshvaleCloudManager::setCloudStorageEnabled(bool enabled)
{
    PlayerProfile::sharedInstance()->setCloudSaveEnabled(enabled);
    initCloudStorage();
}

} // namespace ashvale
