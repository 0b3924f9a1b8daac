/*
 * Forwards social gaming operations to the C-style functions of the platform layer. Each call puts
 * the module identifier first, so that one set of functions can serve several modules, and passes
 * strings as C strings. No state is added and no result is returned here. The string pointers are
 * borrowed from the caller's objects, so the platform side has to copy whatever it needs after the
 * call.
 */
#include "framework/services/socialgaming/SocialGamingConnectorObjC.h"

#include "framework/services/socialgaming/SocialGamingManager.h"
#include "framework/services/socialgaming/platform/SocialGamingManager.h"

namespace qvinternal {

// The four bridge functions cover configuring, creating, initialising and disposing of the module.
// They are handed to the generic base, so none of the operations below calls them.
SocialGamingConnectorObjC::SocialGamingConnectorObjC(const std::string& moduleIdentifier,
                                                     const std::string& backendType, const std::string& platformClass)
    : SocialGamingConnector(moduleIdentifier, backendType, platformClass,
                            PlatformData::bridge(SocialGamingManager_configure, SocialGamingManager_createModule,
                                                 SocialGamingManager_initModule, SocialGamingManager_disposeModule))
{
}

void SocialGamingConnectorObjC::login()
{
    SocialGamingManager_login(moduleIdentifier.c_str());
}

void SocialGamingConnectorObjC::logout()
{
    // Leaves the quest cache of the base alone: quests received before the logout can still be
    // read until the connector is destroyed.
    SocialGamingManager_logout(moduleIdentifier.c_str());
}

void SocialGamingConnectorObjC::requestImage(const std::string& identifier,
                                             qvutil::SocialGamingTypes::ImageRequestType type,
                                             const std::string& location)
{
    SocialGamingManager_requestImage(moduleIdentifier.c_str(), identifier.c_str(), type, location.c_str());
}

void SocialGamingConnectorObjC::sendScore(const std::string& leaderboardId, unsigned long long score)
{
    // The score goes over as a number, whereas the offline backend turns it into text for its
    // callback.
    SocialGamingManager_sendScore(moduleIdentifier.c_str(), leaderboardId.c_str(), score);
}

void SocialGamingConnectorObjC::requestScores(const std::string& leaderboardId,
                                              qvutil::SocialGamingTypes::LeaderboardContext context,
                                              qvutil::SocialGamingTypes::LeaderboardTimescope timescope,
                                              bool includePlayer)
{
    // Context and timescope are passed on as they are, so both sides must agree on the values of
    // these enumerations.
    SocialGamingManager_requestScores(moduleIdentifier.c_str(), leaderboardId.c_str(), context, timescope,
                                      includePlayer);
}

void SocialGamingConnectorObjC::showLeaderboard(const std::string& leaderboardId,
                                                qvutil::SocialGamingTypes::LeaderboardContext context,
                                                qvutil::SocialGamingTypes::LeaderboardTimescope timescope)
{
    SocialGamingManager_showLeaderboard(moduleIdentifier.c_str(), leaderboardId.c_str(), context, timescope);
}

void SocialGamingConnectorObjC::unlockAchievement(const std::string& achievementId, bool forceSend)
{
    // Hands forceSend to the platform, unlike the offline backend, which ignores it.
    SocialGamingManager_unlockAchievement(moduleIdentifier.c_str(), achievementId.c_str(), forceSend);
}

void SocialGamingConnectorObjC::setAchievementProgress(const std::string& achievementId, unsigned int steps,
                                                       bool forceSend)
{
    // The bridge takes a signed count, so steps has to fit in an int, at most 2147483647 where
    // that has 32 bits.
    SocialGamingManager_setAchievementProgress(moduleIdentifier.c_str(), achievementId.c_str(),
                                               static_cast<int>(steps), forceSend);
}

void SocialGamingConnectorObjC::showAchievements()
{
    SocialGamingManager_showAchievements(moduleIdentifier.c_str());
}

void SocialGamingConnectorObjC::requestAchievements()
{
    SocialGamingManager_requestAchievements(moduleIdentifier.c_str());
}

void SocialGamingConnectorObjC::showRequests()
{
    SocialGamingManager_showRequests(moduleIdentifier.c_str());
}

void SocialGamingConnectorObjC::sendRequest(qvutil::SocialGamingRequest::Type type, const char* data,
                                            unsigned long dataLength, const unsigned char* image,
                                            unsigned long imageLength, const std::string& text)
{
    // The order differs from this method's own: each length comes before its pointer, for the
    // payload and for the image. The lengths become int, so each buffer must stay within that
    // range. The payload goes with its length and may contain zero bytes, but the text ends at its
    // first one.
    SocialGamingManager_sendRequest(moduleIdentifier.c_str(), type, static_cast<int>(dataLength), data,
                                    static_cast<int>(imageLength), image, text.c_str());
}

void SocialGamingConnectorObjC::getRequests(bool flag)
{
    // The flag is the includeSent argument of the base declaration.
    SocialGamingManager_getRequests(moduleIdentifier.c_str(), flag);
}

void SocialGamingConnectorObjC::acceptRequest(const std::string& requestId)
{
    SocialGamingManager_acceptRequest(moduleIdentifier.c_str(), requestId.c_str());
}

void SocialGamingConnectorObjC::dismissRequest(const std::string& requestId)
{
    SocialGamingManager_dismissRequest(moduleIdentifier.c_str(), requestId.c_str());
}

void SocialGamingConnectorObjC::showQuest(const std::string& questId)
{
    // Uses the same platform function as showQuests, so a change to that function or its arguments
    // affects both methods.
    SocialGamingManager_showQuests(moduleIdentifier.c_str(), questId.c_str());
}

void SocialGamingConnectorObjC::showQuests()
{
    SocialGamingManager_showQuests(moduleIdentifier.c_str(), "");
}

void SocialGamingConnectorObjC::getQuests()
{
    // Only starts the loading. The quests are read later from the cache of the base, through
    // getQuest or getKnownQuests, once createQuest has stored them.
    SocialGamingManager_loadQuests(moduleIdentifier.c_str());
}

void SocialGamingConnectorObjC::acceptQuest(const std::string& questId)
{
    SocialGamingManager_acceptQuest(moduleIdentifier.c_str(), questId.c_str());
}

void SocialGamingConnectorObjC::claimQuest(const std::string& questId, const std::string& claimId)
{
    // Three strings in a row: module, quest, claim. Swapping two of them would still compile, so
    // keep the order when editing.
    SocialGamingManager_claimQuest(moduleIdentifier.c_str(), questId.c_str(), claimId.c_str());
}

void SocialGamingConnectorObjC::sendQuestEvent(const std::string& eventId, int increment)
{
    // The increment is signed and goes through unchecked, zero and negative values included.
    SocialGamingManager_sendQuestEvent(moduleIdentifier.c_str(), eventId.c_str(), increment);
}

}  // namespace qvinternal
