/*
 * A social gaming connector whose operations all do nothing. Each call returns at once, keeps no
 * state and reports neither success nor failure, so a caller must not wait for an answer before
 * going on. As nothing is stored, calls may come in any order and any number, for example a logout
 * without a login.
 */
#include "framework/services/socialgaming/SocialGamingBackendDummy.h"

#include "framework/services/socialgaming/SocialGamingManager.h"

namespace qvinternal {

// Hands the base the module's identifier and the type name "dummy", with default platform data.
SocialGamingBackendDummy::SocialGamingBackendDummy(const std::string& moduleIdentifier)
    : SocialGamingConnector(moduleIdentifier, "dummy", "", PlatformData())
{
}

void SocialGamingBackendDummy::login() {}

void SocialGamingBackendDummy::logout() {}

// Parameter names stay as comments here and below, which documents the arguments without
// unused-parameter warnings.
void SocialGamingBackendDummy::requestImage(const std::string& /*identifier*/,
                                            qvutil::SocialGamingTypes::ImageRequestType /*type*/,
                                            const std::string& /*location*/)
{
}

void SocialGamingBackendDummy::sendScore(const std::string& /*leaderboardId*/, unsigned long long /*score*/) {}

void SocialGamingBackendDummy::requestScores(const std::string& /*leaderboardId*/,
                                             qvutil::SocialGamingTypes::LeaderboardContext /*context*/,
                                             qvutil::SocialGamingTypes::LeaderboardTimescope /*timescope*/,
                                             bool /*includePlayer*/)
{
}

void SocialGamingBackendDummy::showLeaderboard(const std::string& /*leaderboardId*/,
                                               qvutil::SocialGamingTypes::LeaderboardContext /*context*/,
                                               qvutil::SocialGamingTypes::LeaderboardTimescope /*timescope*/)
{
}

void SocialGamingBackendDummy::unlockAchievement(const std::string& /*achievementId*/, bool /*forceSend*/) {}

void SocialGamingBackendDummy::setAchievementProgress(const std::string& /*achievementId*/, unsigned int /*steps*/,
                                                      bool /*forceSend*/)
{
}

void SocialGamingBackendDummy::showAchievements() {}

// No list is delivered, not even an empty one.
void SocialGamingBackendDummy::requestAchievements() {}

void SocialGamingBackendDummy::showRequests() {}

// The data and image pointers are neither read nor freed, so null is fine with any length and the
// buffers remain the caller's.
void SocialGamingBackendDummy::sendRequest(qvutil::SocialGamingRequest::Type /*type*/, const char* /*data*/,
                                           unsigned long /*dataLength*/, const unsigned char* /*image*/,
                                           unsigned long /*imageLength*/, const std::string& /*text*/)
{
}

void SocialGamingBackendDummy::getRequests(bool /*includeSent*/) {}

void SocialGamingBackendDummy::acceptRequest(const std::string& /*requestId*/) {}

void SocialGamingBackendDummy::dismissRequest(const std::string& /*requestId*/) {}

void SocialGamingBackendDummy::showQuest(const std::string& /*questId*/) {}

void SocialGamingBackendDummy::showQuests() {}

void SocialGamingBackendDummy::getQuests() {}

void SocialGamingBackendDummy::acceptQuest(const std::string& /*questId*/) {}

// No claim is recorded, so repeating one with the same ids makes no difference.
void SocialGamingBackendDummy::claimQuest(const std::string& /*questId*/, const std::string& /*claimId*/) {}

void SocialGamingBackendDummy::sendQuestEvent(const std::string& /*eventId*/, int /*increment*/) {}

}  // namespace qvinternal
