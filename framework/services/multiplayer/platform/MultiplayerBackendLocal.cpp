/*
 * Plays turn-based matches between copies of the game that share nothing but a folder of match
 * files. Sign-in opens that folder, has it read, tells the manager who the player is and which
 * match waits for him, then starts a poll that repeats until logout. Whatever alters a match is a
 * function run on the match read from its file, which can refuse by returning false; the outcome
 * comes back as written, refused or failed and is passed on as a success or failure event. What
 * the game was last shown of a match is held in mReported, and turns and results are checked
 * against it.
 */
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Framework.h"
#include "framework/core/Log.h"
#include "framework/core/WorkerThread.h"
#include "framework/core/Platform.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/platform/MainQueue.h"
#include "framework/platform/MainQueueTimer.h"
#include "framework/services/multiplayer/MultiplayerTypes.h"
#include "framework/services/multiplayer/platform/LocalAvatarFile.h"
#include "framework/services/multiplayer/platform/MultiplayerManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {

namespace {

// In the user's data folder: copies of the game of one user meet there, and nothing is made
// outside it unless the player names another folder.
std::string defaultMatchFolder()
{
    // getWritablePath may or may not end in a slash, so it goes through asFolder before the name
    // is added. The result itself has no closing slash; setMatchFolder adds it.
    return MultiplayerBackendLocal::asFolder(kite::KTFileUtils::sharedFileUtils()->getWritablePath()) + "matches";
}

// Sixteen hex digits with leading zeros, drawn from the whole 64-bit range, so copies that open
// matches at the same moment need not agree on a counter. The buffer of 32 leaves room for the
// closing zero byte.
std::string newMatchId()
{
    std::random_device device;
    std::uniform_int_distribution<unsigned long long> digits;
    char text[32];
    snprintf(text, sizeof(text), "%016llx", digits(device));
    return text;
}

}  // namespace

MultiplayerBackendLocal::~MultiplayerBackendLocal()
{
    if (mTimer) {
        mTimer->invalidate();
    }
}

// File paths here are made by plain joining of folder and name, so the slash has to be there:
// "a/b" becomes "a/b/" and "a/b/" stays as it is. An empty path stays empty, since a slash alone
// would name the root.
std::string MultiplayerBackendLocal::asFolder(const std::string& path)
{
    return path.empty() || path.back() == '/' ? path : path + "/";
}

// A player who is already in the match is turned away, so he cannot fill both places of his own
// match. A rematch is turned away too, as it belongs to the players of the match before it.
bool MultiplayerBackendLocal::joinable(const LocalMatchFile& match, const std::string& playerId, int variant)
{
    return match.status == LocalMatchFile::STATUS_OPEN && match.variant == variant && match.indexOfPlayer(playerId) < 0 &&
           match.hasOpenSlot() && match.rematchOf.empty();
}

// Joins the masks of all participants and gives side 1 while its bit is free, otherwise side 2. An
// opener with mask 1 leaves 2, one with mask 2 leaves 1. A participant with mask 0 takes nothing,
// so the caller may still be in the list as long as his own mask is not set yet.
int64_t MultiplayerBackendLocal::freeSide(const LocalMatchFile& match)
{
    int64_t taken = 0;
    for (const LocalMatchParticipant& participant : match.participants) {
        taken |= participant.factionMask;
    }
    return (taken & 1) == 0 ? 1 : 2;
}

int64_t MultiplayerBackendLocal::secondsNow()
{
    return static_cast<int64_t>(std::time(nullptr));
}

void MultiplayerBackendLocal::registerBackendClass()
{
    qvinternal::PlatformBackend::registerBackendClass(kClassName, []() { return new MultiplayerBackendLocal(); });
}

// mFolder and the path of mMatches have to name the same folder, because locks and pictures go by
// the first and match reads by the second. Change the folder through this method.
void MultiplayerBackendLocal::setMatchFolder(const std::string& folder)
{
    mFolder = asFolder(folder);
    mMatches.setPath(mFolder);
}

// Has to come before login, which then signs this player in at once and does not ask the game
// service.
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

// Asks for the existing game service, so that shutting down does not create one. Clearing
// mLoginPending makes an answer that still arrives count for nothing.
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

// With a given identity the sign-in starts inside this call; otherwise it waits for the game
// service to answer. Either way success is told later, by finishSignIn, once the folder has been
// read.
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
        // The order of the two tests matters: mLoginPending is a member and may be read only when
        // the backend still exists. The flag also limits a login to one answer, since the first
        // one clears it and later calls of the handler return here.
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

// Starts a session afresh: folder first, then the player, then the maps of the last session
// emptied, then the kept matches opened and the folder read. It can be called again without a
// logout in between.
void MultiplayerBackendLocal::signIn(const LocalPlayer& player)
{
    // The player may have chosen another folder since the last sign-in.
    setMatchFolder(configuredFolder());
    // A folder made here gets the permissions the user's umask gives; one that exists keeps those
    // its owner gave it (a share between two accounts needs its group's).
    if (!qvinternal::Platform::createDictory(mFolder)) {
        qvutil::logError("Match folder " + mFolder + " cannot be made");
        MultiplayerManager::fireOnLoginFailure(mModuleIdentifier);
        return;
    }
    mPlayer = player;
    mSignedIn = true;
    // What is in the folder now is known; only later changes arrive as received matches.
    mReported.clear();
    mEndedElsewhere.clear();
    mInvitations.clear();
    mRetryAt.clear();
    mDamaged.clear();
    mLatest.clear();
    mRepairTold.clear();
    loadOwnWrites();
    // The keep is found by player and match folder, so mPlayer and mFolder must both be set by
    // now. Opened earlier, it would bring the matches of the player or folder signed in before.
    mKeep.open(asFolder(kite::KTFileUtils::sharedFileUtils()->getWritablePath()), playerFileName(), mFolder);
    {
        // The inner block lets go of the lock before the folder is read. When the lock cannot be
        // had, just the tidying is skipped and the sign-in goes on.
        const FolderLock lock = LocalMatchFile::lockFolder(mFolder);
        if (lock.isLocked()) {
            mMatches.removeStaleTemporaries();
        }
    }
    mMatches.forget();
    // The sign-in is told once the folder has been read, so that what follows it (the match
    // waiting for this player, the menu's count) sees every match.
    const int signIn = ++mSignIns;
    // The number ties the answer to this sign-in. If sign-in 3 is still reading when the player
    // logs out, the counter goes to 4, and a new sign-in makes it 5; the late answer holding 3
    // then does nothing, although mSignedIn is true again.
    mMatches.startLook([this, signIn]() {
        if (mSignedIn && signIn == mSignIns) {
            finishSignIn();
        }
    });
}

// The order carries the meaning: matches are settled before they are remembered, the waiting ones
// are reported before the success event, and the poll starts last, so that no poll runs on a
// half-finished sign-in.
void MultiplayerBackendLocal::finishSignIn()
{
    // What the folder lost or got wrong while this copy was away is mended first.
    for (const std::string& matchId : matchIds()) {
        settle(matchId);
    }
    for (const std::string& matchId : matchIds()) {
        const LocalMatchFile* match = view(matchId);
        if (match != nullptr && match->indexOfPlayer(mPlayer.playerID) >= 0) {
            remember(*match);
        }
    }
    // The other copies show this player with the game service's picture.
    LocalImage picture;
    LocalGameService* gameService = LocalGameService::existingInstance();
    // The picture is written before the participant is announced, because avatarReference looks
    // for the file and gives an empty reference when it is not there. Without a photo or a lock
    // the sign-in goes on without this step.
    if (gameService != nullptr && gameService->photoFor(mPlayer.playerID, picture)) {
        const FolderLock lock = LocalMatchFile::lockFolder(mFolder);
        if (lock.isLocked()) {
            LocalAvatarFile::write(mFolder, mPlayer.playerID, picture);
        }
    }
    MultiplayerManager::createMultiplayerParticipant(mModuleIdentifier, "", mPlayer.playerID, "",
                                                     mPlayer.displayName, avatarReference(mPlayer.playerID));
    // The manager knows a match by its records, which reach it frames later: those of the match
    // waiting for this player go ahead of the sign-in, so that whoever asks for the pending match
    // on hearing of the sign-in (the start-up) finds it.
    for (const std::string& matchId : matchIds()) {
        const LocalMatchFile* match = view(matchId);
        if (match != nullptr && !match->isOver() && match->status != LocalMatchFile::STATUS_WITHDRAWN &&
            !keptFor(*match) && match->indexOfPlayer(mPlayer.playerID) == match->activeIndex) {
            report(*match);
        }
    }
    MultiplayerManager::fireOnLoginSuccess(mModuleIdentifier, mPlayer.playerID);
    sweepFinishedMatches();
    // Writes of an earlier run that the folder lost while this copy was away are told now.
    reportChanges();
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

// Each firing polls and then arms the next timer, so the interval is counted from the end of one
// poll call. The timer in place is invalidated first, which keeps a second call from starting a
// second chain of polls.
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

// Notes which state the game is about to be shown. The digest of the data is what sendTurnData and
// finishTurnBasedGame later compare with the file, so this belongs with any report the player may
// answer with a turn.
void MultiplayerBackendLocal::remember(const LocalMatchFile& match)
{
    mReported[match.matchId] = {match.revision, match.writeId, LocalMatchFile::digestOf(match.data)};
}

// The default case covers open matches as well as active ones. A match just opened has activeIndex
// 0 and its opener at index 0, so he gets the local turn and can play before anybody has joined.
int MultiplayerBackendLocal::gameStateFor(const LocalMatchFile& match) const
{
    switch (match.status) {
    case LocalMatchFile::STATUS_ENDED:
    case LocalMatchFile::STATUS_WITHDRAWN:
        return qvutil::MultiplayerTypes::GAME_STATE_ENDED;
    case LocalMatchFile::STATUS_FINISHED:
        return qvutil::MultiplayerTypes::GAME_STATE_OVER;
    default:
        return match.indexOfPlayer(mPlayer.playerID) == match.activeIndex ? qvutil::MultiplayerTypes::GAME_STATE_LOCAL_TURN
                                                                           : qvutil::MultiplayerTypes::GAME_STATE_REMOTE_TURN;
    }
}

// The match goes to the manager ahead of its participants, whose records refer to it by id. A
// withdrawn match may be passed in too and arrives as ended.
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

// Shows one match per call: first one where it is this player's turn, then one from
// mEndedElsewhere, and when there is neither it closes the screen. Further ended matches wait in
// the set for the next call.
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
            // Taken out before it is checked, so an id whose match is gone or turns out not to be
            // over is dropped, and the loop comes to an end.
            mEndedElsewhere.erase(mEndedElsewhere.begin());
            mMatches.lookAt(matchId);
            const LocalMatchFile* found = view(matchId);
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

// Signed out, the failure comes at once; otherwise the count is made when the look has finished.
// Two matches on this player's turn and one invitation give 3, while a match waiting for the other
// player adds nothing. A kept place counts through isInvitedTo alone, so it is not counted before
// the opener has played.
void MultiplayerBackendLocal::requestResumableMatches()
{
    if (!mSignedIn) {
        MultiplayerManager::fireOnRequestResumableMatchesFailure(mModuleIdentifier);
        return;
    }
    mMatches.startLook([this]() {
        int count = 0;
        for (const std::string& matchId : matchIds()) {
            const LocalMatchFile* match = view(matchId);
            // The menus show it as the number of matches waiting for this player.
            if (match != nullptr && match->status != LocalMatchFile::STATUS_WITHDRAWN &&
                ((!keptFor(*match) && !match->isOver() && match->indexOfPlayer(mPlayer.playerID) == match->activeIndex) ||
                 isInvitedTo(*match))) {
                ++count;
            }
        }
        MultiplayerManager::fireOnRequestResumableMatchesSuccess(mModuleIdentifier, count);
    });
}

// The function holds copies of all it needs and no pointer to the backend. It tests joinable again
// because it runs on the match as it is when written, which may differ from the one the search
// saw.
LocalMatchFile::Change MultiplayerBackendLocal::joinChange(int variant) const
{
    const std::string playerId = mPlayer.playerID;
    const std::string name = shownName();
    return [playerId, name, variant](LocalMatchFile& open) {
        if (!joinable(open, playerId, variant)) {
            return false;
        }
        // Worked out before the place is filled, so that it rests on the players already there.
        // With an opener on side 1 the joining player gets 2, and as no open place is left in a
        // match for two, its status becomes active.
        const int64_t side = freeSide(open);
        for (LocalMatchParticipant& slot : open.participants) {
            if (slot.playerId.empty()) {
                slot.playerId = playerId;
                slot.displayName = name;
                slot.factionMask = side;
                slot.state = PARTICIPANT_ACTIVE;
                break;
            }
        }
        open.status = open.hasOpenSlot() ? LocalMatchFile::STATUS_OPEN : LocalMatchFile::STATUS_ACTIVE;
        return true;
    };
}

// Gives 0 when no open match has this map, which cannot be mistaken for a side because freeSide
// gives 1 or 2. In that case the match passed in is left untouched.
int64_t MultiplayerBackendLocal::joinableSide(int variant, LocalMatchFile* match)
{
    for (const OpenMatch& open : openMatches()) {
        if (open.match.variant == variant) {
            if (match != nullptr) {
                *match = open.match;
            }
            return open.side;
        }
    }
    return 0;
}

// Gives at most one match for each map, the oldest, which is also the one startMatch tries first.
// It works on what has been read of the folder and asks for a new look without waiting for it to
// be told.
std::vector<MultiplayerBackendLocal::OpenMatch> MultiplayerBackendLocal::openMatches()
{
    std::vector<OpenMatch> open;
    if (!mSignedIn) {
        return open;
    }
    mMatches.startLook({});
    for (const std::string& matchId : mMatches.ids()) {
        const LocalMatchFile* match = mMatches.find(matchId);
        // The match's own map is passed in, so the map test holds for any match and the other
        // conditions decide.
        if (match == nullptr || !joinable(*match, mPlayer.playerID, match->variant)) {
            continue;
        }
        auto same = std::find_if(open.begin(), open.end(),
                                 [match](const OpenMatch& known) { return known.match.variant == match->variant; });
        if (same == open.end()) {
            open.push_back({*match, freeSide(*match)});
        } else if (match->isOlderThan(same->match)) {
            *same = {*match, freeSide(*match)};
        }
    }
    std::sort(open.begin(), open.end(),
              [](const OpenMatch& a, const OpenMatch& b) { return a.match.isOlderThan(b.match); });
    return open;
}

// Puts the whole request together once, before the first attempt. The new id is part of it, so a
// retry after a failed write goes to the same match and does not open a second one. An invitation
// to the player himself counts as no invitation.
void MultiplayerBackendLocal::startTurnBasedGame(bool automatch, int minOpponents, int maxOpponents,
                                                 int64_t exclusiveMask, int variant)
{
    debugLog("startTurnBasedGame", "automatch " + std::to_string(automatch) + " opponents " +
                                       std::to_string(minOpponents) + ".." + std::to_string(maxOpponents));
    if (!mSignedIn) {
        MultiplayerManager::fireOnStartTurnbasedGameFailure(mModuleIdentifier, false);
        return;
    }
    // An invitation opens a match of its own, with the place kept for the invited player.
    StartRequest request;
    request.inviting = !mInvitee.playerId.empty() && mInvitee.playerId != mPlayer.playerID;
    request.variant = variant;
    request.newId = newMatchId();
    request.me = {"p0", mPlayer.playerID, shownName(), exclusiveMask, PARTICIPANT_ACTIVE};
    request.second = {"p1", request.inviting ? mInvitee.playerId : "", request.inviting ? mInvitee.displayName : "", 0,
                      PARTICIPANT_MATCHING};
    // The invitee counts for one start. Left in place, he would also be invited to the next match
    // the player opens.
    mInvitee = KnownPlayer();
    startMatch(request, 1);
}

// Joins the oldest fitting match or, if there is none, opens a new one, both under a single folder
// lock. If the lock were let go between search and opening, two copies starting together could
// each find nothing and open a match of their own.
void MultiplayerBackendLocal::startMatch(const StartRequest& request, int attempt)
{
    LocalMatchFile match;
    // Starts as failed so that a lock that cannot be had leads to another attempt. Being signed
    // out is set to refused instead, as trying again would not help.
    LocalMatchFile::Result result = LocalMatchFile::Result::FAILED;
    if (!mSignedIn) {
        result = LocalMatchFile::Result::REFUSED;
    } else {
        const FolderLock lock = LocalMatchFile::lockFolder(mFolder);
        if (lock.isLocked()) {
            // The oldest open match of the map is joined, whichever side its opener took.
            mMatches.look();
            std::vector<LocalMatchFile> candidates;
            for (const std::string& matchId : request.inviting ? std::vector<std::string>() : mMatches.ids()) {
                const LocalMatchFile* candidate = mMatches.find(matchId);
                if (candidate != nullptr && joinable(*candidate, mPlayer.playerID, request.variant)) {
                    candidates.push_back(*candidate);
                }
            }
            std::sort(candidates.begin(), candidates.end(),
                      [](const LocalMatchFile& a, const LocalMatchFile& b) { return a.isOlderThan(b); });
            // Refused stands for "no candidate took us", so an empty list, as with an invitation,
            // leads straight to opening a match.
            result = LocalMatchFile::Result::REFUSED;
            for (const LocalMatchFile& candidate : candidates) {
                result = write(candidate.matchId, false, WRITE_JOIN, joinChange(request.variant), match, true);
                // A refused candidate was filled or changed meanwhile, so the next one is tried. A
                // failed write ends the search as well, and the whole start is tried again later;
                // going on to open a match would leave the player with a new one beside the one he
                // meant to join.
                if (result != LocalMatchFile::Result::REFUSED) {
                    break;
                }
            }
            if (result == LocalMatchFile::Result::REFUSED) {
                const std::string opener = mPlayer.playerID;
                const int64_t now = secondsNow();
                // The opener's index 0 is the active one, so he plays first. The match gets no
                // data here, and that emptiness is what keeps an invitation hidden from the
                // invited player until the first turn is in the file.
                result = write(request.newId, true, WRITE_OPEN, [request, opener, now](LocalMatchFile& open) {
                    open.variant = request.variant;
                    open.status = LocalMatchFile::STATUS_OPEN;
                    open.activeIndex = 0;
                    open.participants = {request.me, request.second};
                    open.opener = opener;
                    open.created = now;
                    return true;
                }, match, true);
            }
        }
    }
    // Attempts count from 1, so the attempt numbered kWriteAttempts is the last and its failure
    // goes on to the failure event below. A retry runs the search again and may then join a match
    // that was not there before.
    if (result == LocalMatchFile::Result::FAILED && attempt < kWriteAttempts) {
        std::weak_ptr<int> alive = mAlive;
        MainQueue::asyncAfter(kWriteRetryDelay, [this, alive, request, attempt]() {
            if (!alive.expired()) {
                startMatch(request, attempt + 1);
            }
        });
        return;
    }
    if (result != LocalMatchFile::Result::WRITTEN) {
        MultiplayerManager::fireOnStartTurnbasedGameFailure(mModuleIdentifier, false);
        return;
    }
    mMatches.lookAt(match.matchId);
    remember(match);
    report(match);
    MultiplayerManager::fireOnStartTurnbasedGameSuccess(mModuleIdentifier, match.matchId);
}

// The outcome arrives as an event, once the write has succeeded, been refused or used up its
// attempts. The checks sit inside the change function, because the match may have moved on between
// the player's move and the write.
void MultiplayerBackendLocal::sendTurnData(const std::string& matchId, const std::string& participantId,
                                           const ByteBuffer& data)
{
    const std::string playerId = mPlayer.playerID;
    auto seen = mReported.find(matchId);
    // The turn was played on the data last reported; it is written only over a revision that
    // still holds that data.
    const bool known = seen != mReported.end();
    const uint64_t base = known ? seen->second.data : 0;
    const auto change = [matchId, participantId, data, playerId, known, base](LocalMatchFile& running) {
        const int me = running.indexOfPlayer(playerId);
        if (running.isOver() || running.status == LocalMatchFile::STATUS_WITHDRAWN || me < 0 ||
            me != running.activeIndex) {
            qvutil::logError("Turn data for match " + matchId + " refused: the player does not hold the turn");
            return false;
        }
        if (known && LocalMatchFile::digestOf(running.data) != base) {
            qvutil::logError("Turn data for match " + matchId + " refused: it was played on a state the match has left");
            return false;
        }
        // Without a named participant the turn goes to the next in the list and wraps round: of
        // two participants, index 1 gives (1 + 1) % 2 = 0.
        const int next = participantId.empty() ? (me + 1) % static_cast<int>(running.participants.size())
                                               : running.indexOfParticipant(participantId);
        if (next < 0) {
            qvutil::logError("Turn data for match " + matchId + " names no participant " + participantId);
            return false;
        }
        running.data = data ? *data : std::vector<char>();
        running.previousMatchData = false;
        // Data saved without passing the turn on, with the player naming himself as next, does not
        // count as a turn.
        if (next != me) {
            ++running.turns;
        }
        running.activeIndex = next;
        return true;
    };
    // An empty optional says that no state was reported; a plain 0 could not be told from a digest
    // that happens to be 0.
    const std::optional<uint64_t> turnBase = known ? std::optional<uint64_t>(base) : std::nullopt;
    const auto done = [this, matchId, change, turnBase](LocalMatchFile::Result result, const LocalMatchFile& match) {
        // A failed write says nothing against the turn itself, so it is handed to keepUnsentTurn
        // as well as being told as a failure. A refused turn does not fit the match any more and
        // is not kept.
        if (result == LocalMatchFile::Result::FAILED) {
            keepUnsentTurn(matchId, change, turnBase);
        }
        if (result != LocalMatchFile::Result::WRITTEN) {
            MultiplayerManager::fireOnSendTurndataFailure(mModuleIdentifier, matchId);
            return;
        }
        remember(match);
        report(match);
        MultiplayerManager::fireOnSendTurndataSuccess(mModuleIdentifier, matchId);
    };
    writeWithRetries(matchId, false, WRITE_TURN, change, done, 1, turnBase);
}

// Gives the file name without the folder, or an empty string when there is no picture. lstat does
// not follow links, so a symbolic link under that name counts as no picture.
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
    const std::string module = mModuleIdentifier;
    const std::string folder = mFolder;
    // Holds copies of the strings and not the backend, because it may run on the worker thread and
    // finish after the backend is gone.
    const auto read = [module, folder, playerId]() {
        std::vector<char> picture;
        LocalAvatarFile::read(folder, playerId, picture);
        // An empty answer lets the waiting screens give up on it.
        MultiplayerManager::createAvatar(module, playerId, picture);
    };
    // A picture on a slow share is read beside the frames, as the match files are.
    if (LocalMatchFolder::backgroundReads()) {
        qvutil::WorkerThread::sharedInstance()->scheduleFunction(read);
    } else {
        read();
    }
}

bool MultiplayerBackendLocal::canRematch(const std::string& matchId)
{
    if (mSignedIn) {
        mMatches.lookAt(matchId);
    }
    const LocalMatchFile* match = mSignedIn ? view(matchId) : nullptr;
    return match != nullptr && match->isOver() && match->indexOfPlayer(mPlayer.playerID) >= 0 && !match->hasOpenSlot();
}

// The player who asks begins the new match, and both keep their places and sides. When a running
// rematch of the same match is found, it is reported as the answer and nothing is written.
void MultiplayerBackendLocal::requestRematch(const std::string& matchId)
{
    if (!mSignedIn || !canRematch(matchId)) {
        MultiplayerManager::fireOnRequestRematchFailure(mModuleIdentifier, matchId);
        return;
    }
    // Copied, because the look that follows may change what the folder object holds, and the
    // change function needs the old match even later. canRematch has just found it, so the view is
    // there to copy.
    const LocalMatchFile previous = *view(matchId);
    // The other player asked first: his rematch is the one both play.
    mMatches.look();
    // Among several rematches of one match the oldest is taken, so two copies that see the same
    // files settle on the same one.
    const LocalMatchFile* existing = nullptr;
    for (const std::string& id : mMatches.ids()) {
        const LocalMatchFile* match = mMatches.find(id);
        if (match != nullptr && match->rematchOf == matchId && !match->isOver() &&
            match->status != LocalMatchFile::STATUS_WITHDRAWN && match->indexOfPlayer(mPlayer.playerID) >= 0 &&
            (existing == nullptr || match->isOlderThan(*existing))) {
            existing = match;
        }
    }
    if (existing != nullptr) {
        const LocalMatchFile rematch = *existing;
        remember(rematch);
        report(rematch);
        MultiplayerManager::fireOnRequestRematchSuccess(mModuleIdentifier, rematch.matchId);
        return;
    }
    const std::string opener = mPlayer.playerID;
    const int64_t now = secondsNow();
    const auto change = [previous, opener, now](LocalMatchFile& fresh) {
        fresh.variant = previous.variant;
        fresh.status = LocalMatchFile::STATUS_ACTIVE;
        fresh.participants = previous.participants;
        // The old entries still carry the outcome of the last match and perhaps the mark of a
        // player who removed it from his list. Copied as they are, the new match would start with
        // winners and could be hidden from that player.
        for (LocalMatchParticipant& participant : fresh.participants) {
            participant.state = PARTICIPANT_ACTIVE;
            participant.removed = false;
        }
        fresh.activeIndex = previous.indexOfPlayer(opener);
        fresh.opener = opener;
        fresh.created = now;
        fresh.rematchOf = previous.matchId;
        // No turn of its own yet: the last match's data stands in, flagged.
        fresh.previousMatchData = true;
        fresh.data = previous.data;
        return true;
    };
    writeWithRetries(newMatchId(), true, WRITE_OPEN, change, [this, matchId](LocalMatchFile::Result result,
                                                                              const LocalMatchFile& rematch) {
        if (result != LocalMatchFile::Result::WRITTEN) {
            MultiplayerManager::fireOnRequestRematchFailure(mModuleIdentifier, matchId);
            return;
        }
        remember(rematch);
        report(rematch);
        MultiplayerManager::fireOnRequestRematchSuccess(mModuleIdentifier, rematch.matchId);
    });
}

// Leaving and cancelling do the same to the match and differ in the two events passed in. It does
// not have to be the player's turn.
void MultiplayerBackendLocal::endMatch(const std::string& matchId, Fire succeeded, Fire failed)
{
    const std::string playerId = mPlayer.playerID;
    const auto change = [playerId](LocalMatchFile& running) {
        if (running.isOver() || running.status == LocalMatchFile::STATUS_WITHDRAWN ||
            running.indexOfPlayer(playerId) < 0) {
            return false;
        }
        // An invited player who has not answered has his id in the place, so he counts as
        // somebody. With an empty second place the match becomes withdrawn; with a joined or
        // invited player it becomes ended and that player is marked as the winner.
        const bool alone = std::none_of(running.participants.begin(), running.participants.end(),
                                        [&playerId](const LocalMatchParticipant& participant) {
                                            return !participant.playerId.empty() && participant.playerId != playerId;
                                        });
        for (LocalMatchParticipant& participant : running.participants) {
            if (participant.playerId == playerId) {
                participant.state = PARTICIPANT_LEFT;
            } else if (!participant.playerId.empty()) {
                participant.state = PARTICIPANT_WON;
            }
        }
        // Nobody else will ever look at a match nobody joined; its mark keeps a sync from bringing
        // it back.
        running.status = alone ? LocalMatchFile::STATUS_WITHDRAWN : LocalMatchFile::STATUS_ENDED;
        return true;
    };
    writeWithRetries(matchId, false, WRITE_LEAVE, change,
                     [this, matchId, succeeded, failed](LocalMatchFile::Result result, const LocalMatchFile& match) {
                         if (result != LocalMatchFile::Result::WRITTEN) {
                             failed(mModuleIdentifier, matchId);
                             return;
                         }
                         // A withdrawn match is forgotten, and any other is remembered again if
                         // the game had been shown it before. The report follows in both cases, so
                         // the manager hears that the match is over.
                         if (match.status == LocalMatchFile::STATUS_WITHDRAWN) {
                             mReported.erase(matchId);
                         } else if (mReported.count(matchId) != 0) {
                             remember(match);
                         }
                         report(match);
                         succeeded(mModuleIdentifier, matchId);
                     });
}

void MultiplayerBackendLocal::leaveTurnBasedGame(const std::string& matchId)
{
    endMatch(matchId, &MultiplayerManager::fireOnLeaveMatchSuccess, &MultiplayerManager::fireOnLeaveMatchFailure);
}

void MultiplayerBackendLocal::cancelTurnBasedGame(const std::string& matchId)
{
    endMatch(matchId, &MultiplayerManager::fireOnCancelMatchSuccess, &MultiplayerManager::fireOnCancelMatchFailure);
}

// Any participant may hand in the result, whether or not he holds the turn. All results have to be
// matched to participants before the status is set; one that cannot be refuses the whole change.
void MultiplayerBackendLocal::finishTurnBasedGame(const std::string& matchId, const ByteBuffer& data,
                                                  const Results& results)
{
    const std::string playerId = mPlayer.playerID;
    auto seen = mReported.find(matchId);
    const bool known = seen != mReported.end();
    const uint64_t base = known ? seen->second.data : 0;
    const auto change = [matchId, data, results, playerId, known, base](LocalMatchFile& running) {
        if (running.isOver() || running.status == LocalMatchFile::STATUS_WITHDRAWN ||
            running.indexOfPlayer(playerId) < 0) {
            return false;
        }
        // A result may name its participant by an id the match does not know (a copy that took its
        // side after the state it plays on was written knows no id for it): when one result and
        // one participant are left over, they are each other's.
        std::vector<int> named;
        for (const MultiplayerParticipantResult& result : results) {
            named.push_back(running.indexOfParticipant(result.participantId()));
        }
        // Take participants p0 and p1 and results for p0 and an unknown id: named is {0, -1}, one
        // is unknown and the sizes agree, so the loop below finds index 1 unused and puts it in.
        // With two unknown ids it would be a guess which is which, so both stay -1 and the result
        // is refused.
        const auto unknown = std::count(named.begin(), named.end(), -1);
        for (int& index : named) {
            if (index >= 0 || unknown != 1 || running.participants.size() != results.size()) {
                continue;
            }
            for (size_t left = 0; left < running.participants.size(); ++left) {
                if (std::find(named.begin(), named.end(), static_cast<int>(left)) == named.end()) {
                    index = static_cast<int>(left);
                }
            }
        }
        for (size_t at = 0; at < results.size(); ++at) {
            const MultiplayerParticipantResult& result = results[at];
            const int index = named[at];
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
        // A result stands on any state of the match (a surrender while the other's turn came in
        // among them); a state newer than the one the result was reached on stays the match's.
        if (!known || LocalMatchFile::digestOf(running.data) == base) {
            running.data = data ? *data : std::vector<char>();
            running.previousMatchData = false;
        }
        running.status = LocalMatchFile::STATUS_FINISHED;
        return true;
    };
    writeWithRetries(matchId, false, WRITE_RESULT, change, [this, matchId](LocalMatchFile::Result result,
                                                                           const LocalMatchFile& match) {
        if (result != LocalMatchFile::Result::WRITTEN) {
            MultiplayerManager::fireOnFinishMatchFailure(mModuleIdentifier, matchId);
            return;
        }
        remember(match);
        report(match);
        MultiplayerManager::fireOnFinishMatchSuccess(mModuleIdentifier, matchId);
    });
}

// Reads the match's file again on each call. A match that cannot be found and a participant it
// does not have give the same unknown status.
int MultiplayerBackendLocal::getParticipantStatus(const std::string& matchId, const std::string& participantId)
{
    mMatches.lookAt(matchId);
    const LocalMatchFile* match = view(matchId);
    if (match == nullptr) {
        return PARTICIPANT_UNKNOWN;
    }
    const int index = match->indexOfParticipant(participantId);
    return index >= 0 ? match->participants[index].state : PARTICIPANT_UNKNOWN;
}

// Reads the folder within the call, unlike the lists, which start a look and use what is already
// there. The first match found on this player's turn is remembered and reported before its id is
// returned, so the caller can name it to the manager; an empty string means there is none.
std::string MultiplayerBackendLocal::reportMatchOnTurn()
{
    mMatches.look();
    for (const std::string& matchId : matchIds()) {
        const LocalMatchFile* found = view(matchId);
        if (found != nullptr && !found->isOver() && found->status != LocalMatchFile::STATUS_WITHDRAWN &&
            !keptFor(*found) && found->indexOfPlayer(mPlayer.playerID) == found->activeIndex) {
            const LocalMatchFile match = *found;
            remember(match);
            report(match);
            return matchId;
        }
    }
    return std::string();
}

// More than a question: the match it names is also reported to the manager and becomes the state
// that later turns are checked against.
std::string MultiplayerBackendLocal::getPendingMatch()
{
    return mSignedIn ? reportMatchOnTurn() : std::string();
}

// The mark belongs to one participant, so the match stays in the other player's list. Somebody who
// is not in the match has removed nothing.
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
    for (const std::string& matchId : matchIds()) {
        const LocalMatchFile* match = view(matchId);
        if (match != nullptr && match->indexOfPlayer(mPlayer.playerID) >= 0 && !removedByPlayer(*match) &&
            match->status != LocalMatchFile::STATUS_WITHDRAWN && (!keptFor(*match) || isInvitedTo(*match))) {
            matches.push_back(*match);
        }
    }
    // The order is invitations, own turn, other player's turn, open, over. The tests run from the
    // top for a reason: an invitation is also an open match, and a match its opener has not played
    // yet would pass as his turn if the open status were not tested first. The stable sort keeps
    // the order of matchIds within a rank.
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
    if (mSignedIn) {
        mMatches.lookAt(matchId);
    }
    const LocalMatchFile* found = mSignedIn ? view(matchId) : nullptr;
    if (found == nullptr || found->indexOfPlayer(mPlayer.playerID) < 0 || keptFor(*found) ||
        found->status == LocalMatchFile::STATUS_WITHDRAWN) {
        qvutil::logError("Match " + matchId + " is not one of this player's");
        MultiplayerManager::fireOnResumeMatchFailure(mModuleIdentifier, false);
        return;
    }
    const LocalMatchFile match = *found;
    remember(match);
    report(match);
    // The player has now seen this match, so checkGames does not bring it up a second time as one
    // that ended elsewhere.
    mEndedElsewhere.erase(matchId);
    MultiplayerManager::fireOnResumeMatchSuccess(mModuleIdentifier, matchId);
}

// Sets the player's mark on an ended match and leaves the file in place. The answer is needed at
// once, so there is a single write and no later retry; a second removal of the same match is
// refused.
bool MultiplayerBackendLocal::removeMatch(const std::string& matchId)
{
    if (!mSignedIn) {
        return false;
    }
    LocalMatchFile match;
    const std::string playerId = mPlayer.playerID;
    const LocalMatchFile::Result result = write(matchId, false, WRITE_OTHER, [playerId](LocalMatchFile& ended) {
        const int me = ended.indexOfPlayer(playerId);
        if (!ended.isOver() || me < 0 || ended.participants[me].removed) {
            return false;
        }
        ended.participants[me].removed = true;
        return true;
    }, match);
    if (result != LocalMatchFile::Result::WRITTEN) {
        qvutil::logError("Match " + matchId + " cannot be removed: it runs, is not this player's, or the folder "
                         "cannot be written now");
        return false;
    }
    mReported.erase(matchId);
    mEndedElsewhere.erase(matchId);
    mMatches.lookAt(matchId);
    return true;
}

// The map gives one entry for a player met in several matches, with the name from the match that
// comes last in the list. Invited players who have not answered are left out. Players of the same
// name stay in the order of their ids, as the sort is stable.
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

// True from the moment an invitation is written until it is answered: accepting makes the place
// active, declining takes the player's id out of it.
bool MultiplayerBackendLocal::keptFor(const LocalMatchFile& match) const
{
    const int me = match.indexOfPlayer(mPlayer.playerID);
    return me >= 0 && match.status == LocalMatchFile::STATUS_OPEN && match.participants[me].state == PARTICIPANT_MATCHING;
}

// The place is kept as soon as the match is opened, but the data is empty until the opener has
// played. Waiting for it means the invited player is asked when there is a turn to answer.
bool MultiplayerBackendLocal::isInvitedTo(const LocalMatchFile& match) const
{
    return keptFor(match) && !match.data.empty();
}

bool MultiplayerBackendLocal::answerInvitation(const std::string& matchId,
                                               const std::function<void(LocalMatchFile&, int)>& answer,
                                               LocalMatchFile& match)
{
    // The invitation is tested on the match being written, so one withdrawn or answered meanwhile
    // is refused. The test also proves that the player is in the match, so the index given to the
    // answer is a valid one.
    const bool answered = mSignedIn && write(matchId, false, WRITE_JOIN, [this, answer](LocalMatchFile& invited) {
        if (!isInvitedTo(invited)) {
            return false;
        }
        answer(invited, invited.indexOfPlayer(mPlayer.playerID));
        return true;
    }, match) == LocalMatchFile::Result::WRITTEN;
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
    // The id is erased first and the event depends on it, so the removal is told once, and for an
    // invitation not held in mInvitations not at all.
    if (mInvitations.erase(matchId) != 0) {
        MultiplayerManager::fireOnInvitationRemoved(mModuleIdentifier, matchId);
    }
}

bool MultiplayerBackendLocal::acceptInvitation(const std::string& matchId)
{
    LocalMatchFile accepted;
    const std::string name = shownName();
    const bool done = answerInvitation(matchId, [name](LocalMatchFile& match, int me) {
        LocalMatchParticipant& place = match.participants[me];
        place.displayName = name;
        // The player's own mask is still 0 here, as startTurnBasedGame set it for the second
        // place, so the opener's choice decides: mask 1 gives this player 2, mask 2 gives him 1.
        place.factionMask = freeSide(match);
        place.state = PARTICIPANT_ACTIVE;
        match.status = match.hasOpenSlot() ? LocalMatchFile::STATUS_OPEN : LocalMatchFile::STATUS_ACTIVE;
    }, accepted);
    if (done) {
        remember(accepted);
        report(accepted);
    }
    return done;
}

// Empties the place but keeps its participant id, and leaves the status open. The match thereby
// turns into an ordinary open one that startMatch can join, and the opener's first turn is not
// lost.
bool MultiplayerBackendLocal::declineInvitation(const std::string& matchId)
{
    LocalMatchFile declined;
    return answerInvitation(matchId, [](LocalMatchFile& match, int me) {
        const std::string participantId = match.participants[me].participantId;
        match.participants[me] = {participantId, "", "", 0, PARTICIPANT_MATCHING};
    }, declined);
}

// Cuts the extension off the picture's file name, which relies on nameFor ending its names with
// kExtension. With a shorter name the subtraction would wrap round to a huge size.
std::string MultiplayerBackendLocal::playerFileName() const
{
    // The copies of two players may share a data folder (and do in tests): what a copy keeps
    // there is named after its player.
    std::string name = LocalAvatarFile::nameFor(mPlayer.playerID);
    name.resize(name.size() - std::strlen(LocalAvatarFile::kExtension));
    return name;
}

// The setting is read at each call, so a new name shows in matches opened, joined or accepted from
// then on. Matches already written keep the name they were given.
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
