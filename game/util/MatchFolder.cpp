/*
 * Stores the player's choice of match folder in the configuration and answers questions about the
 * matches found there. Those answers come from the local multiplayer backend, which `service`
 * looks up afresh on each call, so they fall back to "unknown" whenever a different backend is
 * registered.
 */
#include "game/util/MatchFolder.h"

#include "framework/core/Log.h"
#include "framework/core/Platform.h"
#include "framework/services/cloudstorage/platform/CloudStorageBackendCloudKit.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"
#include "framework/services/multiplayer/platform/MultiplayerManager.h"

namespace ashvale {

std::string MatchFolder::current()
{
    return qvinternal::Platform::getConfigurationKey(qvplatform::MultiplayerBackendLocal::kFolderSetting, "");
}

bool MatchFolder::use(const std::string& folder)
{
    // A shared folder must take files of ours, as the cloud folder must.
    if (!folder.empty() && !qvplatform::CloudStorageBackendCloudKit::isUsableCloudFolder(folder)) {
        qvutil::logError("The match folder " + folder + " cannot be written; the folder stays " +
                         (current().empty() ? std::string("the default") : current()));
        return false;
    }
    // The setting is stored before the new login, so that signing in again already finds the new
    // folder.
    qvinternal::Platform::setConfigurationKey(qvplatform::MultiplayerBackendLocal::kFolderSetting, folder);
    qvinternal::Platform::saveConfiguration();
    qvutil::MultiplayerManager* multiplayer = qvutil::MultiplayerManager::sharedInstance();
    multiplayer->logout("");
    multiplayer->login("");
    return true;
}

int MatchFolder::localSide(const std::string& matchId)
{
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> local = service();
    if (!local) {
        return 0;
    }
    for (const qvplatform::LocalMatchFile& match : local->playerMatches()) {
        // An index of -1 stands both for another match and for a match this player has no part in;
        // either way the search goes on.
        const int me = match.matchId == matchId ? match.indexOfPlayer(local->playerId()) : -1;
        if (me >= 0) {
            const int64_t side = match.participants[me].factionMask;
            // Only a mask of exactly 1 or 2 names one side. A mask of 3, with both bits set, gives
            // 0, as does 0 itself.
            return side == 1 || side == 2 ? static_cast<int>(side) : 0;
        }
    }
    return 0;
}

int MatchFolder::variantOf(const std::string& matchId)
{
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> local = service();
    if (!local) {
        return -1;
    }
    for (const qvplatform::LocalMatchFile& match : local->playerMatches()) {
        if (match.matchId == matchId) {
            return match.variant;
        }
    }
    return -1;
}

std::shared_ptr<qvplatform::MultiplayerBackendLocal> MatchFolder::service()
{
    // The cast gives null when the registered backend is of another type, so callers must test the
    // result.
    return std::dynamic_pointer_cast<qvplatform::MultiplayerBackendLocal>(
        qvplatform::MultiplayerManager::backendFor("MultiplayerPlugin"));
}

void MatchFolder::startService()
{
    qvutil::MultiplayerManager::sharedInstance()->init();
    if (std::shared_ptr<qvplatform::MultiplayerBackendLocal> local = service()) {
        local->setChecksTurns(true);
    }
}

} // namespace ashvale
