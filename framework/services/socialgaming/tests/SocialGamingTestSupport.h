/*
 * Helpers for the social gaming tests: they step the framework frame by frame and turn delegate
 * callbacks into text. A test adds a SocialGamingRecorder as a delegate, acts on the manager, runs
 * frames so that queued answers arrive, and compares the lines from take with the ones it expects.
 * The name overloads and names give the objects in those callbacks a short text form. Since the
 * text is built during the callback, the recorder keeps no pointer to a player, request or quest.
 */
#pragma once

#include "framework/core/Framework.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/socialgaming/SocialGamingAchievement.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "framework/services/socialgaming/SocialGamingPlayer.h"
#include "framework/services/socialgaming/SocialGamingQuest.h"
#include "framework/services/socialgaming/SocialGamingScore.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qvtest {

using Strings = std::vector<std::string>;

// One frame as the frame driver runs it: the per-frame queue, then the platform's main queue.
inline void runFrame()
{
    // The order matters when counting frames: what this queue posts to the main queue can run in
    // the same frame, while what the main queue posts back here waits for the next one.
    qvutil::Framework::processFrameworkUpdates();
    qvplatform::MainQueue::run();
}

// Frames enough for the shipped module's sign-in to be answered: its set-up task, the local
// service's sign-in task, then the answers.
inline void runSignInFrames()
{
    // One pass for each of the three steps above; a sign-in with a further step needs a higher
    // bound here.
    for (int frame = 0; frame < 3; ++frame) {
        runFrame();
    }
}

// A null object becomes the text "null", so a callback without a player gives a readable line
// instead of a crash. The overloads for requests and quests do the same.
inline std::string name(qvutil::SocialGamingPlayer* player)
{
    return player != nullptr ? player->getPlayerName() : "null";
}
inline std::string name(qvutil::SocialGamingRequest* request)
{
    return request != nullptr ? request->getIdentifier() : "null";
}
// Shows identifier and name, so id q with the name Quest gives "q:Quest".
inline std::string name(qvutil::SocialGamingQuest* quest)
{
    return quest != nullptr ? quest->questIdentifier + ":" + quest->name : "null";
}
// Puts a space in front of each entry, so requests a and b give " a b" and an empty list gives
// nothing; callers append the result straight to a word. The name overloads must stay above this
// template: they live in another namespace than their argument types, so later ones would not be
// found.
template <typename T>
std::string names(const std::vector<T*>& list)
{
    std::string text;
    for (T* entry : list) {
        text += " " + name(entry);
    }
    return text;
}

// Writes every callback as one line: its name and its values.
class SocialGamingRecorder : public qvutil::SocialGamingDelegate {
public:
    using Player = qvutil::SocialGamingPlayer;
    using Request = qvutil::SocialGamingRequest;
    using Quest = qvutil::SocialGamingQuest;

    // Here name means the free functions above; a member called name would hide them from these
    // methods.
    void onLogin(const std::string& m, Player* p) override { add(m, "login " + name(p)); }
    void onLoginFailed(const std::string& m) override { add(m, "loginFailed"); }
    void onLogout(const std::string& m) override { add(m, "logout"); }
    void onScoreSubmitted(const std::string& m, const std::string& l, uint64_t s) override
    {
        add(m, "scoreSubmitted " + l + " " + std::to_string(s));
    }
    void onFailedToSubmitScore(const std::string& m, const std::string& l, uint64_t s) override
    {
        add(m, "failedToSubmitScore " + l + " " + std::to_string(s));
    }
    void onScoresReceived(const std::string& m, const std::string& l,
                          const std::vector<qvutil::SocialGamingScore*>& scores) override
    {
        // A score's player may be null, but an entry of the list may not. A score of 10 by Anna on
        // l gives "scores l Anna=10".
        std::string text = "scores " + l;
        for (auto* score : scores) {
            text += " " + name(score->player) + "=" + std::to_string(score->score);
        }
        add(m, text);
    }
    void onFailedToReceiveScores(const std::string& m, const std::string& l) override { add(m, "failedScores " + l); }
    void onAchievementsReceived(const std::string& m,
                                const std::vector<qvutil::SocialGamingAchievement*>& achievements) override
    {
        // Steps are written as current/total, then + for unlocked or - for locked, so 3 of 5 steps
        // on a gives "a:3/5-".
        std::string text = "achievements";
        for (auto* a : achievements) {
            text += " " + a->identifier + ":" + std::to_string(a->currentSteps) + "/" +
                    std::to_string(a->totalSteps) + (a->unlocked ? "+" : "-");
        }
        add(m, text);
    }
    void onFailedToReceiveAchievements(const std::string& m) override { add(m, "failedAchievements"); }
    void onAchievementEarned(const std::string& m, const std::string& a) override { add(m, "earned " + a); }
    void onAchievementSubmitted(const std::string& m, const std::string& a) override { add(m, "submitted " + a); }
    void onFailedToSubmitAchievement(const std::string& m, const std::string& a) override
    {
        add(m, "failedToSubmit " + a);
    }
    void onSocialGamingGUIFinished(const std::string& m) override { add(m, "guiFinished"); }
    void onRequestSent(const std::string& m) override { add(m, "requestSent"); }
    void onFailedToSendRequest(const std::string& m, bool f) override { add(m, "failedToSend " + flag(f)); }
    void onRequestAccepted(const std::string& m, Request* r) override { add(m, "accepted " + name(r)); }
    void onFailedToAcceptRequest(const std::string& m, Request* r) override { add(m, "failedToAccept " + name(r)); }
    void onRequestDismissed(const std::string& m, Request* r) override { add(m, "dismissed " + name(r)); }
    void onFailedToDismissRequest(const std::string& m, Request* r) override
    {
        add(m, "failedToDismiss " + name(r));
    }
    void onReceivedRequests(const std::string& m, bool f, const std::vector<Request*>& list) override
    {
        // No space is needed between the two parts, as names brings its own: a true f and request
        // r give "receivedRequests 1 r".
        add(m, "receivedRequests " + flag(f) + names(list));
    }
    void onFailedToReceiveRequests(const std::string& m, bool f) override { add(m, "failedRequests " + flag(f)); }
    void onRequestReceived(const std::string& m, Request* r) override { add(m, "requestReceived " + name(r)); }
    void onRequestRemoved(const std::string& m, Request* r) override { add(m, "requestRemoved " + name(r)); }
    void onRequestsSelected(const std::string& m, const std::vector<Request*>& list) override
    {
        add(m, "selected" + names(list));
    }
    void onQuestsReceived(const std::string& m, const std::vector<Quest*>& list) override
    {
        add(m, "quests" + names(list));
    }
    void onFailedToReceiveQuests(const std::string& m) override { add(m, "failedQuests"); }
    void onQuestAccepted(const std::string& m, Quest* q) override { add(m, "questAccepted " + name(q)); }
    // A failed quest call reports the identifier alone, so its line lacks the ":name" part that
    // questAccepted has.
    void onFailedToAcceptQuest(const std::string& m, const std::string& q) override
    {
        add(m, "failedToAcceptQuest " + q);
    }
    void onQuestCompleted(const std::string& m, Quest* q) override { add(m, "questCompleted " + name(q)); }
    void onQuestClaimed(const std::string& m, Quest* q) override { add(m, "questClaimed " + name(q)); }
    void onFailedToClaimQuest(const std::string& m, const std::string& q) override
    {
        add(m, "failedToClaimQuest " + q);
    }

    // The lines so far, emptied.
    Strings take() { return std::exchange(lines, {}); }

private:
    static std::string flag(bool value) { return value ? "1" : "0"; }
    // The module goes first, so several modules can share one list and the order of callbacks
    // across them stays visible, for example "Pic failedQuests".
    void add(const std::string& module, const std::string& line) { lines.push_back(module + " " + line); }

    // Grows with each callback until take moves the content out, so a test sees a line once.
    Strings lines;
};

}  // namespace qvtest
