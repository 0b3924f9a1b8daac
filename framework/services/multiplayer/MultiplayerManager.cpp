/*
 * Keeps the game's side of turn-based multiplayer: requests go out to the connector of an
 * initialized module, and answers come back as numbered callbacks with text arguments. Record
 * callbacks fill the match and player caches, and event callbacks then name a cached object by its
 * id, so a record has to arrive before the event that refers to it. The caches own their objects
 * through reference counts; delegates and the participant index borrow the pointers. Avatar bytes
 * take a path of their own, from decoding to a texture delivered to the cached player.
 */
#include "framework/services/multiplayer/MultiplayerManager.h"

#include "engine/render/KTImage.h"
#include "engine/render/KTTexture2D.h"
#include "framework/core/Convert.h"
#include "framework/core/Framework.h"
#include "framework/core/WorkerThread.h"
#include "framework/services/multiplayer/MultiplayerBackendDummy.h"
#include "framework/services/multiplayer/MultiplayerCallbacks.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "framework/services/multiplayer/MultiplayerTypes.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"

#include <atomic>
#include <climits>
#include <memory>

namespace qvutil {

using namespace kite;

namespace {
using namespace qvinternal;

// A whole decimal number, else 0.
int number(const std::string& text)
{
    // The result of convert is not checked, so this starting value is what unreadable text yields.
    int value = 0;
    convert(text, value);
    return value;
}

bool flag(const std::string& text)
{
    // Exactly the number 1 counts as true: "1" gives true, while "0", "2" and "yes" give false.
    return number(text) == 1;
}

// The texts a callback needs at the least; a shorter list is not decoded.
size_t argumentCount(int callbackId)
{
    // onNativeCallback relies on these minimums to index the argument list without further checks,
    // so a case that reads more arguments needs a higher number here.
    switch (callbackId) {
    case MULTIPLAYER_CALLBACK_LOGIN_FAILURE:
    case MULTIPLAYER_CALLBACK_LOGOUT:
    case MULTIPLAYER_CALLBACK_UI_CLOSED:
    case MULTIPLAYER_CALLBACK_RESUMABLE_MATCHES_FAILED:
        return 0;
    case MULTIPLAYER_CALLBACK_MATCH_RECORD:
        // Match id, active index, state and the previous-data flag; the participant ids that
        // follow may be missing.
        return 4;
    case MULTIPLAYER_CALLBACK_PARTICIPANT_RECORD:
        // Match id, player id, participant id, display name and avatar reference.
        return 5;
    default:
        return 1;
    }
}

// The encoded image decoded, or null when it cannot be; the caller releases it.
KTImage* decodeAvatar(unsigned long dataLength, const char* data)
{
    // The upper limit is there because the image class takes the length as an int.
    if (data == nullptr || dataLength == 0 || dataLength > static_cast<unsigned long>(INT_MAX)) {
        return nullptr;
    }
    KTImage* image = new KTImage();
    if (!image->initWithImageData(const_cast<char*>(data), static_cast<int>(dataLength), KTImage::kFmtUnKnown, 0, 0,
                                  8)) {
        // The image was created here with one reference, so releasing it on failure frees it.
        image->release();
        return nullptr;
    }
    return image;
}

// Atomic because the switch may be set on one thread while another delivers an avatar. Decoding
// takes place on the calling thread until it is turned on.
std::atomic<bool> sDecodeInBackground{false};
}  // namespace

MultiplayerManager::MultiplayerManager() : AbstractManager("MultiplayerManager")
{
    qvinternal::readMultiplayerManagerConfiguration(this);
}

// The active player carries a reference of its own besides the one held by the cache, so both are
// given back. The participant index holds borrowed pointers and needs no release.
MultiplayerManager::~MultiplayerManager()
{
    if (activePlayer != nullptr) {
        activePlayer->release();
    }
    for (auto& entry : matchCache) {
        entry.second->release();
    }
    for (auto& entry : playerCache) {
        entry.second->release();
    }
}

void MultiplayerManager::init()
{
    AbstractManager::init();
}

qvinternal::MultiplayerConnector* MultiplayerManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::MultiplayerBackendDummy(moduleIdentifier);
}

// Calls the delegates one after another before it returns. The callers depend on that, since their
// lambdas capture local variables by reference.
void MultiplayerManager::notify(const std::string& moduleId, const std::function<void(MultiplayerDelegate*)>& call)
{
    for (MultiplayerDelegate* delegate : getDelegates(moduleId)) {
        call(delegate);
    }
}

// Turns one platform callback into a cache update or delegate calls. The result is true for a
// match record, whose data pointer goes on to a match object, and false for everything else,
// including callbacks that are ignored.
bool MultiplayerManager::onNativeCallback(int callbackId, const std::string& moduleId,
                                          const std::vector<std::string>& arguments, unsigned long dataLength,
                                          char* data)
{
    // Ids outside this range are dropped without a log entry. A new callback id must lie between
    // these two ends to be handled.
    if (callbackId < MULTIPLAYER_CALLBACK_LOGIN_SUCCESS || callbackId > MULTIPLAYER_CALLBACK_AVATAR) {
        return false;
    }
    if (arguments.size() < argumentCount(callbackId)) {
        logError("Multiplayer callback " + toString(callbackId) + " with too few arguments ignored");
        return false;
    }
    using Delegate = MultiplayerDelegate;
    const std::string first = arguments.empty() ? std::string() : arguments[0];
    // Looked up for every callback, although the first text may be a player id or a number; just
    // the match events below use the result.
    TurnbasedMatch* match = getMatch(first);

    // The helpers take pointers to delegate methods, so each case of the switch only names the
    // method to call. They differ in what follows the module id: nothing, the first text, a flag
    // or a match.
    auto plainEvent = [&](void (Delegate::*callback)(const std::string&)) {
        notify(moduleId, [&](Delegate* d) { (d->*callback)(moduleId); });
    };
    auto textEvent = [&](void (Delegate::*callback)(const std::string&, const std::string&)) {
        notify(moduleId, [&](Delegate* d) { (d->*callback)(moduleId, first); });
    };
    auto flagEvent = [&](void (Delegate::*callback)(const std::string&, bool), bool value) {
        notify(moduleId, [&](Delegate* d) { (d->*callback)(moduleId, value); });
    };
    // A success names a cached match; an unknown one is answered as the failure.
    auto matchEvent = [&](void (Delegate::*success)(const std::string&, TurnbasedMatch*),
                          void (Delegate::*failure)(const std::string&, const std::string&)) {
        // For example, a finished callback for "m7" calls onFinishedMatch if "m7" is cached, and
        // otherwise onFailedToFinishMatch with the id "m7". With a null failure the unknown match
        // is dropped silently.
        if (match != nullptr) {
            notify(moduleId, [&](Delegate* d) { (d->*success)(moduleId, match); });
        } else if (failure != nullptr) {
            textEvent(failure);
        }
    };
    // The variant for events whose failure call takes a flag instead of the match id; an unknown
    // match is reported with false.
    auto matchFlagEvent = [&](void (Delegate::*success)(const std::string&, TurnbasedMatch*),
                              void (Delegate::*failure)(const std::string&, bool)) {
        if (match != nullptr) {
            notify(moduleId, [&](Delegate* d) { (d->*success)(moduleId, match); });
        } else {
            flagEvent(failure, false);
        }
    };

    switch (callbackId) {
    case MULTIPLAYER_CALLBACK_LOGIN_SUCCESS:
        // A login counts as successful only if the player's record came first. Otherwise the
        // delegates hear of a failure and the active player stays as it was.
        if (MultiplayerParticipant* player = getPlayer(first)) {
            // Retaining before releasing keeps the counts right even when the new player is the
            // one already active. The member is set before the delegates are called, so they can
            // ask for the active player.
            player->retain();
            if (activePlayer != nullptr) {
                activePlayer->release();
            }
            activePlayer = player;
            notify(moduleId, [&](Delegate* d) { d->onLoginSuccess(moduleId, player); });
        } else {
            plainEvent(&Delegate::onLoginFailed);
        }
        break;
    case MULTIPLAYER_CALLBACK_LOGIN_FAILURE:
        plainEvent(&Delegate::onLoginFailed);
        break;
    case MULTIPLAYER_CALLBACK_LOGOUT:
        plainEvent(&Delegate::onLogout);
        break;
    // Accepted but not passed on, as the delegate has no call for it.
    case MULTIPLAYER_CALLBACK_UI_CLOSED:
        break;
    case MULTIPLAYER_CALLBACK_MATCH_STARTED:
        matchFlagEvent(&Delegate::onTurnBasedMatchInitialized, &Delegate::onFailedToInitializeTurnBasedMatch);
        break;
    // The first text is the flag here and not a match id.
    case MULTIPLAYER_CALLBACK_MATCH_START_FAILED:
        flagEvent(&Delegate::onFailedToInitializeTurnBasedMatch, flag(first));
        break;
    case MULTIPLAYER_CALLBACK_RESUMABLE_MATCHES: {
        const int count = number(first);
        notify(moduleId, [&](Delegate* d) { d->onResumableMatchesLoaded(moduleId, count); });
        break;
    }
    case MULTIPLAYER_CALLBACK_RESUMABLE_MATCHES_FAILED:
        plainEvent(&Delegate::onFailedToLoadResumableMatches);
        break;
    case MULTIPLAYER_CALLBACK_TURN_DATA_SENT:
        matchEvent(&Delegate::onTurnDataSent, &Delegate::onFailedToSendTurnData);
        break;
    case MULTIPLAYER_CALLBACK_TURN_DATA_FAILED:
        textEvent(&Delegate::onFailedToSendTurnData);
        break;
    case MULTIPLAYER_CALLBACK_MATCH_RESUMED:
        matchFlagEvent(&Delegate::onResumeTurnBasedGame, &Delegate::onFailedToResumeTurnBasedGame);
        break;
    case MULTIPLAYER_CALLBACK_RESUME_FAILED:
        flagEvent(&Delegate::onFailedToResumeTurnBasedGame, flag(first));
        break;
    case MULTIPLAYER_CALLBACK_REMATCH_STARTED:
        matchEvent(&Delegate::onRematchInitialized, &Delegate::onFailedToInitializeRematch);
        break;
    case MULTIPLAYER_CALLBACK_REMATCH_FAILED:
        textEvent(&Delegate::onFailedToInitializeRematch);
        break;
    case MULTIPLAYER_CALLBACK_MATCH_FINISHED:
        matchEvent(&Delegate::onFinishedMatch, &Delegate::onFailedToFinishMatch);
        break;
    case MULTIPLAYER_CALLBACK_FINISH_FAILED:
        textEvent(&Delegate::onFailedToFinishMatch);
        break;
    case MULTIPLAYER_CALLBACK_MATCH_LEFT:
        matchEvent(&Delegate::onLeftMatch, &Delegate::onFailedToLeaveMatch);
        break;
    case MULTIPLAYER_CALLBACK_LEAVE_FAILED:
        textEvent(&Delegate::onFailedToLeaveMatch);
        break;
    case MULTIPLAYER_CALLBACK_MATCH_CANCELLED:
        matchEvent(&Delegate::onCancelledMatch, &Delegate::onFailedToCancelMatch);
        break;
    case MULTIPLAYER_CALLBACK_CANCEL_FAILED:
        textEvent(&Delegate::onFailedToCancelMatch);
        break;
    case MULTIPLAYER_CALLBACK_MATCH_RECEIVED:
        matchEvent(&Delegate::onTurnbasedMatchReceived, nullptr);
        break;
    case MULTIPLAYER_CALLBACK_MATCH_REMOVED:
        textEvent(&Delegate::onTurnbasedMatchRemoved);
        break;
    case MULTIPLAYER_CALLBACK_INVITATION_RECEIVED:
        // An invitation from a player with no cached record is dropped, since there is no failure
        // call for it.
        if (MultiplayerParticipant* player = getPlayer(first)) {
            notify(moduleId, [&](Delegate* d) { d->onInvitationReceived(moduleId, player); });
        }
        break;
    case MULTIPLAYER_CALLBACK_INVITATION_REMOVED:
        textEvent(&Delegate::onInvitationRemoved);
        break;
    // Records change the caches and call no delegate; the event that follows does that.
    case MULTIPLAYER_CALLBACK_MATCH_RECORD:
        storeMatch(moduleId, arguments, dataLength, data);
        return true;
    case MULTIPLAYER_CALLBACK_PARTICIPANT_RECORD:
        storeParticipant(moduleId, arguments);
        break;
    case MULTIPLAYER_CALLBACK_AVATAR:
        deliverAvatar(arguments, dataLength, data);
        break;
    default:
        break;
    }
    return false;
}

// Creates the match or updates the cached one in place, so pointers that delegates already hold go
// on showing the current state.
void MultiplayerManager::storeMatch(const std::string& moduleId, const std::vector<std::string>& arguments,
                                    unsigned long dataLength, char* data)
{
    const std::string& matchId = arguments[0];
    const int activeIndex = number(arguments[1]);
    const auto state = static_cast<MultiplayerTypes::TurnbasedGameState>(number(arguments[2]));
    const bool previousData = flag(arguments[3]);
    // The ids start at the fifth text: {"m1", "0", "1", "1", "p1", "p2"} gives "p1" and "p2". Four
    // texts give an empty list, and fewer never get here.
    const std::vector<std::string> participantIds(arguments.begin() + 4, arguments.end());
    // A length that comes without a buffer is treated as 0, so the match never gets a size for a
    // null pointer.
    const uint64_t size = data != nullptr ? dataLength : 0;
    auto found = matchCache.find(matchId);
    if (found != matchCache.end()) {
        found->second->updateMatch(participantIds, state, data, size, activeIndex, previousData);
        return;
    }
    // The cache takes over the reference from create; the destructor gives it back.
    matchCache[matchId] =
        TurnbasedMatch::create(moduleId, matchId, participantIds, activeIndex, state, data, size, previousData);
}

// Caches the player and indexes it by match and participant id. If player "g1" is "p1" in match
// "m1" and "p4" in "m2", the index has two keys that lead to the same object.
void MultiplayerManager::storeParticipant(const std::string& moduleId, const std::vector<std::string>& arguments)
{
    const std::string& matchId = arguments[0];
    const std::string& playerId = arguments[1];
    const std::string& participantId = arguments[2];
    const std::string& displayName = arguments[3];
    const std::string& avatarReference = arguments[4];
    // One object per player: a later record of a cached player refreshes and indexes that one, so
    // that nothing is indexed that the cache does not own.
    auto cached = playerCache.find(playerId);
    MultiplayerParticipant* participant = nullptr;
    if (cached != playerCache.end()) {
        // The first record with no player id is cached under the empty key but not indexed. Later
        // ones stop here, so they cannot overwrite the name of what may be another person.
        if (playerId.empty()) {
            return;
        }
        participant = cached->second;
        // Only the name and the avatar reference are refreshed; the object keeps the match id of
        // its first record, so its other matches are found through the index.
        participant->updateRecord(displayName, avatarReference);
    } else {
        participant = MultiplayerParticipant::create(moduleId, matchId, playerId, displayName, avatarReference);
        playerCache[playerId] = participant;
    }
    if (!playerId.empty()) {
        // The pointer is borrowed from the cache, so an entry is valid for as long as the cache
        // keeps the player.
        matchParticipantIndex[std::make_pair(matchId, participantId)] = participant;
    }
}

void MultiplayerManager::setDecodesAvatarsInBackground(bool enabled)
{
    sDecodeInBackground = enabled;
}

// Decodes on the calling thread or on the worker thread; both paths end in deliverAvatarImage, and
// the background path gets there by way of the GL thread.
void MultiplayerManager::deliverAvatar(const std::vector<std::string>& arguments, unsigned long dataLength,
                                       const char* data)
{
    const std::string playerId = arguments[0];
    // Checked before decoding, so that no work is spent on a picture nobody can receive.
    if (getPlayer(playerId) == nullptr) {
        return;
    }
    if (!sDecodeInBackground) {
        deliverAvatarImage(playerId, decodeAvatar(dataLength, data));
        return;
    }
    // A picture can take a large part of a second to decode: the frames go on meanwhile.
    auto bytes = std::make_shared<std::vector<char>>(data, data != nullptr ? data + dataLength : data);
    // The weak pointer tells later whether this manager still exists, without keeping it alive.
    // The bytes were copied above because the caller's buffer need not outlast this call.
    std::weak_ptr<int> manager = alive;
    WorkerThread::sharedInstance()->scheduleFunction([bytes, playerId, manager]() {
        KTImage* image = decodeAvatar(bytes->size(), bytes->data());
        // Back to the GL thread, because the texture has to be created there and the player cache
        // is used there.
        Framework::runOnGLThread([image, playerId, manager]() {
            // If the manager was purged meanwhile, the weak pointer has expired even when a new
            // instance exists, so the picture is not delivered to the wrong manager.
            if (!manager.expired()) {
                MultiplayerManager::sharedInstance()->deliverAvatarImage(playerId, image);
            } else if (image != nullptr) {
                // The lambda holds a plain pointer, so without this the image would leak when
                // there is no manager left to take it.
                image->release();
            }
        });
    });
}

// Takes over the caller's reference to the image, which may be null after a failed decode.
void MultiplayerManager::deliverAvatarImage(const std::string& playerId, KTImage* image)
{
    // Looked up again by id, since a background decode leaves time for the cache to change.
    MultiplayerParticipant* participant = getPlayer(playerId);
    KTTexture2D* texture = nullptr;
    if (image != nullptr) {
        texture = new KTTexture2D();
        if (texture->initWithImage(image)) {
            // The texture stays alive until the autorelease pool is drained; the participant has
            // to retain it to keep it longer.
            texture->autorelease();
        } else {
            delete texture;
            texture = nullptr;
        }
        // Released before the early return below, so the image is freed even when the player is
        // gone.
        image->release();
    }
    if (participant == nullptr) {
        return;
    }
    if (texture == nullptr) {
        logError("Avatar of player " + playerId + " could not be decoded");
    }
    // The participant is told of a failure too, with a null texture, so that a request does not
    // stay open.
    participant->receivedTextureData(texture);
}

// This and the other requests below are dropped silently when the module is not initialized: no
// delegate is called, so the caller must not wait for an answer.
void MultiplayerManager::login(const std::string& moduleId)
{
    if (MultiplayerConnector* connector = getInitializedModule(moduleId)) {
        connector->login();
    }
}

void MultiplayerManager::logout(const std::string& moduleId)
{
    if (MultiplayerConnector* connector = getInitializedModule(moduleId)) {
        connector->logout();
    }
}

void MultiplayerManager::checkGames(const std::string& moduleId)
{
    if (MultiplayerConnector* connector = getInitializedModule(moduleId)) {
        connector->checkGames();
    }
}

void MultiplayerManager::startTurnBasedGame(bool automatch, int minOpponents, int maxOpponents,
                                            unsigned long long exclusiveMask, int variant,
                                            const std::string& moduleId)
{
    if (MultiplayerConnector* connector = getInitializedModule(moduleId)) {
        connector->startTurnBasedGame(automatch, minOpponents, maxOpponents, exclusiveMask, variant);
    }
}

void MultiplayerManager::requestResumableMatches(const std::string& moduleId)
{
    if (MultiplayerConnector* connector = getInitializedModule(moduleId)) {
        connector->requestResumableMatches();
    }
}

void MultiplayerManager::cancelTurnBasedGame(const std::string& matchId, const std::string& moduleId)
{
    if (MultiplayerConnector* connector = getInitializedModule(moduleId)) {
        connector->cancelTurnBasedGame(matchId);
    }
}

void MultiplayerManager::leaveTurnBasedGame(const std::string& matchId, const std::string& moduleId)
{
    if (MultiplayerConnector* connector = getInitializedModule(moduleId)) {
        connector->leaveTurnBasedGame(matchId);
    }
}

// The list is copied but the result objects are not; they stay with the caller and are only read
// during the call.
void MultiplayerManager::finishTurnBasedGame(const std::string& matchId, unsigned long dataLength, const char* data,
                                             std::vector<MultiplayerParticipantResult*> results,
                                             const std::string& moduleId)
{
    if (MultiplayerConnector* connector = getInitializedModule(moduleId)) {
        connector->finishTurnBasedGame(matchId, dataLength, data, results);
    }
}

void MultiplayerManager::sendTurnData(const std::string& matchId, const std::string& participantId,
                                      unsigned long dataLength, const char* data, const std::string& moduleId)
{
    if (MultiplayerConnector* connector = getInitializedModule(moduleId)) {
        connector->sendTurnData(matchId, participantId, dataLength, data);
    }
}

void MultiplayerManager::requestAvatar(const std::string& playerId, const std::string& avatarReference, bool flag,
                                       const std::string& moduleId)
{
    if (MultiplayerConnector* connector = getInitializedModule(moduleId)) {
        connector->requestAvatar(playerId, avatarReference, flag);
    }
}

// The module comes first here, while the other operations take it last. All three parameters are
// strings, so the compiler does not notice a swapped order.
int MultiplayerManager::getParticipantState(const std::string& moduleIdentifier, const std::string& matchId,
                                            const std::string& participantId)
{
    MultiplayerConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr ? connector->getParticipantState(matchId, participantId)
                                : MultiplayerTypes::PARTICIPANT_STATE_UNKNOWN;
}

bool MultiplayerManager::canRematch(const std::string& matchId, const std::string& moduleId)
{
    MultiplayerConnector* connector = getInitializedModule(moduleId);
    // Without an initialized module the answer is false, the same as for a match that cannot be
    // replayed.
    return connector != nullptr && connector->canRematch(matchId);
}

void MultiplayerManager::requestRematch(const std::string& matchId, const std::string& moduleId)
{
    if (MultiplayerConnector* connector = getInitializedModule(moduleId)) {
        connector->requestRematch(matchId);
    }
}

TurnbasedMatch* MultiplayerManager::getPendingMatch(const std::string& moduleId)
{
    MultiplayerConnector* connector = getInitializedModule(moduleId);
    // The connector supplies just an id. A pending match whose record has not arrived yet
    // therefore gives null, the same as no initialized module.
    return connector != nullptr ? getMatch(connector->getPendingMatch()) : nullptr;
}

// There is one active player for all modules, the one from the last successful login, so the
// module id makes no difference. It is null before the first login.
MultiplayerParticipant* MultiplayerManager::getActivePlayer(const std::string& /*moduleId*/) const
{
    return activePlayer;
}

// The pointer stays owned by the cache, as with the two lookups below; callers that keep it must
// retain it.
MultiplayerParticipant* MultiplayerManager::getPlayer(const std::string& playerId) const
{
    auto found = playerCache.find(playerId);
    return found != playerCache.end() ? found->second : nullptr;
}

// A participant id is looked up together with its match, so the same id may stand for different
// players in different matches. Participants recorded without a player id are not found here.
MultiplayerParticipant* MultiplayerManager::getPlayerFromParticipantId(const std::string& matchId,
                                                                       const std::string& participantId) const
{
    auto found = matchParticipantIndex.find(std::make_pair(matchId, participantId));
    return found != matchParticipantIndex.end() ? found->second : nullptr;
}

// Uses find and not the index operator, which would insert a null entry for an unknown id that the
// destructor would then try to release.
TurnbasedMatch* MultiplayerManager::getMatch(const std::string& matchId) const
{
    auto found = matchCache.find(matchId);
    return found != matchCache.end() ? found->second : nullptr;
}

}  // namespace qvutil
