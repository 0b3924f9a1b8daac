/*
 * Maps the game's leaderboard identifiers to the service's, passes score reports and queries to
 * LocalGameService, and turns the answers into SocialGamingManager events that carry the game's
 * identifier again. The map is filled once at creation, and the other calls depend on it. A score
 * request runs in two asynchronous steps, first the scores and then the players' names, while the
 * leaderboard screen reads its scores directly. Callbacks hold the helper weakly, so it must be
 * owned by a shared_ptr, and an answer that arrives after its release is dropped without an event.
 */
#include "framework/services/socialgaming/platform/ScoreHelper.h"

#include "framework/core/Language.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/socialgaming/SocialGamingTypes.h"
#include "framework/services/socialgaming/platform/GameServiceScreen.h"
#include "framework/services/socialgaming/platform/SocialGamingBackendGameCenter.h"
#include "framework/services/socialgaming/platform/SocialGamingManager.h"

#include <ctime>

namespace qvplatform {

namespace {

// The bracket stays open here; each log line appends the module identifier and "): ".
const char* const kHeader = "SocialGamingBackendGameCenter(";
const char* const kImageLocation = "GC";

LocalGameService::TimeScope timeScopeFor(unsigned timescope)
{
    switch (timescope) {
    case qvutil::SocialGamingTypes::TIMESCOPE_DAY:
        return LocalGameService::TIME_SCOPE_TODAY;
    case qvutil::SocialGamingTypes::TIMESCOPE_WEEK:
        return LocalGameService::TIME_SCOPE_WEEK;
    default:
        // 2 to 4 are all time, and so is the service's default for larger values.
        return LocalGameService::TIME_SCOPE_ALL_TIME;
    }
}

// Formats seconds since 1970 as a calendar day in the device's time zone, so one timestamp can
// show different days in different zones. The text takes ten characters plus the terminator, for
// example "2021-03-09", which fits the buffer.
std::string dateText(int64_t seconds)
{
    const time_t time = static_cast<time_t>(seconds);
    tm local{};
    localtime_r(&time, &local);
    char text[16];
    strftime(text, sizeof(text), "%Y-%m-%d", &local);
    return text;
}

// Ranks come from the position in the list, so the scores must arrive best first. Numbering
// restarts at 1 with each call, and equal scores get successive ranks: 50, 50, 40 become 1, 2, 3.
void addRows(std::vector<GameServiceScreen::Row>& rows, const std::vector<LocalScore>& scores)
{
    int rank = 1;
    for (const LocalScore& score : scores) {
        rows.emplace_back(std::to_string(rank++) + ". " + score.playerName,
                          std::to_string(score.value) + "   " + dateText(score.date));
    }
}

}  // namespace

// The table is read after construction, so callers get a helper whose identifiers already resolve.
std::shared_ptr<ScoreHelper> ScoreHelper::createWithBackend(SocialGamingBackendGameCenter* backend,
                                                            const BackendData& data, bool enableDebug)
{
    auto helper = std::make_shared<ScoreHelper>(backend, enableDebug);
    helper->readLeaderboardTable(data);
    return helper;
}

// The backend is kept as a plain pointer and not owned; it must outlive the helper's use, because
// even logging asks it for the module identifier.
ScoreHelper::ScoreHelper(SocialGamingBackendGameCenter* backend, bool enableDebug)
    : mEnableDebugLogs(enableDebug), mBackend(backend)
{
}

const std::string& ScoreHelper::moduleIdentifier() const
{
    return mBackend->moduleIdentifier();
}

void ScoreHelper::debugLog(const std::string& operation) const
{
    if (mEnableDebugLogs) {
        FrameworkWrapper::logDebug(kHeader + moduleIdentifier() + "): " + operation +
                                   "()\n    Thread: " + FrameworkWrapper::getThreadInfo());
    }
}

// Entries are numbered from 0 and reading stops at the first number without a gameId: with 0, 1
// and 3 present, 3 is not read. When two entries share a gameId, the later one wins.
void ScoreHelper::readLeaderboardTable(const BackendData& data)
{
    std::string text = kHeader + moduleIdentifier() + "): Leaderboard Data:";
    for (int n = 0;; ++n) {
        const std::string stem = "gamecenter.leaderboard." + std::to_string(n);
        if (data.find(stem + ".gameId") == data.end()) {
            break;
        }
        const std::string local = FrameworkWrapper::getStringProperty(stem + ".gameId", data, "");
        // The local identifier is the default here, so a leaderboard without a storeId uses the
        // same name on both sides.
        const std::string remote = FrameworkWrapper::getStringProperty(stem + ".storeId", data, local);
        mLeaderboardMappings[local] = remote;
        text += "\n    Local Identifier: " + local + "\n    Remote Identifier: " + remote;
    }
    if (mEnableDebugLogs) {
        FrameworkWrapper::logDebug(text);
    }
}

std::string ScoreHelper::getLeaderboardFromLocalId(const std::string& localIdentifier) const
{
    auto found = mLeaderboardMappings.find(localIdentifier);
    return found != mLeaderboardMappings.end() ? found->second : "";
}

// Ends in a submitted or a failed event. When the player is signed out or the leaderboard is not
// configured, the failed event fires before this call returns; otherwise the outcome follows from
// the service's completion.
void ScoreHelper::sendScore(const std::string& identifier, int64_t score)
{
    debugLog("sendScore");
    const std::string remote = getLeaderboardFromLocalId(identifier);
    if (!mBackend->isAuthenticated() || remote.empty()) {
        if (remote.empty()) {
            FrameworkWrapper::logError("No leaderboard is configured for " + identifier);
        }
        SocialGamingManager::fireOnFailedToSubmitScore(moduleIdentifier(), identifier, score);
        return;
    }
    std::weak_ptr<ScoreHelper> helper = weak_from_this();
    LocalGameService* service = LocalGameService::sharedInstance();
    // The identifier and score are captured by copy because the completion can run after this call
    // has returned, and the events need the game's identifier rather than the remote one.
    service->reportScore(remote, score, [helper, identifier, score](const std::string& error) {
        auto alive = helper.lock();
        if (!alive) {
            return;
        }
        if (error.empty()) {
            SocialGamingManager::fireOnScoreSubmitted(alive->moduleIdentifier(), identifier, score);
            return;
        }
        if (alive->mEnableDebugLogs) {
            FrameworkWrapper::logError(kHeader + alive->moduleIdentifier() +
                                       "): sendScore()\n    Error sending score: " + error +
                                       "\n    Thread: " + FrameworkWrapper::getThreadInfo());
        }
        SocialGamingManager::fireOnFailedToSubmitScore(alive->moduleIdentifier(), identifier, score);
    });
}

void ScoreHelper::requestScores(const std::string& identifier, unsigned context, unsigned timescope,
                                bool includePlayer)
{
    debugLog("requestScores");
    LocalGameService::ScoreQuery query;
    query.leaderboardID = getLeaderboardFromLocalId(identifier);
    if (!mBackend->isAuthenticated() || query.leaderboardID.empty()) {
        if (query.leaderboardID.empty()) {
            FrameworkWrapper::logError("No leaderboard is configured for " + identifier);
        }
        SocialGamingManager::fireOnFailedToReceiveScores(moduleIdentifier(), identifier);
        return;
    }
    // The player context also narrows the query to friends and to one entry, since scoresLoaded
    // skips the list in that context and takes the player's result from localScore.
    if (context == qvutil::SocialGamingTypes::LEADERBOARD_FRIENDS ||
        context == qvutil::SocialGamingTypes::LEADERBOARD_PLAYER) {
        query.playerScope = LocalGameService::PLAYER_SCOPE_FRIENDS;
    }
    if (context == qvutil::SocialGamingTypes::LEADERBOARD_PLAYER) {
        query.range = 1;
    }
    query.timeScope = timeScopeFor(timescope);
    std::weak_ptr<ScoreHelper> helper = weak_from_this();
    LocalGameService::sharedInstance()->loadScores(
        query, [helper, identifier, context, includePlayer](const std::vector<LocalScore>& scores,
                                                            const LocalScore* localScore, const std::string& error) {
            if (auto alive = helper.lock()) {
                alive->scoresLoaded(identifier, context, includePlayer, scores, localScore, error);
            }
        });
}

// Second step of requestScores: picks the entries, then asks for the names. With A 90, the local
// player 70 and B 50, includePlayer keeps all three in that order; without it, A and B remain.
void ScoreHelper::scoresLoaded(const std::string& identifier, unsigned context, bool includePlayer,
                               const std::vector<LocalScore>& scores, const LocalScore* localScore,
                               const std::string& error)
{
    if (!error.empty()) {
        if (mEnableDebugLogs) {
            FrameworkWrapper::logError(kHeader + moduleIdentifier() + "): requestScores()\n    Error loading scores: " +
                                       error + "\n    Thread: " + FrameworkWrapper::getThreadInfo());
        }
        SocialGamingManager::fireOnFailedToReceiveScores(moduleIdentifier(), identifier);
        return;
    }
    std::vector<SocialGamingScore> entries;
    std::vector<std::string> playerIDs;
    bool localFound = false;
    if (context != qvutil::SocialGamingTypes::LEADERBOARD_PLAYER) {
        for (const LocalScore& score : scores) {
            const bool local = localScore != nullptr && score.playerID == localScore->playerID;
            if (local && !includePlayer) {
                continue;
            }
            // The identifier stands in for the name until loadPlayers answers, and remains the
            // name if that answer lacks the player.
            entries.emplace_back(score.playerID, score.playerID, score.value);
            playerIDs.push_back(score.playerID);
            localFound = localFound || local;
        }
    }
    // The local player was not in the list, or the list was skipped, so an entry is appended at
    // the end whatever its value. A player without a score gets 0.
    if (includePlayer && !localFound) {
        const LocalPlayer self = LocalGameService::sharedInstance()->localPlayer();
        SocialGamingManager::fireOnCreatePlayer(moduleIdentifier(), self.playerID, self.displayName, kImageLocation);
        entries.emplace_back(self.playerID, self.displayName, localScore != nullptr ? localScore->value : 0);
    }
    if (!localFound && localScore != nullptr) {
        playerIDs.push_back(localScore->playerID);
    }
    // The entries are copied into the callback, which can run after this function's locals are
    // gone. Its error is ignored, so a failed name lookup still delivers the scores.
    std::weak_ptr<ScoreHelper> helper = weak_from_this();
    LocalGameService::sharedInstance()->loadPlayers(
        playerIDs, [helper, identifier, entries](const std::vector<LocalPlayer>& players, const std::string&) {
            auto alive = helper.lock();
            if (!alive) {
                return;
            }
            std::vector<SocialGamingScore> named;
            for (const SocialGamingScore& entry : entries) {
                std::string name = entry.playerName();
                for (const LocalPlayer& player : players) {
                    if (player.playerID == entry.playerIdentifier()) {
                        name = player.displayName;
                    }
                }
                // Each player is announced before the scores event below, so listeners already
                // know the players when the scores refer to them.
                SocialGamingManager::fireOnCreatePlayer(alive->moduleIdentifier(), entry.playerIdentifier(), name,
                                                        kImageLocation);
                named.emplace_back(entry.playerIdentifier(), name, entry.score());
            }
            SocialGamingManager::fireOnScoresReceived(alive->moduleIdentifier(), identifier, named);
        });
}

// An identifier shows one board in the requested time scope; an empty one lists all configured
// boards. When no screen appears, the closed event is fired at once, so a caller waiting for it is
// not left hanging.
void ScoreHelper::showLeaderboard(const std::string& identifier, unsigned /*context*/, unsigned timescope)
{
    if (!mBackend->isAuthenticated()) {
        SocialGamingManager::fireOnSocialGamingUIClosed(moduleIdentifier());
        return;
    }
    LocalGameService* service = LocalGameService::sharedInstance();
    LocalGameService::ScoreQuery query;
    query.timeScope = timeScopeFor(timescope);
    std::vector<GameServiceScreen::Row> rows;
    std::string title = qvutil::Language::getString("T_GAMESERVICE_LEADERBOARDS");
    // A board nobody has scored on yet (a new player's) says so rather than showing nothing.
    const std::string noScores = qvutil::Language::getString("T_GAMESERVICE_NO_SCORES");
    if (!identifier.empty()) {
        query.leaderboardID = getLeaderboardFromLocalId(identifier);
        title = service->leaderboardTitle(query.leaderboardID).title;
        addRows(rows, service->scoresFor(query));
    } else {
        // The overview: every leaderboard of the game, all time.
        query.timeScope = LocalGameService::TIME_SCOPE_ALL_TIME;
        // Boards follow the sort order of the game's identifiers, not the order of the
        // configuration. Each gets a heading row, then its scores.
        for (const auto& mapping : mLeaderboardMappings) {
            query.leaderboardID = mapping.second;
            rows.emplace_back(service->leaderboardTitle(mapping.second).title, "");
            const std::vector<LocalScore> scores = service->scoresFor(query);
            if (scores.empty()) {
                rows.emplace_back(noScores, "");
            }
            addRows(rows, scores);
        }
    }
    if (!GameServiceScreen::presentWithDelegate(title, rows, weak_from_this(), noScores)) {
        SocialGamingManager::fireOnSocialGamingUIClosed(moduleIdentifier());
    }
}

// Dismisses the screen before the closed event, so listeners run after the dismissal was
// requested.
void ScoreHelper::gameCenterViewControllerDidFinish(GameServiceScreen* screen)
{
    screen->dismiss();
    SocialGamingManager::fireOnSocialGamingUIClosed(moduleIdentifier());
}

}  // namespace qvplatform
