#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Log.h"
#include "framework/core/Platform.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/platform/MainQueueTimer.h"
#include "framework/services/multiplayer/MultiplayerTypes.h"
#include "framework/services/multiplayer/platform/LocalAvatarFile.h"
#include "framework/services/multiplayer/platform/MultiplayerManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {

namespace {

std::string asFolder(const std::string& path)
{
    return path.empty() || path.back() == '/' ? path : path + "/";
}

// In the user's data folder: copies of the game of one user meet there, and nothing is made
// outside it unless the player names another folder.
std::string defaultMatchFolder()
{
    return asFolder(kite::KTFileUtils::sharedFileUtils()->getWritablePath()) + "matches";
}

std::string newMatchId()
{
    std::random_device device;
    std::uniform_int_distribution<unsigned long long> digits;
    char text[32];
    snprintf(text, sizeof(text), "%016llx", digits(device));
    return text;
}

bool hasOpenSlot(const LocalMatchFile& match)
{
    return std::any_of(match.participants.begin(), match.participants.end(),
                       [](const LocalMatchParticipant& participant) { return participant.playerId.empty(); });
}

// Whether a player of faction `mask` may take the open slot: every player in it chose another.
bool joinable(const LocalMatchFile& match, const std::string& playerId, int64_t mask, int variant)
{
    if (match.status != LocalMatchFile::STATUS_OPEN || match.variant != variant || match.indexOfPlayer(playerId) >= 0 ||
        !hasOpenSlot(match)) {
        return false;
    }
    return std::none_of(match.participants.begin(), match.participants.end(),
                        [mask](const LocalMatchParticipant& participant) {
                            return !participant.playerId.empty() && (participant.factionMask & mask) != 0;
                        });
}

}  // namespace

MultiplayerBackendLocal::~MultiplayerBackendLocal()
{
    if (mTimer) {
        mTimer->invalidate();
    }
}

void MultiplayerBackendLocal::registerBackendClass()
{
    qvinternal::PlatformBackend::registerBackendClass(kClassName, []() { return new MultiplayerBackendLocal(); });
}

void MultiplayerBackendLocal::setMatchFolder(const std::string& folder)
{
    mFolder = asFolder(folder);
    mMatches.setPath(mFolder);
}

void MultiplayerBackendLocal::setIdentity(const LocalPlayer& player)
{
    mPlayer = player;
    mIdentityGiven = true;
}

bool MultiplayerBackendLocal::initWithModuleIdentifier(const std::string& moduleIdentifier,
                                                       const BackendData& backendData)
{
    mModuleIdentifier = moduleIdentifier;
    mEnableDebugLogs = FrameworkWrapper::getBooleanProperty("local.debug.logs", backendData, false);
    setMatchFolder(configuredFolder());
    debugLog("initWithModuleIdentifier", "match folder " + mFolder);
    return true;
}

void MultiplayerBackendLocal::setup()
{
    debugLog("setup", "");
}

void MultiplayerBackendLocal::dispose()
{
    debugLog("dispose", "");
    if (mTimer) {
        mTimer->invalidate();
        mTimer.reset();
    }
    if (LocalGameService* service = LocalGameService::existingInstance()) {
        service->removeAuthenticateHandler(this);
    }
    mSignedIn = false;
    mLoginPending = false;
}

void MultiplayerBackendLocal::login()
{
    if (mIdentityGiven) {
        signIn(mPlayer);
        return;
    }
    mLoginPending = true;
    std::weak_ptr<int> alive = mAlive;
    LocalGameService* service = LocalGameService::sharedInstance();
    service->setAuthenticateHandler(this, [this, alive, service](const LocalGameService::Error& error) {
        if (alive.expired() || !mLoginPending) {
            return;
        }
        mLoginPending = false;
        if (!error.empty()) {
            debugLog("login", error);
            MultiplayerManager::fireOnLoginFailure(mModuleIdentifier);
            return;
        }
        signIn(service->localPlayer());
    });
}

std::string MultiplayerBackendLocal::configuredFolder()
{
    const std::string setting = qvinternal::Platform::getConfigurationKey(kFolderSetting, "");
    return setting.empty() ? defaultMatchFolder() : setting;
}

void MultiplayerBackendLocal::signIn(const LocalPlayer& player)
{
    // The player may have chosen another folder since the last sign-in.
    setMatchFolder(configuredFolder());
    if (!qvinternal::Platform::createDictory(mFolder)) {
        qvutil::logError("Match folder " + mFolder + " cannot be made");
        MultiplayerManager::fireOnLoginFailure(mModuleIdentifier);
        return;
    }
    chmod(mFolder.c_str(), 0700);
    mPlayer = player;
    mSignedIn = true;
    // What is in the folder now is known; only later changes arrive as received matches.
    mReported.clear();
    mEndedElsewhere.clear();
    mInvitations.clear();
    {
        LocalMatchFolderLock lock(mFolder);
        if (lock.isLocked()) {
            mMatches.removeStaleTemporaries();
        }
    }
    mMatches.forget();
    // The sign-in is told once the folder has been read, so that what follows it (the match
    // waiting for this player, the menu's count) sees every match.
    const int signIn = ++mSignIns;
    mMatches.startLook([this, signIn]() {
        if (mSignedIn && signIn == mSignIns) {
            finishSignIn();
        }
    });
}

void MultiplayerBackendLocal::finishSignIn()
{
    for (const std::string& matchId : mMatches.ids()) {
        const LocalMatchFile* match = mMatches.find(matchId);
        if (match != nullptr && match->indexOfPlayer(mPlayer.playerID) >= 0) {
            remember(*match);
        }
    }
    // The other copies show this player with the game service's picture.
    LocalImage picture;
    LocalGameService* gameService = LocalGameService::existingInstance();
    if (gameService != nullptr && gameService->photoFor(mPlayer.playerID, picture)) {
        LocalAvatarFile::write(mFolder, mPlayer.playerID, picture);
    }
    MultiplayerManager::createMultiplayerParticipant(mModuleIdentifier, "", mPlayer.playerID, "",
                                                     mPlayer.displayName, avatarReference(mPlayer.playerID));
    MultiplayerManager::fireOnLoginSuccess(mModuleIdentifier, mPlayer.playerID);
    schedulePoll();
}

void MultiplayerBackendLocal::logout()
{
    if (mTimer) {
        mTimer->invalidate();
        mTimer.reset();
    }
    mSignedIn = false;
    mLoginPending = false;
    ++mSignIns;
    MultiplayerManager::fireOnLogoutSuccess(mModuleIdentifier);
}

void MultiplayerBackendLocal::schedulePoll()
{
    if (mTimer) {
        mTimer->invalidate();
    }
    std::weak_ptr<int> alive = mAlive;
    mTimer = MainQueueTimer::scheduledTimer(kPollInterval, [this, alive]() {
        if (alive.expired() || !mSignedIn) {
            return;
        }
        poll();
        schedulePoll();
    });
}

void MultiplayerBackendLocal::poll()
{
    if (!mSignedIn) {
        return;
    }
    mMatches.startLook([this]() { reportChanges(); });
}

void MultiplayerBackendLocal::reportChanges()
{
    if (!mSignedIn) {
        return;
    }
    // Copies: a delegate told of a match may look at the folder again.
    const std::vector<std::string> ids = mMatches.ids();
    for (const std::string& matchId : ids) {
        const LocalMatchFile* found = mMatches.find(matchId);
        if (found == nullptr || found->indexOfPlayer(mPlayer.playerID) < 0 || removedByPlayer(*found)) {
            continue;
        }
        if (keptFor(*found)) {
            if (isInvitedTo(*found) && mInvitations.insert(matchId).second) {
                // The invitation comes from the player who opened the match.
                const LocalMatchParticipant& host = found->participants[0];
                MultiplayerManager::createMultiplayerParticipant(mModuleIdentifier, "", host.playerId, "",
                                                                 host.displayName, "");
                MultiplayerManager::fireOnInvitationReceived(mModuleIdentifier, host.playerId);
            }
            continue;
        }
        auto reported = mReported.find(matchId);
        if (reported != mReported.end() && reported->second >= found->revision) {
            continue;
        }
        const LocalMatchFile match = *found;
        remember(match);
        report(match);
        if (match.isOver()) {
            mEndedElsewhere.insert(matchId);
        }
        MultiplayerManager::fireOnMatchReceived(mModuleIdentifier, matchId);
    }
    for (auto entry = mInvitations.begin(); entry != mInvitations.end();) {
        const LocalMatchFile* match = mMatches.find(*entry);
        if (match == nullptr || !isInvitedTo(*match)) {
            MultiplayerManager::fireOnInvitationRemoved(mModuleIdentifier, *entry);
            entry = mInvitations.erase(entry);
        } else {
            ++entry;
        }
    }
    for (auto entry = mReported.begin(); entry != mReported.end();) {
        if (!mMatches.contains(entry->first)) {
            MultiplayerManager::fireOnMatchRemoved(mModuleIdentifier, entry->first);
            entry = mReported.erase(entry);
        } else {
            ++entry;
        }
    }
}

int MultiplayerBackendLocal::gameStateFor(const LocalMatchFile& match) const
{
    switch (match.status) {
    case LocalMatchFile::STATUS_ENDED:
        return qvutil::MultiplayerTypes::GAME_STATE_ENDED;
    case LocalMatchFile::STATUS_FINISHED:
        return qvutil::MultiplayerTypes::GAME_STATE_OVER;
    default:
        return match.indexOfPlayer(mPlayer.playerID) == match.activeIndex ? qvutil::MultiplayerTypes::GAME_STATE_LOCAL_TURN
                                                                           : qvutil::MultiplayerTypes::GAME_STATE_REMOTE_TURN;
    }
}

void MultiplayerBackendLocal::report(const LocalMatchFile& match)
{
    MultiplayerManager::createTurnbasedMatch(mModuleIdentifier, match.matchId, match.participantIds(),
                                             match.activeIndex, gameStateFor(match), match.data,
                                             match.previousMatchData);
    for (const LocalMatchParticipant& participant : match.participants) {
        MultiplayerManager::createMultiplayerParticipant(mModuleIdentifier, match.matchId, participant.playerId,
                                                         participant.participantId, participant.displayName,
                                                         avatarReference(participant.playerId));
    }
}

void MultiplayerBackendLocal::checkGames()
{
    if (mSignedIn) {
        const std::string onTurn = reportMatchOnTurn();
        if (!onTurn.empty()) {
            MultiplayerManager::fireOnResumeMatchSuccess(mModuleIdentifier, onTurn);
            return;
        }
        while (!mEndedElsewhere.empty()) {
            const std::string matchId = *mEndedElsewhere.begin();
            mEndedElsewhere.erase(mEndedElsewhere.begin());
            const LocalMatchFile* found = mMatches.lookAt(matchId);
            if (found != nullptr && found->isOver() && found->indexOfPlayer(mPlayer.playerID) >= 0) {
                const LocalMatchFile match = *found;
                remember(match);
                report(match);
                MultiplayerManager::fireOnResumeMatchSuccess(mModuleIdentifier, matchId);
                return;
            }
        }
    }
    MultiplayerManager::fireOnCloseUI(mModuleIdentifier);
}

void MultiplayerBackendLocal::requestResumableMatches()
{
    if (!mSignedIn) {
        MultiplayerManager::fireOnRequestResumableMatchesFailure(mModuleIdentifier);
        return;
    }
    mMatches.startLook([this]() {
        int count = 0;
        for (const std::string& matchId : mMatches.ids()) {
            const LocalMatchFile* match = mMatches.find(matchId);
            // The menus show it as the number of matches waiting for this player.
            if (match != nullptr &&
                ((!keptFor(*match) && !match->isOver() && match->indexOfPlayer(mPlayer.playerID) == match->activeIndex) ||
                 isInvitedTo(*match))) {
                ++count;
            }
        }
        MultiplayerManager::fireOnRequestResumableMatchesSuccess(mModuleIdentifier, count);
    });
}

void MultiplayerBackendLocal::startTurnBasedGame(bool automatch, int minOpponents, int maxOpponents,
                                                 int64_t exclusiveMask, int variant)
{
    debugLog("startTurnBasedGame", "automatch " + std::to_string(automatch) + " opponents " +
                                       std::to_string(minOpponents) + ".." + std::to_string(maxOpponents));
    if (!mSignedIn) {
        MultiplayerManager::fireOnStartTurnbasedGameFailure(mModuleIdentifier, false);
        return;
    }
    LocalMatchFolderLock lock(mFolder);
    LocalMatchFile match;
    bool started = false;
    if (lock.isLocked()) {
        const LocalMatchParticipant me{"", mPlayer.playerID, shownName(), exclusiveMask, PARTICIPANT_ACTIVE};
        // An invitation opens a match of its own, with the place kept for the invited player.
        const bool inviting = !mInvitee.playerId.empty() && mInvitee.playerId != mPlayer.playerID;
        const LocalMatchParticipant second{"p1", inviting ? mInvitee.playerId : "", inviting ? mInvitee.displayName : "",
                                           0, PARTICIPANT_MATCHING};
        mInvitee = KnownPlayer();
        mMatches.look();
        for (const std::string& matchId : inviting ? std::vector<std::string>() : mMatches.ids()) {
            const LocalMatchFile* candidate = mMatches.find(matchId);
            if (candidate == nullptr || !joinable(*candidate, mPlayer.playerID, exclusiveMask, variant)) {
                continue;
            }
            started = LocalMatchFile::updateLocked(mFolder, matchId, false, [&](LocalMatchFile& open) {
                if (!joinable(open, mPlayer.playerID, exclusiveMask, variant)) {
                    return false;
                }
                for (LocalMatchParticipant& slot : open.participants) {
                    if (slot.playerId.empty()) {
                        const std::string participantId = slot.participantId;
                        slot = me;
                        slot.participantId = participantId;
                        break;
                    }
                }
                open.status = hasOpenSlot(open) ? LocalMatchFile::STATUS_OPEN : LocalMatchFile::STATUS_ACTIVE;
                return true;
            }, match);
            if (started) {
                break;
            }
        }
        if (!started) {
            started = LocalMatchFile::updateLocked(mFolder, newMatchId(), true, [&](LocalMatchFile& open) {
                open.variant = variant;
                open.status = LocalMatchFile::STATUS_OPEN;
                open.activeIndex = 0;
                open.participants = {me, second};
                open.participants[0].participantId = "p0";
                return true;
            }, match);
        }
    }
    if (!started) {
        MultiplayerManager::fireOnStartTurnbasedGameFailure(mModuleIdentifier, false);
        return;
    }
    remember(match);
    report(match);
    MultiplayerManager::fireOnStartTurnbasedGameSuccess(mModuleIdentifier, match.matchId);
}

void MultiplayerBackendLocal::sendTurnData(const std::string& matchId, const std::string& participantId,
                                           const ByteBuffer& data)
{
    LocalMatchFile match;
    const bool sent = mSignedIn && LocalMatchFile::update(mFolder, matchId, false, [&](LocalMatchFile& running) {
        const int me = running.indexOfPlayer(mPlayer.playerID);
        if (running.isOver() || me < 0 || me != running.activeIndex) {
            qvutil::logError("Turn data for match " + matchId + " refused: the player does not hold the turn");
            return false;
        }
        const int next = participantId.empty() ? (me + 1) % static_cast<int>(running.participants.size())
                                               : running.indexOfParticipant(participantId);
        if (next < 0) {
            qvutil::logError("Turn data for match " + matchId + " names no participant " + participantId);
            return false;
        }
        running.data = data ? *data : std::vector<char>();
        running.previousMatchData = false;
        if (next != me) {
            ++running.turns;
        }
        running.activeIndex = next;
        return true;
    }, match);
    if (!sent) {
        MultiplayerManager::fireOnSendTurndataFailure(mModuleIdentifier, matchId);
        return;
    }
    remember(match);
    report(match);
    MultiplayerManager::fireOnSendTurndataSuccess(mModuleIdentifier, matchId);
}

std::string MultiplayerBackendLocal::avatarReference(const std::string& playerId) const
{
    struct stat info;
    const std::string name = LocalAvatarFile::nameFor(playerId);
    return !playerId.empty() && ::lstat((mFolder + name).c_str(), &info) == 0 && S_ISREG(info.st_mode) ? name
                                                                                                         : std::string();
}

void MultiplayerBackendLocal::requestAvatar(const std::string& playerId, const std::string& /*avatarReference*/,
                                            bool /*flag*/)
{
    std::vector<char> picture;
    if (!LocalAvatarFile::read(mFolder, playerId, picture)) {
        debugLog("requestAvatar", "no picture for " + playerId);
    }
    // An empty answer lets the waiting screens give up on it.
    MultiplayerManager::createAvatar(mModuleIdentifier, playerId, picture);
}

bool MultiplayerBackendLocal::canRematch(const std::string& matchId)
{
    const LocalMatchFile* match = mSignedIn ? mMatches.lookAt(matchId) : nullptr;
    return match != nullptr && match->isOver() && match->indexOfPlayer(mPlayer.playerID) >= 0 && !hasOpenSlot(*match);
}

void MultiplayerBackendLocal::requestRematch(const std::string& matchId)
{
    LocalMatchFile rematch;
    bool started = false;
    if (mSignedIn) {
        LocalMatchFolderLock lock(mFolder);
        LocalMatchFile previous;
        if (lock.isLocked() && canRematch(matchId) && previous.read(mFolder, matchId, nullptr)) {
            started = LocalMatchFile::updateLocked(mFolder, newMatchId(), true, [&](LocalMatchFile& fresh) {
                fresh.variant = previous.variant;
                fresh.status = LocalMatchFile::STATUS_ACTIVE;
                fresh.participants = previous.participants;
                for (LocalMatchParticipant& participant : fresh.participants) {
                    participant.state = PARTICIPANT_ACTIVE;
                }
                fresh.activeIndex = previous.indexOfPlayer(mPlayer.playerID);
                // No turn of its own yet: the last match's data stands in, flagged.
                fresh.previousMatchData = true;
                fresh.data = previous.data;
                return true;
            }, rematch);
        }
    }
    if (!started) {
        MultiplayerManager::fireOnRequestRematchFailure(mModuleIdentifier, matchId);
        return;
    }
    remember(rematch);
    report(rematch);
    MultiplayerManager::fireOnRequestRematchSuccess(mModuleIdentifier, rematch.matchId);
}

bool MultiplayerBackendLocal::endMatch(const std::string& matchId, LocalMatchFile& match)
{
    if (!mSignedIn) {
        return false;
    }
    LocalMatchFolderLock lock(mFolder);
    bool missing = false;
    if (!lock.isLocked() || !match.read(mFolder, matchId, &missing) || match.isOver() ||
        match.indexOfPlayer(mPlayer.playerID) < 0) {
        return false;
    }
    const auto leave = [this](LocalMatchFile& running) {
        for (LocalMatchParticipant& participant : running.participants) {
            if (participant.playerId == mPlayer.playerID) {
                participant.state = PARTICIPANT_LEFT;
            } else if (!participant.playerId.empty()) {
                participant.state = PARTICIPANT_WON;
            }
        }
        running.status = LocalMatchFile::STATUS_ENDED;
    };
    const bool alone = std::none_of(match.participants.begin(), match.participants.end(),
                                    [this](const LocalMatchParticipant& participant) {
                                        return !participant.playerId.empty() && participant.playerId != mPlayer.playerID;
                                    });
    if (alone) {
        // Nobody else will ever look at it.
        if (std::remove(LocalMatchFile::pathFor(mFolder, matchId).c_str()) != 0) {
            qvutil::logError("Match file of " + matchId + " cannot be removed");
            return false;
        }
        leave(match);
        mReported.erase(matchId);
        return true;
    }
    return LocalMatchFile::updateLocked(mFolder, matchId, false, [&](LocalMatchFile& running) {
        leave(running);
        return true;
    }, match);
}

void MultiplayerBackendLocal::leaveTurnBasedGame(const std::string& matchId)
{
    LocalMatchFile match;
    if (!endMatch(matchId, match)) {
        MultiplayerManager::fireOnLeaveMatchFailure(mModuleIdentifier, matchId);
        return;
    }
    if (mReported.count(matchId) != 0) {
        remember(match);
    }
    report(match);
    MultiplayerManager::fireOnLeaveMatchSuccess(mModuleIdentifier, matchId);
}

void MultiplayerBackendLocal::cancelTurnBasedGame(const std::string& matchId)
{
    LocalMatchFile match;
    if (!endMatch(matchId, match)) {
        MultiplayerManager::fireOnCancelMatchFailure(mModuleIdentifier, matchId);
        return;
    }
    if (mReported.count(matchId) != 0) {
        remember(match);
    }
    report(match);
    MultiplayerManager::fireOnCancelMatchSuccess(mModuleIdentifier, matchId);
}

void MultiplayerBackendLocal::finishTurnBasedGame(const std::string& matchId, const ByteBuffer& data,
                                                  const Results& results)
{
    LocalMatchFile match;
    const bool finished = mSignedIn && LocalMatchFile::update(mFolder, matchId, false, [&](LocalMatchFile& running) {
        if (running.isOver() || running.indexOfPlayer(mPlayer.playerID) < 0) {
            return false;
        }
        for (const MultiplayerParticipantResult& result : results) {
            const int index = running.indexOfParticipant(result.participantId());
            if (index < 0) {
                qvutil::logError("Match " + matchId + " has no participant " + result.participantId());
                return false;
            }
            switch (result.result()) {
            case qvutil::MultiplayerTypes::MATCH_RESULT_WON:
                running.participants[index].state = PARTICIPANT_WON;
                break;
            case qvutil::MultiplayerTypes::MATCH_RESULT_LOST:
                running.participants[index].state = PARTICIPANT_LOST_COMPLETED;
                break;
            case qvutil::MultiplayerTypes::MATCH_RESULT_DRAWN:
                running.participants[index].state = PARTICIPANT_DRAWN;
                break;
            default:
                qvutil::logError("Match " + matchId + " result " + std::to_string(result.result()) + " refused");
                return false;
            }
        }
        running.data = data ? *data : std::vector<char>();
        running.previousMatchData = false;
        running.status = LocalMatchFile::STATUS_FINISHED;
        return true;
    }, match);
    if (!finished) {
        MultiplayerManager::fireOnFinishMatchFailure(mModuleIdentifier, matchId);
        return;
    }
    remember(match);
    report(match);
    MultiplayerManager::fireOnFinishMatchSuccess(mModuleIdentifier, matchId);
}

int MultiplayerBackendLocal::getParticipantStatus(const std::string& matchId, const std::string& participantId)
{
    const LocalMatchFile* match = mMatches.lookAt(matchId);
    if (match == nullptr) {
        return PARTICIPANT_UNKNOWN;
    }
    const int index = match->indexOfParticipant(participantId);
    return index >= 0 ? match->participants[index].state : PARTICIPANT_UNKNOWN;
}

std::string MultiplayerBackendLocal::reportMatchOnTurn()
{
    mMatches.look();
    for (const std::string& matchId : mMatches.ids()) {
        const LocalMatchFile* found = mMatches.find(matchId);
        if (found != nullptr && !found->isOver() && !keptFor(*found) &&
            found->indexOfPlayer(mPlayer.playerID) == found->activeIndex) {
            const LocalMatchFile match = *found;
            remember(match);
            report(match);
            return matchId;
        }
    }
    return std::string();
}

std::string MultiplayerBackendLocal::getPendingMatch()
{
    return mSignedIn ? reportMatchOnTurn() : std::string();
}

bool MultiplayerBackendLocal::removedByPlayer(const LocalMatchFile& match) const
{
    const int me = match.indexOfPlayer(mPlayer.playerID);
    return me >= 0 && match.participants[me].removed;
}

std::vector<LocalMatchFile> MultiplayerBackendLocal::playerMatches()
{
    std::vector<LocalMatchFile> matches;
    if (!mSignedIn) {
        return matches;
    }
    // The list shows the folder as read so far; what changed is read beside the frames and shows
    // at the list's next look.
    mMatches.startLook({});
    for (const std::string& matchId : mMatches.ids()) {
        const LocalMatchFile* match = mMatches.find(matchId);
        if (match != nullptr && match->indexOfPlayer(mPlayer.playerID) >= 0 && !removedByPlayer(*match) &&
            (!keptFor(*match) || isInvitedTo(*match))) {
            matches.push_back(*match);
        }
    }
    const auto rank = [this](const LocalMatchFile& match) {
        if (isInvitedTo(match)) {
            return 0;
        }
        if (match.isOver()) {
            return 4;
        }
        if (match.status == LocalMatchFile::STATUS_OPEN) {
            return 3;
        }
        return match.indexOfPlayer(mPlayer.playerID) == match.activeIndex ? 1 : 2;
    };
    std::stable_sort(matches.begin(), matches.end(),
                     [&rank](const LocalMatchFile& a, const LocalMatchFile& b) { return rank(a) < rank(b); });
    return matches;
}

void MultiplayerBackendLocal::showMatch(const std::string& matchId)
{
    const LocalMatchFile* found = mSignedIn ? mMatches.lookAt(matchId) : nullptr;
    if (found == nullptr || found->indexOfPlayer(mPlayer.playerID) < 0 || keptFor(*found)) {
        qvutil::logError("Match " + matchId + " is not one of this player's");
        MultiplayerManager::fireOnResumeMatchFailure(mModuleIdentifier, false);
        return;
    }
    const LocalMatchFile match = *found;
    remember(match);
    report(match);
    mEndedElsewhere.erase(matchId);
    MultiplayerManager::fireOnResumeMatchSuccess(mModuleIdentifier, matchId);
}

bool MultiplayerBackendLocal::removeMatch(const std::string& matchId)
{
    if (!mSignedIn) {
        return false;
    }
    LocalMatchFolderLock lock(mFolder);
    LocalMatchFile match;
    const bool removed = lock.isLocked() && LocalMatchFile::updateLocked(mFolder, matchId, false, [this](LocalMatchFile& ended) {
        const int me = ended.indexOfPlayer(mPlayer.playerID);
        if (!ended.isOver() || me < 0 || ended.participants[me].removed) {
            return false;
        }
        ended.participants[me].removed = true;
        return true;
    }, match);
    if (!removed) {
        qvutil::logError("Match " + matchId + " cannot be removed: it runs, or is not this player's");
        return false;
    }
    mReported.erase(matchId);
    mEndedElsewhere.erase(matchId);
    const bool everyoneRemoved = std::all_of(match.participants.begin(), match.participants.end(),
                                             [](const LocalMatchParticipant& participant) {
                                                 return participant.playerId.empty() || participant.removed;
                                             });
    if (everyoneRemoved && std::remove(LocalMatchFile::pathFor(mFolder, matchId).c_str()) != 0) {
        qvutil::logError("Match file of " + matchId + " cannot be deleted");
    }
    mMatches.lookAt(matchId);
    return true;
}

std::vector<MultiplayerBackendLocal::KnownPlayer> MultiplayerBackendLocal::knownPlayers()
{
    std::map<std::string, std::string> names;
    if (mSignedIn) {
        mMatches.startLook({});
        for (const std::string& matchId : mMatches.ids()) {
            if (const LocalMatchFile* match = mMatches.find(matchId)) {
                for (const LocalMatchParticipant& participant : match->participants) {
                    if (!participant.playerId.empty() && participant.playerId != mPlayer.playerID &&
                        participant.state != PARTICIPANT_MATCHING) {
                        names[participant.playerId] = participant.displayName;
                    }
                }
            }
        }
    }
    std::vector<KnownPlayer> players;
    for (const auto& entry : names) {
        players.push_back({entry.first, entry.second});
    }
    std::stable_sort(players.begin(), players.end(), [](const KnownPlayer& a, const KnownPlayer& b) {
        return a.displayName < b.displayName;
    });
    return players;
}

bool MultiplayerBackendLocal::keptFor(const LocalMatchFile& match) const
{
    const int me = match.indexOfPlayer(mPlayer.playerID);
    return me >= 0 && match.status == LocalMatchFile::STATUS_OPEN && match.participants[me].state == PARTICIPANT_MATCHING;
}

bool MultiplayerBackendLocal::isInvitedTo(const LocalMatchFile& match) const
{
    return keptFor(match) && !match.data.empty();
}

bool MultiplayerBackendLocal::answerInvitation(const std::string& matchId,
                                               const std::function<void(LocalMatchFile&, int)>& answer,
                                               LocalMatchFile& match)
{
    const bool answered = mSignedIn && LocalMatchFile::update(mFolder, matchId, false, [&](LocalMatchFile& invited) {
        if (!isInvitedTo(invited)) {
            return false;
        }
        answer(invited, invited.indexOfPlayer(mPlayer.playerID));
        return true;
    }, match);
    if (!answered) {
        qvutil::logError("No invitation of this player waits in match " + matchId);
        return false;
    }
    mMatches.lookAt(matchId);
    dropInvitation(matchId);
    return true;
}

void MultiplayerBackendLocal::dropInvitation(const std::string& matchId)
{
    if (mInvitations.erase(matchId) != 0) {
        MultiplayerManager::fireOnInvitationRemoved(mModuleIdentifier, matchId);
    }
}

bool MultiplayerBackendLocal::acceptInvitation(const std::string& matchId)
{
    LocalMatchFile accepted;
    const bool done = answerInvitation(matchId, [this](LocalMatchFile& match, int me) {
        int64_t taken = 0;
        for (const LocalMatchParticipant& participant : match.participants) {
            taken |= participant.factionMask;
        }
        LocalMatchParticipant& place = match.participants[me];
        place.displayName = shownName();
        place.factionMask = (taken & 1) == 0 ? 1 : 2;
        place.state = PARTICIPANT_ACTIVE;
        match.status = hasOpenSlot(match) ? LocalMatchFile::STATUS_OPEN : LocalMatchFile::STATUS_ACTIVE;
    }, accepted);
    if (done) {
        remember(accepted);
        report(accepted);
    }
    return done;
}

bool MultiplayerBackendLocal::declineInvitation(const std::string& matchId)
{
    LocalMatchFile declined;
    return answerInvitation(matchId, [](LocalMatchFile& match, int me) {
        const std::string participantId = match.participants[me].participantId;
        match.participants[me] = {participantId, "", "", 0, PARTICIPANT_MATCHING};
    }, declined);
}

std::string MultiplayerBackendLocal::shownName() const
{
    const std::string chosen = qvinternal::Platform::getConfigurationKey(kNameSetting, "");
    return chosen.empty() ? mPlayer.displayName : chosen;
}

void MultiplayerBackendLocal::debugLog(const std::string& operation, const std::string& detail) const
{
    if (mEnableDebugLogs) {
        FrameworkWrapper::logDebug("MultiplayerBackendLocal(" + mModuleIdentifier + ")::" + operation + " " + detail);
    }
}

}  // namespace qvplatform
