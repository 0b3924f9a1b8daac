#ifndef ASHVALE_CLOUD_ASHVALECLOUDMANAGER_H
#define ASHVALE_CLOUD_ASHVALECLOUDMANAGER_H

#include "game/util/CloudSyncManager.h"

#include <memory>
#include <string>

namespace ashvale {

class CloudDataAdapter;

// The game's cloud-save connection: the library's manager on the module "CloudStoragePlugin",
// with cloud saving switched by the player profile. The cloud popups take their adapter here.
class AshvaleCloudManager : public ostrevia::CloudSyncManager
{
public:
    static const std::string MODULE_ID;
    static const std::string FILENAME_SAVEGAME_BUNDLE;
    static const std::string FILENAME_USERPROFILE;

    static AshvaleCloudManager* sharedInstance();
    // Destroys the singleton (at exit, and between tests).
    static void purgeInstance();

    AshvaleCloudManager();

    // One adapter per name while somebody holds it.
    std::shared_ptr<CloudDataAdapter> createDataAdapter(const std::string& snapshotName);

    bool isCloudStorageEnabled() const override;
    // Switching it on also starts the cloud storage, so that requests are answered.
    void setCloudStorageEnabled(bool enabled) override;
    // The folder the player chose for the cloud ("cloudstorage.folder" of "framework.plist"); empty
    // for the default folder in the writable folder.
    static std::string getCloudFolder();
    // The folder the cloud is in now, the default one included: what a player is told.
    static std::string getCloudFolderInUse();
    // Keeps `folder` (an absolute path; empty for the default) when it can be written, made when
    // missing; the next cloud operation uses it. False, and the setting unchanged, otherwise.
    static bool useCloudFolder(const std::string& folder);

    // The cloud folder needs no sign-in.
    bool isLoggedIn() const override { return true; }
};

} // namespace ashvale

#endif
