/*
 * Gives the game one shared cloud manager and keeps its settings in two places: the on/off switch
 * in the player profile, the folder in the platform configuration. Nothing is cached here, so each
 * getter asks its store again. The folder methods are static and work without the manager having
 * been created. Choosing a folder only stores the setting, while changing the switch also runs the
 * storage setup.
 */
#include "game/cloud/AshvaleCloudManager.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Log.h"
#include "framework/core/Platform.h"
#include "framework/services/cloudstorage/platform/CloudStorageBackendCloudKit.h"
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
    // Built at the first call, and again at the first call after purgeInstance, so a pointer from
    // before a purge must not be kept.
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
    // Runs for false as well as true. The flag is stored first, so isCloudStorageEnabled already
    // gives the new value in here.
    initCloudStorage();
}

std::string AshvaleCloudManager::getCloudFolder()
{
    return qvinternal::Platform::getConfigurationKey(qvplatform::CloudStorageBackendCloudKit::kFolderSetting, "");
}

std::string AshvaleCloudManager::getCloudFolderInUse()
{
    return qvplatform::CloudStorageBackendCloudKit::cloudFolderOf(kite::KTFileUtils::sharedFileUtils()->getWritablePath());
}

bool AshvaleCloudManager::useCloudFolder(const std::string& folder)
{
    // An empty folder skips the test because it stands for the default. A refused one returns
    // before the configuration is touched.
    if (!folder.empty() && !qvplatform::CloudStorageBackendCloudKit::isUsableCloudFolder(folder)) {
        qvutil::logError("The cloud folder " + folder + " cannot be written; the folder stays " +
                         (getCloudFolder().empty() ? std::string("the default") : getCloudFolder()));
        return false;
    }
    qvinternal::Platform::setConfigurationKey(qvplatform::CloudStorageBackendCloudKit::kFolderSetting, folder);
    qvinternal::Platform::saveConfiguration();
    return true;
}

} // namespace ashvale
