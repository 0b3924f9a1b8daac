/*
 * Passes what the rules and the profile ask for on to the framework's managers, the sound system
 * or the profile itself. One object serves both interfaces, and it keeps no state, so the answers
 * come fresh from the owner of the data on each call. The two lookups that can fail report it
 * through their result and fill the caller's string only on success.
 */
#include "game/scenes/AppServices.h"

#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/services/input/InputManager.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "framework/services/socialgaming/SocialGamingPlayer.h"
#include "framework/services/socialgaming/platform/LocalGameService.h"
#include "game/core/Utility.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/IOSUtils.h"
#include "game/ui/SceneHelpers.h"
#include "game/sound/SoundSystem.h"

namespace ashvale {

namespace {
// Lives in static storage, so the pointers that install hands out need no owner and nobody may
// delete them.
AppServices services;
}

void AppServices::install()
{
    Utility::setServices(&services);
    PlayerProfile::setServices(&services);
    // The developer's achievement reset clears the local game service's record of the player.
    IOSUtils::setAchievementResetHandler(
        []() { qvplatform::LocalGameService::sharedInstance()->resetAchievements(nullptr); });
}

void AppServices::uninstall()
{
    // Takes back the three registrations of install, so neither class keeps a pointer to the
    // services and the reset handler is gone as well.
    Utility::setServices(nullptr);
    PlayerProfile::setServices(nullptr);
    IOSUtils::setAchievementResetHandler(nullptr);
}

void AppServices::pauseSound()
{
    SoundSystem::pause();
}

void AppServices::resumeSound()
{
    SoundSystem::resume();
}

void AppServices::setControllerDispatchEvents(bool dispatch)
{
    qvutil::InputManager::sharedInstance()->setDispatchEvents(dispatch);
}

void AppServices::resetControllerDevices()
{
    resetConnectedDevices();
}

void AppServices::setKeepScreenOn(bool keepOn)
{
    qvutil::Framework::setKeepScreenOn(keepOn);
}

std::string AppServices::getOnlineParticipantId()
{
    return PlayerProfile::sharedInstance()->getOnlineParticipantId();
}

bool AppServices::getParticipantPlayerIdentifier(const std::string& matchId, const std::string& participantId,
                                                 std::string& playerIdentifier)
{
    const qvutil::MultiplayerParticipant* participant =
        qvutil::MultiplayerManager::sharedInstance()->getPlayerFromParticipantId(matchId, participantId);
    // An id that the match does not know gives false, and playerIdentifier keeps what the caller
    // put there.
    if (participant == nullptr) {
        return false;
    }
    playerIdentifier = participant->getPlayerIdentifier();
    return true;
}

std::string AppServices::getLanguageString(const std::string& key)
{
    return qvutil::Language::getString(key);
}

void AppServices::tellPlayer(const std::string& text)
{
    qvutil::Framework::displayToast(text, qvutil::Framework::TOAST_LONG);
}

bool AppServices::getActivePlayerName(std::string& name)
{
    qvutil::SocialGamingPlayer* player = qvutil::SocialGamingManager::sharedInstance()->getActivePlayer("");
    // With no active player the name stays untouched, so a caller can preset a fallback before
    // asking.
    if (player == nullptr) {
        return false;
    }
    name = player->getPlayerName();
    return true;
}

}  // namespace ashvale
