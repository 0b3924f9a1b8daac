/*
 * Gives each callback below an empty body, so that a subclass writes just the ones it cares about
 * and can still be instantiated as far as these callbacks go. No state is kept and no pointer that
 * arrives is stored or released. The override on each line turns a changed signature in the base
 * class into a compile error instead of a callback that silently stops being reached.
 */
#ifndef ASHVALE_PROFILE_MYSOCIALGAMINGDELEGATE_H
#define ASHVALE_PROFILE_MYSOCIALGAMINGDELEGATE_H

#include "framework/services/socialgaming/SocialGamingDelegate.h"

namespace ashvale {

// The game's social gaming delegate: every answer is ignored unless a subclass overrides it.
class MySocialgamingDelegate : public qvutil::SocialGamingDelegate {
public:
    using Player = qvutil::SocialGamingPlayer;
    using Request = qvutil::SocialGamingRequest;
    using Quest = qvutil::SocialGamingQuest;

    // An override should allow for a null player, as PlayerProfile::onLogin does before it asks
    // for the identifier.
    void onLogin(const std::string&, Player*) override {}
    void onLoginFailed(const std::string&) override {}
    void onLogout(const std::string&) override {}
    void onScoreSubmitted(const std::string&, const std::string&, uint64_t) override {}
    void onFailedToSubmitScore(const std::string&, const std::string&, uint64_t) override {}
    // The list is a const reference to pointers: an override cannot change the list itself, but it
    // can change the objects in it.
    void onScoresReceived(const std::string&, const std::string&,
                          const std::vector<qvutil::SocialGamingScore*>&) override
    {
    }
    void onFailedToReceiveScores(const std::string&, const std::string&) override {}
    void onAchievementsReceived(const std::string&, const std::vector<qvutil::SocialGamingAchievement*>&) override {}
    void onFailedToReceiveAchievements(const std::string&) override {}
    void onAchievementEarned(const std::string&, const std::string&) override {}
    void onAchievementSubmitted(const std::string&, const std::string&) override {}
    void onFailedToSubmitAchievement(const std::string&, const std::string&) override {}
    void onSocialGamingGUIFinished(const std::string&) override {}
    void onRequestSent(const std::string&) override {}
    void onFailedToSendRequest(const std::string&, bool) override {}
    void onRequestAccepted(const std::string&, Request*) override {}
    void onFailedToAcceptRequest(const std::string&, Request*) override {}
    void onRequestDismissed(const std::string&, Request*) override {}
    void onFailedToDismissRequest(const std::string&, Request*) override {}
    void onReceivedRequests(const std::string&, bool, const std::vector<Request*>&) override {}
    void onFailedToReceiveRequests(const std::string&, bool) override {}
    void onRequestReceived(const std::string&, Request*) override {}
    void onRequestRemoved(const std::string&, Request*) override {}
    void onRequestsSelected(const std::string&, const std::vector<Request*>&) override {}
    void onQuestsReceived(const std::string&, const std::vector<Quest*>&) override {}
    void onFailedToReceiveQuests(const std::string&) override {}
    void onQuestAccepted(const std::string&, Quest*) override {}
    // Unlike onQuestAccepted, a failure brings no Quest object, so an override has to manage with
    // the two strings.
    void onFailedToAcceptQuest(const std::string&, const std::string&) override {}
    void onQuestCompleted(const std::string&, Quest*) override {}
    void onQuestClaimed(const std::string&, Quest*) override {}
    void onFailedToClaimQuest(const std::string&, const std::string&) override {}
};

} // namespace ashvale

#endif
