/*
 * Answers social gaming operations inside the process by posting the callback that a real service
 * would send. Each method turns its arguments into texts and hands them to fireNativeCallback of
 * the base, which adds the module identifier and queues them for the manager. Scores, progress and
 * quests are not kept between calls, so an answer depends only on the arguments and on the
 * achievement table that create() loads. Logout and quest events post nothing.
 */
#include "framework/services/socialgaming/SocialGamingBackendOffline.h"

#include "framework/services/socialgaming/SocialGamingManager.h"

#include <string>

namespace qvinternal {

SocialGamingBackendOffline::SocialGamingBackendOffline(const std::string& moduleIdentifier,
                                                       const std::string& backendType)
    : SocialGamingConnectorCpp(moduleIdentifier, backendType, "")
{
    // Runs while the object is still under construction, so the call reaches this class's login()
    // even if a subclass overrides it. The base has already set the module identifier that the
    // callbacks carry; the achievement table is still empty, but login() does not use it.
    login();
}

// The anonymous player's record, then the sign-in that names it.
void SocialGamingBackendOffline::login()
{
    fireNativeCallback(SOCIALGAMING_CALLBACK_CREATE_PLAYER, "", "", "");
    fireNativeCallback(SOCIALGAMING_CALLBACK_LOGIN, "");
}

// Posts no callback, so nothing here undoes the sign-in made by the constructor.
void SocialGamingBackendOffline::logout() {}

// No picture: the waiting containers lose their loading sprite.
void SocialGamingBackendOffline::requestImage(const std::string& identifier,
                                              qvutil::SocialGamingTypes::ImageRequestType type,
                                              const std::string& /*location*/)
{
    fireNativeCallback(SOCIALGAMING_CALLBACK_IMAGE_LOADED, identifier, std::to_string(type), "width", "height");
}

void SocialGamingBackendOffline::sendScore(const std::string& leaderboardId, unsigned long long score)
{
    // The decimal text holds the whole unsigned 64-bit range; nothing compares the score with an
    // earlier one.
    fireNativeCallback(SOCIALGAMING_CALLBACK_SCORE_SUBMITTED, leaderboardId, std::to_string(score));
}

void SocialGamingBackendOffline::requestScores(const std::string& leaderboardId,
                                               qvutil::SocialGamingTypes::LeaderboardContext /*context*/,
                                               qvutil::SocialGamingTypes::LeaderboardTimescope /*timescope*/,
                                               bool /*includePlayer*/)
{
    // Only the leaderboard identifier is sent, with no score entries after it, whatever context,
    // timescope or player option was asked for.
    fireNativeCallback(SOCIALGAMING_CALLBACK_SCORES_RECEIVED, leaderboardId);
}

void SocialGamingBackendOffline::showLeaderboard(const std::string& /*leaderboardId*/,
                                                 qvutil::SocialGamingTypes::LeaderboardContext /*context*/,
                                                 qvutil::SocialGamingTypes::LeaderboardTimescope /*timescope*/)
{
    // No view opens, so its end is reported straight away and a caller that waits for the view to
    // close can go on.
    fireNativeCallback(SOCIALGAMING_CALLBACK_GUI_FINISHED);
}

// Neither looks up the identifier nor remembers the unlock, so a second call posts the same
// callback again.
void SocialGamingBackendOffline::unlockAchievement(const std::string& achievementId, bool /*forceSend*/)
{
    fireNativeCallback(SOCIALGAMING_CALLBACK_ACHIEVEMENT_EARNED, achievementId);
}

// Treats steps as the total reached, not as an addition. With 10 steps required, 9 posts the
// submitted callback and 10 the earned one. An identifier that is not configured counts as
// requiring 1, so 0 is submitted and 1 is earned.
void SocialGamingBackendOffline::setAchievementProgress(const std::string& achievementId, unsigned int steps,
                                                        bool forceSend)
{
    const int32_t required = getAchievementRequiredSteps(achievementId);
    // The test for zero or less must come before the cast: a requirement of -1 would become the
    // largest unsigned value and never be reached.
    if (required <= 0 || steps >= static_cast<unsigned int>(required)) {
        unlockAchievement(achievementId, forceSend);
    } else {
        fireNativeCallback(SOCIALGAMING_CALLBACK_ACHIEVEMENT_SUBMITTED, achievementId);
    }
}

void SocialGamingBackendOffline::showAchievements()
{
    fireNativeCallback(SOCIALGAMING_CALLBACK_GUI_FINISHED);
}

// Nothing is stored: every achievement reports no progress.
void SocialGamingBackendOffline::requestAchievements()
{
    // Stays empty when no achievement is configured; the callback is still posted, so the request
    // gets an answer.
    std::vector<std::string> arguments;
    for (const auto& [gameId, info] : getAllAchievements()) {
        // Four texts per achievement, in map order: game identifier, current steps, required
        // steps, earned flag. A requirement of 5 gives "0", "5", "0" after the identifier. A
        // requirement of 0 gives "0", "0", "1", as setAchievementProgress also treats it as
        // reached.
        arguments.insert(arguments.end(), {gameId, "0", std::to_string(info.requiredSteps),
                                           info.requiredSteps < 1 ? "1" : "0"});
    }
    // Picks the vector overload over the template, since both fit equally and a non-template wins,
    // so each element becomes one argument.
    fireNativeCallback(SOCIALGAMING_CALLBACK_ACHIEVEMENTS_RECEIVED, arguments);
}

void SocialGamingBackendOffline::showRequests()
{
    fireNativeCallback(SOCIALGAMING_CALLBACK_GUI_FINISHED);
}

void SocialGamingBackendOffline::sendRequest(qvutil::SocialGamingRequest::Type /*type*/, const char* /*data*/,
                                             unsigned long /*dataLength*/, const unsigned char* /*image*/,
                                             unsigned long /*imageLength*/, const std::string& /*text*/)
{
    // Neither payload nor image is read, so their pointers and lengths have no effect here.
    fireNativeCallback(SOCIALGAMING_CALLBACK_FAILED_TO_SEND_REQUEST, "0");
}

void SocialGamingBackendOffline::getRequests(bool includeSent)
{
    // Echoes includeSent, so the failure can be matched to the kind of query made.
    fireNativeCallback(SOCIALGAMING_CALLBACK_FAILED_TO_RECEIVE_REQUESTS, includeSent ? "1" : "0");
}

void SocialGamingBackendOffline::acceptRequest(const std::string& requestId)
{
    fireNativeCallback(SOCIALGAMING_CALLBACK_FAILED_TO_ACCEPT_REQUEST, requestId);
}

void SocialGamingBackendOffline::dismissRequest(const std::string& requestId)
{
    fireNativeCallback(SOCIALGAMING_CALLBACK_FAILED_TO_DISMISS_REQUEST, requestId);
}

void SocialGamingBackendOffline::showQuest(const std::string& /*questId*/)
{
    fireNativeCallback(SOCIALGAMING_CALLBACK_GUI_FINISHED);
}

void SocialGamingBackendOffline::showQuests()
{
    fireNativeCallback(SOCIALGAMING_CALLBACK_GUI_FINISHED);
}

void SocialGamingBackendOffline::getQuests()
{
    fireNativeCallback(SOCIALGAMING_CALLBACK_FAILED_TO_LOAD_QUESTS);
}

void SocialGamingBackendOffline::acceptQuest(const std::string& questId)
{
    fireNativeCallback(SOCIALGAMING_CALLBACK_FAILED_TO_ACCEPT_QUEST, questId);
}

void SocialGamingBackendOffline::claimQuest(const std::string& questId, const std::string& /*claimId*/)
{
    // The answer names the quest only; the claim identifier is dropped.
    fireNativeCallback(SOCIALGAMING_CALLBACK_FAILED_TO_CLAIM_QUEST, questId);
}

// Silent by design of the interface: SocialGamingDelegate has no method that answers a quest
// event.
void SocialGamingBackendOffline::sendQuestEvent(const std::string& /*eventId*/, int /*increment*/) {}

}  // namespace qvinternal
