/*
 * Serves a game's sign-in, image, score, achievement, request and quest calls from the local game
 * service, and reports back through the static fireOn functions of SocialGamingManager.
 * initWithModuleIdentifier has to run first: it stores the module id the events carry and makes
 * the helpers and the life token that late answers check. setup then starts the sign-in, which
 * records the player in mKnownPlayers, the table requestImage consults before it loads a photo.
 * Accepting or claiming a quest changes the service's table first, then sends the fresh record,
 * then the event. dispose drops helpers and token and replaces the sign-in handler.
 */
#include "framework/services/socialgaming/platform/SocialGamingBackendGameCenter.h"

#include "framework/core/Language.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/socialgaming/platform/GameServiceScreen.h"
#include "framework/services/socialgaming/SocialGamingTypes.h"
#include "framework/services/socialgaming/platform/AchievementHelper.h"
#include "framework/services/socialgaming/platform/ScoreHelper.h"
#include "framework/services/socialgaming/platform/SocialGamingManager.h"

namespace qvplatform {

void SocialGamingBackendGameCenter::registerBackendClass()
{
    // The factory makes a bare object: it has no module id, helpers or life token until
    // initWithModuleIdentifier runs.
    qvinternal::PlatformBackend::registerBackendClass(kClassName,
                                                      []() { return new SocialGamingBackendGameCenter(); });
}

SocialGamingBackendGameCenter::~SocialGamingBackendGameCenter()
{
    // The sign-in handler holds a raw pointer to this object, so it is taken off before the object
    // goes. With no service there is nothing to remove.
    if (LocalGameService* service = LocalGameService::existingInstance()) {
        service->removeAuthenticateHandler(this);
    }
}

bool SocialGamingBackendGameCenter::initWithModuleIdentifier(const std::string& moduleIdentifier,
                                                             const BackendData& backendData)
{
    mModuleIdentifier = moduleIdentifier;
    mEnableDebugLogs = FrameworkWrapper::getBooleanProperty("gamecenter.debug.logs", backendData, true);
    mKnownPlayers.clear();
    // The number 0 is not read; only the lifetime counts. This is the sole owning pointer, so
    // replacing or resetting it expires the weak copies in earlier callbacks.
    mAlive = std::make_shared<int>(0);
    mAchievementHelper = AchievementHelper::createWithBackend(this, backendData, mEnableDebugLogs);
    mScoreHelper = ScoreHelper::createWithBackend(this, backendData, mEnableDebugLogs);
    return true;
}

std::string SocialGamingBackendGameCenter::header() const
{
    return "SocialGamingBackendGamecenter(" + mModuleIdentifier + "): ";
}

// The flag is tested here, so callers build their text even when logging is off. The error logs
// below test the flag themselves first.
void SocialGamingBackendGameCenter::debugLog(const std::string& text) const
{
    if (mEnableDebugLogs) {
        FrameworkWrapper::logDebug(header() + text + "    Thread: " + FrameworkWrapper::getThreadInfo());
    }
}

void SocialGamingBackendGameCenter::setup()
{
    // When the service is already signed in, login answers directly, so the player and login
    // events are fired before the line below is logged.
    login();
    debugLog("init()\n");
}

void SocialGamingBackendGameCenter::dispose()
{
    // Logged before the id is cleared, because header() puts the id into the line.
    debugLog("dispose()\n");
    mModuleIdentifier.clear();
    mAchievementHelper.reset();
    mScoreHelper.reset();
    // From here on a photo completion or sign-in answer still under way finds its weak pointer
    // expired and returns without firing an event.
    mAlive.reset();
    LocalGameService::sharedInstance()->setAuthenticateHandler(this, [](const std::string&) {});
}

bool SocialGamingBackendGameCenter::isAuthenticated() const
{
    return LocalGameService::sharedInstance()->isAuthenticated();
}

void SocialGamingBackendGameCenter::answerSignedIn()
{
    const LocalPlayer player = LocalGameService::sharedInstance()->localPlayer();
    // Signing in again as the same player overwrites the entry, so the table holds one record per
    // player id.
    mKnownPlayers[player.playerID] = player;
    // The player goes out before the login event, which carries only the id: a receiver can then
    // match that id to a record it already has.
    SocialGamingManager::fireOnCreatePlayer(mModuleIdentifier, player.playerID, player.displayName, kImageLocation);
    SocialGamingManager::fireOnLogin(mModuleIdentifier, player.playerID);
}

void SocialGamingBackendGameCenter::login()
{
    debugLog("login()\n");
    LocalGameService* service = LocalGameService::sharedInstance();
    // An existing sign-in is answered at once and no handler is installed.
    if (service->isAuthenticated()) {
        answerSignedIn();
        return;
    }
    std::weak_ptr<int> alive = mAlive;
    service->setAuthenticateHandler(this, [this, alive](const std::string& error) {
        // This test has to come before any use of a member: the captured this pointer may dangle
        // once the token is gone.
        if (alive.expired()) {
            return;
        }
        // Three outcomes: an error text is a failure, no error with a signed-in service is a
        // login, and no error without a sign-in is a failure too.
        if (!error.empty()) {
            if (mEnableDebugLogs) {
                FrameworkWrapper::logError(header() + "login()\n    Error at gamecenter auth: " + error +
                                           "\n    Thread: " + FrameworkWrapper::getThreadInfo());
            }
            SocialGamingManager::fireOnLoginFailed(mModuleIdentifier);
        } else if (isAuthenticated()) {
            answerSignedIn();
        } else {
            SocialGamingManager::fireOnLoginFailed(mModuleIdentifier);
        }
    });
}

void SocialGamingBackendGameCenter::logout()
{
    debugLog("logout()\n");
    // Only the event is sent. The service's sign-in is left as it is, so a later login() can
    // answer directly from it.
    SocialGamingManager::fireOnLogout(mModuleIdentifier);
}

void SocialGamingBackendGameCenter::requestImage(const std::string& identifier, unsigned type,
                                                 const std::string& location)
{
    debugLog("requestImage()\n    Request Type: " + std::to_string(type) + "\n    Image URL: " + location + "\n");
    if (type != qvutil::SocialGamingTypes::PLAYER_IMAGE) {
        // Width -1, height -1 and no pixels are how a failed image is reported throughout this
        // method.
        SocialGamingManager::fireOnImageLoaded(mModuleIdentifier, identifier, type, -1, -1, nullptr);
        return;
    }
    // Only players stored by answerSignedIn are looked up, so a request made before the first
    // sign-in fails here without asking the service.
    if (mKnownPlayers.find(identifier) == mKnownPlayers.end()) {
        SocialGamingManager::fireOnImageLoaded(mModuleIdentifier, identifier, 0, -1, -1, nullptr);
        return;
    }
    std::weak_ptr<int> alive = mAlive;
    LocalGameService::sharedInstance()->loadPhoto(
        identifier, [this, alive, identifier, type](const LocalImage* image, const std::string& error) {
            if (alive.expired()) {
                return;
            }
            // Four bytes per pixel with no row padding: 64 x 32 gives 64 * 4 * 32 = 8192. The cast
            // to size_t comes first so the product is not computed in int. A negative side gives a
            // meaningless number here, but the sign tests below reject it before the sizes are
            // compared.
            const size_t expected = image != nullptr ? static_cast<size_t>(image->width) * 4 * image->height : 0;
            if (image == nullptr || image->width <= 0 || image->height <= 0 || image->pixels.size() != expected) {
                if (mEnableDebugLogs) {
                    FrameworkWrapper::logError(header() + "loadPhotoForSize()\n    Error loading image: " +
                                               (error.empty() ? "no bitmap" : error) + "\n    Thread: " +
                                               FrameworkWrapper::getThreadInfo());
                }
                SocialGamingManager::fireOnImageLoaded(mModuleIdentifier, identifier, type, -1, -1, nullptr);
                return;
            }
            // The image arrives as a plain pointer owned elsewhere, so the event gets its own copy
            // of the bytes.
            auto pixels = std::make_shared<const std::vector<char>>(image->pixels.begin(), image->pixels.end());
            SocialGamingManager::fireOnImageLoaded(mModuleIdentifier, identifier, type, image->width, image->height,
                                                   pixels);
        });
}

// The score calls go straight to the helper with no sign-in test here, unlike the achievement
// calls. They need the helper, so they are valid only between initWithModuleIdentifier and
// dispose.
void SocialGamingBackendGameCenter::sendScore(const std::string& leaderboardId, int64_t score)
{
    mScoreHelper->sendScore(leaderboardId, score);
}

void SocialGamingBackendGameCenter::requestScores(const std::string& leaderboardId, unsigned context,
                                                  unsigned timescope, bool includePlayer)
{
    mScoreHelper->requestScores(leaderboardId, context, timescope, includePlayer);
}

void SocialGamingBackendGameCenter::showLeaderboard(const std::string& leaderboardId, unsigned context,
                                                    unsigned timescope)
{
    mScoreHelper->showLeaderboard(leaderboardId, context, timescope);
}

void SocialGamingBackendGameCenter::requestAchievements()
{
    // Read once, so the logged state and the branch taken agree.
    const bool signedIn = isAuthenticated();
    debugLog(std::string("requestAchievements()\n    Authorized: ") + flagText(signedIn) + "\n");
    if (signedIn) {
        mAchievementHelper->requestAchievements();
    } else {
        SocialGamingManager::fireOnFailedToReceiveAchievements(mModuleIdentifier);
    }
}

void SocialGamingBackendGameCenter::unlockAchievement(const std::string& achievementId, bool forceSend)
{
    const bool signedIn = isAuthenticated();
    debugLog("unlockAchievement()\n    Achievement ID: " + achievementId + "\n    Force Send: " + flagText(forceSend) +
             "\n    Authorized: " + flagText(signedIn) + "\n");
    if (signedIn) {
        mAchievementHelper->unlockAchievement(achievementId, forceSend);
    } else {
        SocialGamingManager::fireOnFailedToSubmitAchievement(mModuleIdentifier, achievementId);
    }
}

void SocialGamingBackendGameCenter::setAchievementProgress(const std::string& achievementId, int steps,
                                                           bool forceSend)
{
    const bool signedIn = isAuthenticated();
    debugLog("setAchievementProgress()\n    Achievement ID: " + achievementId + "\n    Steps: " +
             std::to_string(steps) + "\n    Force Send: " + flagText(forceSend) + "\n    Authorized: " +
             flagText(signedIn) + "\n");
    if (signedIn) {
        mAchievementHelper->setAchievementProgress(achievementId, steps, forceSend);
    } else {
        SocialGamingManager::fireOnFailedToSubmitAchievement(mModuleIdentifier, achievementId);
    }
}

void SocialGamingBackendGameCenter::showAchievements()
{
    const bool signedIn = isAuthenticated();
    debugLog(std::string("showAchievements()\n    Authorized: ") + flagText(signedIn) + "\n");
    if (signedIn) {
        mAchievementHelper->showAchievements();
    } else {
        // No screen opens without a sign-in, so the closed event is sent at once and a game
        // waiting for the screen to end can go on.
        SocialGamingManager::fireOnSocialGamingUIClosed(mModuleIdentifier);
    }
}

void SocialGamingBackendGameCenter::acceptRequest(const std::string& requestId)
{
    SocialGamingManager::fireOnFailedToAcceptRequest(mModuleIdentifier, requestId);
}

void SocialGamingBackendGameCenter::dismissRequest(const std::string& requestId)
{
    SocialGamingManager::fireOnFailedToDismissRequest(mModuleIdentifier, requestId);
}

void SocialGamingBackendGameCenter::sendRequest(int /*type*/, const ByteBuffer& /*data*/, const ByteBuffer& /*image*/,
                                                const std::string& /*text*/)
{
    SocialGamingManager::fireOnFailedToSendRequest(mModuleIdentifier, false);
}

void SocialGamingBackendGameCenter::getRequests(bool flag)
{
    // The flag is handed back unchanged, so the caller can tell which of its calls failed.
    SocialGamingManager::fireOnFailedToReceiveRequests(mModuleIdentifier, flag);
}

void SocialGamingBackendGameCenter::showRequests()
{
    SocialGamingManager::fireOnSocialGamingUIClosed(mModuleIdentifier);
}

// The id is ignored: the screen lists the whole quest table, one row per quest.
void SocialGamingBackendGameCenter::showQuests(const std::string& /*questId*/)
{
    // Each quest: its name and task, and how far it is.
    std::vector<GameServiceScreen::Row> rows;
    for (const LocalQuest& quest : LocalGameService::sharedInstance()->quests()) {
        std::string state;
        // Tested first and with >=, so states past completion also show as done. Whatever is
        // neither that nor accepted shows as offered.
        if (quest.state >= LocalGameService::QUEST_COMPLETED) {
            state = qvutil::Language::getString("T_GAMESERVICE_QUEST_DONE");
        } else if (quest.state == LocalGameService::QUEST_ACCEPTED) {
            // A quest at count 3 with target 10 shows "3 / 10".
            state = std::to_string(quest.count) + " / " + std::to_string(quest.target);
        } else {
            state = qvutil::Language::getString("T_GAMESERVICE_QUEST_OFFERED");
        }
        const std::string& name = qvutil::Language::getString(quest.name);
        const std::string& description = qvutil::Language::getString(quest.description);
        rows.emplace_back(description.empty() ? name : name + ": " + description, state);
    }
    // The answer goes to the module by name: the screen may outlive this backend.
    const std::string module = mModuleIdentifier;
    GameServiceScreen* screen = GameServiceScreen::create(
        qvutil::Language::getString("T_GAMESERVICE_QUESTS"), rows, [module](GameServiceScreen* shown) {
            shown->dismiss();
            SocialGamingManager::fireOnSocialGamingUIClosed(module);
        });
    // Without a screen its close callback can't run, so the closed event is sent from here
    // instead.
    if (screen == nullptr) {
        SocialGamingManager::fireOnSocialGamingUIClosed(mModuleIdentifier);
        return;
    }
    screen->present();
}

// Copies the entry out, so the caller's quest stays valid if the table changes later. When the id
// isn't found, quest is left untouched.
bool SocialGamingBackendGameCenter::questFor(const std::string& questId, LocalQuest& quest) const
{
    for (const LocalQuest& entry : LocalGameService::sharedInstance()->quests()) {
        if (entry.identifier == questId) {
            quest = entry;
            return true;
        }
    }
    return false;
}

// Name and description are looked up in the current language at each call. Count and target go out
// as the first pair of values; the icon, the banner and the second pair are unused and sent as
// blanks and zeros.
void SocialGamingBackendGameCenter::fireQuestRecord(const LocalQuest& quest)
{
    // The claim id is the quest's own: each quest is claimed once.
    auto reward = std::make_shared<const std::vector<char>>(quest.reward.begin(), quest.reward.end());
    SocialGamingManager::fireOnQuestReceived(mModuleIdentifier, quest.identifier,
                                             qvutil::Language::getString(quest.name),
                                             qvutil::Language::getString(quest.description),
                                             quest.identifier, quest.count, quest.target, "", "", 0, 0, quest.state,
                                             reward);
}

void SocialGamingBackendGameCenter::loadQuests()
{
    LocalGameService* service = LocalGameService::sharedInstance();
    if (!service->hasQuests() || !service->isAuthenticated()) {
        SocialGamingManager::fireOnFailedToLoadQuests(mModuleIdentifier);
        return;
    }
    for (const LocalQuest& quest : service->quests()) {
        // One record per quest comes first, and the loaded event after the loop marks the end of
        // the list.
        fireQuestRecord(quest);
    }
    SocialGamingManager::fireOnQuestsLoaded(mModuleIdentifier);
}

void SocialGamingBackendGameCenter::acceptQuest(const std::string& questId)
{
    LocalQuest quest;
    // The service accepts first and the quest is read afterwards, so the record shows the state
    // after accepting. If the service refuses, the lookup is skipped.
    if (!LocalGameService::sharedInstance()->acceptQuest(questId) || !questFor(questId, quest)) {
        SocialGamingManager::fireOnFailedToAcceptQuest(mModuleIdentifier, questId);
        return;
    }
    fireQuestRecord(quest);
    SocialGamingManager::fireOnQuestAccepted(mModuleIdentifier, questId);
}

void SocialGamingBackendGameCenter::claimQuest(const std::string& questId, const std::string& claimId)
{
    LocalQuest quest;
    // The claim goes by quest id alone; claimId is only passed back in the failure event.
    if (!LocalGameService::sharedInstance()->claimQuest(questId) || !questFor(questId, quest)) {
        SocialGamingManager::fireOnFailedToClaimQuest(mModuleIdentifier, questId, claimId);
        return;
    }
    fireQuestRecord(quest);
    SocialGamingManager::fireOnQuestClaimed(mModuleIdentifier, questId);
}

void SocialGamingBackendGameCenter::sendQuestEvent(const std::string& eventId, int count)
{
    // Each id the service returns gets its updated record and then a completed event, with the
    // quest's own id as claim id. An id no longer in the table is skipped.
    for (const std::string& questId : LocalGameService::sharedInstance()->countQuestEvent(eventId, count)) {
        LocalQuest quest;
        if (questFor(questId, quest)) {
            fireQuestRecord(quest);
            SocialGamingManager::fireOnQuestCompleted(mModuleIdentifier, questId, quest.identifier);
        }
    }
}

}  // namespace qvplatform
