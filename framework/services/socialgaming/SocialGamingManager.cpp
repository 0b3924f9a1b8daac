/*
 * Calls run in two directions. Outward, the public operations look up a module's connector through
 * connectorFor and forward to it, and do nothing when there is none. Inward, onNativeCallback
 * checks the id and the number of texts, decodes the texts into numbers, flags and cached records,
 * and tells the module's delegates through notify. Players and requests sit in maps shared by all
 * modules, while quests are looked up in the connector. An event that names a record not yet
 * pushed reaches delegates with a null player or request, or, for a quest event, not at all.
 * Pointers kept in members hold their own retained reference.
 */
#include "framework/services/socialgaming/SocialGamingManager.h"

#include "engine/base/KTConfiguration.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTTexture2D.h"
#include "framework/core/Convert.h"
#include "framework/services/socialgaming/SocialGamingAchievement.h"
#include "framework/services/socialgaming/SocialGamingBackendDummy.h"
#include "framework/services/socialgaming/SocialGamingCallbacks.h"
#include "framework/services/socialgaming/SocialGamingPlayer.h"
#include "framework/services/socialgaming/SocialGamingQuest.h"
#include "framework/services/socialgaming/SocialGamingScore.h"

#include <memory>

namespace qvutil {

using namespace kite;

namespace {
using namespace qvinternal;

// A whole decimal number of type T, else 0.
template <typename T>
T number(const std::string& text)
{
    // The start value is also the result for text that does not convert, so callers cannot tell a
    // bad number from a real 0.
    T value = 0;
    convert(text, value);
    return value;
}

// True for the number 1 only; "0", "2", an empty text and the word "true" all give false.
bool flag(const std::string& text)
{
    return number<int>(text) == 1;
}

// The texts a callback's record needs; a shorter list is not decoded.
size_t recordLength(int callbackId)
{
    switch (callbackId) {
    case SOCIALGAMING_CALLBACK_CREATE_PLAYER:
    case SOCIALGAMING_CALLBACK_CREATE_REQUEST:
        return 3;
    case SOCIALGAMING_CALLBACK_IMAGE_LOADED:
    case SOCIALGAMING_CALLBACK_ADD_REQUEST_RECIPIENT:
        return 4;
    case SOCIALGAMING_CALLBACK_SCORE_SUBMITTED:
    case SOCIALGAMING_CALLBACK_FAILED_TO_SUBMIT_SCORE:
        return 2;
    case SOCIALGAMING_CALLBACK_QUEST_RECEIVED:
        return 11;
    case SOCIALGAMING_CALLBACK_LOGIN_FAILED:
    case SOCIALGAMING_CALLBACK_LOGOUT:
    case SOCIALGAMING_CALLBACK_GUI_FINISHED:
    case SOCIALGAMING_CALLBACK_ACHIEVEMENTS_RECEIVED:
    case SOCIALGAMING_CALLBACK_FAILED_TO_RECEIVE_ACHIEVEMENTS:
    case SOCIALGAMING_CALLBACK_REQUEST_SENT:
    case SOCIALGAMING_CALLBACK_QUESTS_LOADED:
    case SOCIALGAMING_CALLBACK_FAILED_TO_LOAD_QUESTS:
        // These events read no fixed text. The achievement list is walked in groups, so an empty
        // one is valid.
        return 0;
    default:
        // The remaining events start with one identifier or flag. Lists that follow it, such as
        // scores or request ids, may be empty.
        return 1;
    }
}

// A texture of exactly width x height RGBA pixels, or null for any other byte count or size.
KTTexture2D* createTexture(int width, int height, unsigned long dataLength, const char* data)
{
    // A limit of 0 or less switches off the upper size check.
    const int limit = KTConfiguration::sharedConfiguration()->getMaxTextureSize();
    // The sizes are tested for being positive first, because the casts would turn a negative one
    // into a huge value. The product is taken in 64 bits so that it cannot wrap at int width and
    // match by accident. A 64 x 64 picture needs 64 * 64 * 4 = 16384 bytes.
    if (width <= 0 || height <= 0 || (limit > 0 && (width > limit || height > limit)) ||
        static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4 != dataLength) {
        if (data != nullptr && dataLength > 0) {
            logError("Social gaming picture of " + toString(width) + "x" + toString(height) + " pixels with " +
                     toString(dataLength) + " bytes dropped");
        }
        return nullptr;
    }
    KTTexture2D* texture = new KTTexture2D();
    if (!texture->initWithData(data, kKTTexture2DPixelFormat_RGBA8888, static_cast<unsigned>(width),
                               static_cast<unsigned>(height),
                               KTSize(static_cast<float>(width), static_cast<float>(height)))) {
        // The texture is not yet in the autorelease pool here, so it is deleted directly.
        delete texture;
        return nullptr;
    }
    // The pool owns the texture from here on; a receiver that wants to keep it must retain it.
    texture->autorelease();
    return texture;
}

// Static storage lets getQuests return a reference to an empty list when there is no connector.
const std::vector<SocialGamingQuest*> kNoQuests;
}  // namespace

SocialGamingManager::SocialGamingManager() : AbstractManager("SocialGamingManager")
{
    qvinternal::readSocialGamingManagerConfiguration(this);
}

// Releases one reference per holder. A request that is both cached and pending was retained twice,
// and is released once in each loop; the active player likewise has a reference apart from the one
// in the cache.
SocialGamingManager::~SocialGamingManager()
{
    setActivePlayer(nullptr);
    for (auto& entry : playerCache) {
        entry.second->release();
    }
    for (auto& entry : requestCache) {
        entry.second->release();
    }
    for (SocialGamingRequest* request : pendingRequests) {
        request->release();
    }
    playerCache.clear();
    requestCache.clear();
    pendingRequests.clear();
}

qvinternal::SocialGamingConnector* SocialGamingManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::SocialGamingBackendDummy(moduleIdentifier);
}

// The single gate for reaching a backend: before initialisation getModule is not even asked.
// Callers must test the result for null.
qvinternal::SocialGamingConnector* SocialGamingManager::connectorFor(const std::string& moduleId)
{
    return isInitialized() ? getModule(moduleId, true) : nullptr;
}

// Runs the call on each delegate before returning, which is why callers may pass lambdas that
// capture their locals by reference.
void SocialGamingManager::notify(const std::string& moduleId, const std::function<void(SocialGamingDelegate*)>& call)
{
    for (SocialGamingDelegate* delegate : getDelegates(moduleId)) {
        call(delegate);
    }
}

// Returns nothing about the outcome; success or failure comes back through onNativeCallback, which
// also sets the active player.
void SocialGamingManager::login(const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->login();
    }
}

void SocialGamingManager::logout(const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->logout();
    }
}

void SocialGamingManager::requestScores(const std::string& leaderboardId, SocialGamingTypes::LeaderboardContext context,
                                        SocialGamingTypes::LeaderboardTimescope timescope, bool includePlayer,
                                        const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->requestScores(leaderboardId, context, timescope, includePlayer);
    }
}

void SocialGamingManager::sendScore(const std::string& leaderboardId, uint64_t score, const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->sendScore(leaderboardId, score);
    }
}

void SocialGamingManager::unlockAchievement(const std::string& achievementId, bool forceSend,
                                            const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->unlockAchievement(achievementId, forceSend);
    }
}

void SocialGamingManager::setAchievementProgress(const std::string& achievementId, uint32_t steps, bool forceSend,
                                                 const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->setAchievementProgress(achievementId, steps, forceSend);
    }
}

void SocialGamingManager::showLeaderboard(const std::string& leaderboardId,
                                          SocialGamingTypes::LeaderboardContext context,
                                          SocialGamingTypes::LeaderboardTimescope timescope,
                                          const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->showLeaderboard(leaderboardId, context, timescope);
    }
}

void SocialGamingManager::showAchievements(const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->showAchievements();
    }
}

void SocialGamingManager::requestAchievements(const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->requestAchievements();
    }
}

void SocialGamingManager::requestImage(const std::string& identifier, SocialGamingTypes::ImageRequestType type,
                                       const std::string& location, const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->requestImage(identifier, type, location);
    }
}

void SocialGamingManager::showRequests(const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->showRequests();
    }
}

void SocialGamingManager::sendRequest(SocialGamingRequest::Type type, const char* data, unsigned long dataSize,
                                      const std::string& imagePath, const std::string& text,
                                      const std::string& moduleId)
{
    // The connector is checked before the file is read, so no picture is loaded for a module that
    // cannot send it.
    auto* connector = connectorFor(moduleId);
    if (connector == nullptr) {
        return;
    }
    KTFileUtils* files = KTFileUtils::sharedFileUtils();
    unsigned long imageSize = 0;
    // The array returned by the file read is owned here and freed when this method returns, so the
    // connector can use the image pointer only during the call. The data pointer stays the
    // caller's.
    std::unique_ptr<unsigned char[]> image(
        files->getFileData(files->fullPathForFilename(imagePath.c_str()).c_str(), "rb", &imageSize));
    // Keeps pointer and size in step: a null image always goes out with size 0, whatever the
    // failed read left in imageSize.
    if (!image) {
        imageSize = 0;
    }
    connector->sendRequest(type, data, dataSize, image.get(), imageSize, text);
}

void SocialGamingManager::getRequests(bool flag, const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->getRequests(flag);
    }
}

void SocialGamingManager::acceptRequest(const std::string& requestId, const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->acceptRequest(requestId);
    }
}

void SocialGamingManager::dismissRequest(const std::string& requestId, const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->dismissRequest(requestId);
    }
}

void SocialGamingManager::showQuest(const std::string& questId, const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->showQuest(questId);
    }
}

void SocialGamingManager::showQuests(const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->showQuests();
    }
}

// Asks the backend to load quests. The manager's own getQuests does not trigger this; it only
// reads what the connector already knows.
void SocialGamingManager::loadQuests(const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->getQuests();
    }
}

void SocialGamingManager::acceptQuest(const std::string& questId, const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->acceptQuest(questId);
    }
}

void SocialGamingManager::claimQuest(const std::string& questId, const std::string& moduleId)
{
    auto* connector = connectorFor(moduleId);
    if (connector == nullptr) {
        return;
    }
    // The claim id comes from the quest record, so the quest must have been received before it can
    // be claimed.
    if (SocialGamingQuest* quest = connector->getQuest(questId)) {
        connector->claimQuest(questId, quest->claimId);
    }
}

void SocialGamingManager::sendQuestEvent(const std::string& eventId, int count, const std::string& moduleId)
{
    if (auto* connector = connectorFor(moduleId)) {
        connector->sendQuestEvent(eventId, count);
    }
}

// There is one active player for the whole manager, so the module id makes no difference. The
// result is null before a login and after a logout or failed login, and no reference is added for
// the caller.
SocialGamingPlayer* SocialGamingManager::getActivePlayer(const std::string& /*moduleId*/) const
{
    return activePlayer;
}

// Returns a borrowed pointer, null for an unknown id. Cached players are not replaced or removed
// until the manager is destroyed, so the pointer holds for the manager's lifetime.
SocialGamingPlayer* SocialGamingManager::getPlayer(const std::string& playerId) const
{
    auto found = playerCache.find(playerId);
    return found != playerCache.end() ? found->second : nullptr;
}

// Borrowed in the same way as a player; callers throughout this class use null to mean that no
// such request was pushed.
SocialGamingRequest* SocialGamingManager::getGameRequest(const std::string& requestId) const
{
    auto found = requestCache.find(requestId);
    return found != requestCache.end() ? found->second : nullptr;
}

void SocialGamingManager::addGameRequest(SocialGamingRequest* request)
{
    if (request == nullptr) {
        return;
    }
    // The reference is taken only when emplace really inserted. Retaining a duplicate would leave
    // a count that the destructor, which releases once per map entry, never gives back.
    if (requestCache.emplace(request->getIdentifier(), request).second) {
        request->retain();
    }
}

void SocialGamingManager::setPendingRequests(const std::vector<SocialGamingRequest*>& requests)
{
    // Retain the new list first: it may hold requests of the old one.
    std::vector<SocialGamingRequest*> kept;
    for (SocialGamingRequest* request : requests) {
        // requestList yields null for unknown ids; those are left out, so the pending list holds
        // only real requests.
        if (request != nullptr) {
            request->retain();
            kept.push_back(request);
        }
    }
    // With the old list {A} and the new list {A, B}, A goes up by one above and down by one here,
    // and so survives. Building a separate vector also allows the pending list itself to be passed
    // in.
    for (SocialGamingRequest* request : pendingRequests) {
        request->release();
    }
    pendingRequests = std::move(kept);
}

const std::vector<SocialGamingQuest*>& SocialGamingManager::getQuests(const std::string& moduleId)
{
    auto* connector = connectorFor(moduleId);
    return connector != nullptr ? connector->getKnownQuests() : kNoQuests;
}

// Takes a reference of its own to the player; null clears the active player.
void SocialGamingManager::setActivePlayer(SocialGamingPlayer* player)
{
    // Retaining before releasing matters when the same player is set again: the other order could
    // drop its last reference.
    if (player != nullptr) {
        player->retain();
    }
    if (activePlayer != nullptr) {
        activePlayer->release();
    }
    activePlayer = player;
}

// Turns the ids after the leading flag into cached requests, so {"1", "a", "b"} gives the records
// of a and b. An unknown id becomes a null entry, which keeps the result in step with the ids.
std::vector<SocialGamingRequest*> SocialGamingManager::requestList(const std::vector<std::string>& arguments) const
{
    std::vector<SocialGamingRequest*> requests;
    for (size_t index = 1; index < arguments.size(); ++index) {
        requests.push_back(getGameRequest(arguments[index]));
    }
    return requests;
}

// Returns true only when a new request was stored. Without a running module, or for an id already
// cached, it returns false and nothing is built. A sender that is not in the player cache is
// passed to the request as null.
bool SocialGamingManager::createRequest(const std::string& moduleId, const std::vector<std::string>& arguments,
                                        unsigned long dataLength, char* data)
{
    if (connectorFor(moduleId) == nullptr || getGameRequest(arguments[0]) != nullptr) {
        return false;
    }
    auto* request = new SocialGamingRequest(arguments[0], getPlayer(arguments[1]),
                                            static_cast<SocialGamingRequest::Type>(number<int>(arguments[2])),
                                            data, dataLength);
    // The creation reference goes to the pool and addGameRequest retains its own, which leaves the
    // cache as the lasting owner. The duplicate check above means the insertion succeeds.
    request->autorelease();
    addGameRequest(request);
    return true;
}

// The texts are the id of the picture's owner, the kind of picture, the width and the height. The
// kind decides whether the id is looked up among players or among the connector's quests; an
// unknown id or kind drops the picture.
void SocialGamingManager::deliverImage(const std::string& moduleId, const std::vector<std::string>& arguments,
                                       unsigned long dataLength, const char* data)
{
    auto* connector = connectorFor(moduleId);
    if (connector == nullptr) {
        return;
    }
    // Stays null when no bytes came or createTexture rejects them. The null is still handed to the
    // receiver below, so receivers must accept it.
    KTTexture2D* texture = nullptr;
    if (data != nullptr && dataLength > 0) {
        texture = createTexture(number<int>(arguments[2]), number<int>(arguments[3]), dataLength, data);
    }
    const std::string& identifier = arguments[0];
    switch (number<int>(arguments[1])) {
    case SocialGamingTypes::PLAYER_IMAGE:
        if (SocialGamingPlayer* player = getPlayer(identifier)) {
            player->receivedTextureData(texture);
        }
        break;
    case SocialGamingTypes::QUEST_ICON:
        if (SocialGamingQuest* quest = connector->getQuest(identifier)) {
            quest->receivedIconImageData(texture);
        }
        break;
    case SocialGamingTypes::QUEST_BANNER:
        if (SocialGamingQuest* quest = connector->getQuest(identifier)) {
            quest->receivedBannerImageData(texture);
        }
        break;
    default:
        break;
    }
}

// The result is true only when createRequest stored a request or a quest went to createQuest. All
// other callbacks return false, even when handled, so false does not mean failure.
bool SocialGamingManager::onNativeCallback(int callbackId, const std::string& moduleId,
                                           const std::vector<std::string>& arguments, unsigned long dataLength,
                                           char* data)
{
    // The range test relies on LOGIN being the lowest id and QUEST_COMPLETED the highest; a new id
    // outside them is refused here.
    if (callbackId < SOCIALGAMING_CALLBACK_LOGIN || callbackId > SOCIALGAMING_CALLBACK_QUEST_COMPLETED) {
        return false;
    }
    // Must come before the switch, whose cases index the arguments directly.
    if (arguments.size() < recordLength(callbackId)) {
        logError("Social gaming callback " + toString(callbackId) + " with too few arguments ignored");
        return false;
    }
    // Copied, since events without texts have no arguments[0] to refer to.
    const std::string first = arguments.empty() ? std::string() : arguments[0];
    // The cached quest of the first text for the quest events; they need a running module.
    auto questEvent = [&](void (SocialGamingDelegate::*callback)(const std::string&, SocialGamingQuest*)) {
        auto* connector = connectorFor(moduleId);
        SocialGamingQuest* quest = connector != nullptr ? connector->getQuest(first) : nullptr;
        if (quest != nullptr) {
            notify(moduleId, [&](SocialGamingDelegate* d) { (d->*callback)(moduleId, quest); });
        }
    };
    // Unlike questEvent, this tells the delegates even when the request is unknown and passes
    // null, so they must check the pointer.
    auto requestEvent = [&](void (SocialGamingDelegate::*callback)(const std::string&, SocialGamingRequest*)) {
        SocialGamingRequest* request = getGameRequest(first);
        notify(moduleId, [&](SocialGamingDelegate* d) { (d->*callback)(moduleId, request); });
    };
    // Passes the identifier on as text, with no lookup; the failure events for quests use it and
    // so work without a cached quest.
    auto textEvent = [&](void (SocialGamingDelegate::*callback)(const std::string&, const std::string&)) {
        notify(moduleId, [&](SocialGamingDelegate* d) { (d->*callback)(moduleId, first); });
    };
    auto plainEvent = [&](void (SocialGamingDelegate::*callback)(const std::string&)) {
        notify(moduleId, [&](SocialGamingDelegate* d) { (d->*callback)(moduleId); });
    };

    switch (callbackId) {
    case SOCIALGAMING_CALLBACK_LOGIN:
        // The player must have arrived by CREATE_PLAYER before this, else the active player
        // becomes null and onLogin receives null. It is set before notifying, so a delegate that
        // calls getActivePlayer sees the new one.
        setActivePlayer(getPlayer(first));
        notify(moduleId, [&](SocialGamingDelegate* d) { d->onLogin(moduleId, activePlayer); });
        break;
    case SOCIALGAMING_CALLBACK_LOGIN_FAILED:
        // Cleared first, so delegates no longer find the earlier player when they are told.
        setActivePlayer(nullptr);
        plainEvent(&SocialGamingDelegate::onLoginFailed);
        break;
    case SOCIALGAMING_CALLBACK_LOGOUT:
        setActivePlayer(nullptr);
        plainEvent(&SocialGamingDelegate::onLogout);
        break;
    case SOCIALGAMING_CALLBACK_CREATE_PLAYER:
        // The first record for an id wins. Replacing it would leave pointers handed out earlier
        // without the cache's reference.
        if (playerCache.count(first) == 0) {
            SocialGamingPlayer* player = SocialGamingPlayer::createWithName(first, arguments[1], arguments[2]);
            // This is the cache's own reference, given back in the destructor.
            player->retain();
            playerCache[first] = player;
        }
        break;
    case SOCIALGAMING_CALLBACK_IMAGE_LOADED:
        deliverImage(moduleId, arguments, dataLength, data);
        break;
    case SOCIALGAMING_CALLBACK_GUI_FINISHED:
        plainEvent(&SocialGamingDelegate::onSocialGamingGUIFinished);
        break;
    case SOCIALGAMING_CALLBACK_SCORE_SUBMITTED:
    case SOCIALGAMING_CALLBACK_FAILED_TO_SUBMIT_SCORE: {
        const uint64_t score = number<uint64_t>(arguments[1]);
        // Both methods have the same signature, so one member pointer covers success and failure.
        auto callback = callbackId == SOCIALGAMING_CALLBACK_SCORE_SUBMITTED ? &SocialGamingDelegate::onScoreSubmitted
                                                                            : &SocialGamingDelegate::onFailedToSubmitScore;
        notify(moduleId, [&](SocialGamingDelegate* d) { (d->*callback)(moduleId, first, score); });
        break;
    }
    case SOCIALGAMING_CALLBACK_SCORES_RECEIVED: {
        std::vector<SocialGamingScore> records;
        // After the leaderboard id come pairs of player id and score. {"lb", "p1", "500", "p2",
        // "300"} is read at index 1 and 3 and gives two records; a last text without a partner is
        // ignored. A player not in the cache is null in its record.
        for (size_t index = 1; index + 1 < arguments.size(); index += 2) {
            records.push_back(SocialGamingScore{number<uint64_t>(arguments[index + 1]), getPlayer(arguments[index])});
        }
        // The pointers are gathered only once records is complete, because a push_back that
        // reallocates would leave earlier ones dangling. They point into a local vector, so
        // delegates must copy what they need before returning.
        std::vector<SocialGamingScore*> scores;
        for (SocialGamingScore& record : records) {
            scores.push_back(&record);
        }
        notify(moduleId, [&](SocialGamingDelegate* d) { d->onScoresReceived(moduleId, first, scores); });
        break;
    }
    case SOCIALGAMING_CALLBACK_FAILED_TO_RECEIVE_SCORES:
        textEvent(&SocialGamingDelegate::onFailedToReceiveScores);
        break;
    case SOCIALGAMING_CALLBACK_ACHIEVEMENTS_RECEIVED: {
        std::vector<SocialGamingAchievement> records;
        // Each achievement takes four texts, with no leading id. Eight texts are read at index 0
        // and 4; with six, only the first group is used. As with scores, the records live only
        // until this case ends.
        for (size_t index = 0; index + 3 < arguments.size(); index += 4) {
            records.push_back(SocialGamingAchievement{arguments[index], number<int>(arguments[index + 1]),
                                                      number<int>(arguments[index + 2]), flag(arguments[index + 3])});
        }
        std::vector<SocialGamingAchievement*> achievements;
        for (SocialGamingAchievement& record : records) {
            achievements.push_back(&record);
        }
        notify(moduleId, [&](SocialGamingDelegate* d) { d->onAchievementsReceived(moduleId, achievements); });
        break;
    }
    case SOCIALGAMING_CALLBACK_FAILED_TO_RECEIVE_ACHIEVEMENTS:
        plainEvent(&SocialGamingDelegate::onFailedToReceiveAchievements);
        break;
    case SOCIALGAMING_CALLBACK_ACHIEVEMENT_EARNED:
        textEvent(&SocialGamingDelegate::onAchievementEarned);
        break;
    case SOCIALGAMING_CALLBACK_ACHIEVEMENT_SUBMITTED:
        textEvent(&SocialGamingDelegate::onAchievementSubmitted);
        break;
    case SOCIALGAMING_CALLBACK_FAILED_TO_SUBMIT_ACHIEVEMENT:
        textEvent(&SocialGamingDelegate::onFailedToSubmitAchievement);
        break;
    case SOCIALGAMING_CALLBACK_CREATE_REQUEST:
        return createRequest(moduleId, arguments, dataLength, data);
    case SOCIALGAMING_CALLBACK_ADD_REQUEST_RECIPIENT: {
        // Recipients are updated only while the module runs and for a cached request, so
        // CREATE_REQUEST has to come first. No delegate is told.
        SocialGamingRequest* request = connectorFor(moduleId) != nullptr ? getGameRequest(first) : nullptr;
        if (request != nullptr) {
            request->updateRecipient(arguments[1],
                                     static_cast<SocialGamingRequest::RecipientStatus>(number<int>(arguments[2])),
                                     flag(arguments[3]));
        }
        break;
    }
    case SOCIALGAMING_CALLBACK_REQUEST_SENT:
        plainEvent(&SocialGamingDelegate::onRequestSent);
        break;
    case SOCIALGAMING_CALLBACK_FAILED_TO_SEND_REQUEST:
    case SOCIALGAMING_CALLBACK_FAILED_TO_RECEIVE_REQUESTS: {
        const bool value = flag(first);
        auto callback = callbackId == SOCIALGAMING_CALLBACK_FAILED_TO_SEND_REQUEST
                            ? &SocialGamingDelegate::onFailedToSendRequest
                            : &SocialGamingDelegate::onFailedToReceiveRequests;
        notify(moduleId, [&](SocialGamingDelegate* d) { (d->*callback)(moduleId, value); });
        break;
    }
    case SOCIALGAMING_CALLBACK_REQUEST_ACCEPTED:
        requestEvent(&SocialGamingDelegate::onRequestAccepted);
        break;
    case SOCIALGAMING_CALLBACK_FAILED_TO_ACCEPT_REQUEST:
        requestEvent(&SocialGamingDelegate::onFailedToAcceptRequest);
        break;
    case SOCIALGAMING_CALLBACK_REQUEST_DISMISSED:
        requestEvent(&SocialGamingDelegate::onRequestDismissed);
        break;
    case SOCIALGAMING_CALLBACK_FAILED_TO_DISMISS_REQUEST:
        requestEvent(&SocialGamingDelegate::onFailedToDismissRequest);
        break;
    case SOCIALGAMING_CALLBACK_RECEIVED_REQUESTS: {
        const bool value = flag(first);
        // May hold null entries for ids that were never pushed; delegates get them as they are.
        const std::vector<SocialGamingRequest*> requests = requestList(arguments);
        notify(moduleId, [&](SocialGamingDelegate* d) { d->onReceivedRequests(moduleId, value, requests); });
        break;
    }
    case SOCIALGAMING_CALLBACK_REQUEST_RECEIVED:
        requestEvent(&SocialGamingDelegate::onRequestReceived);
        break;
    case SOCIALGAMING_CALLBACK_REQUEST_REMOVED:
        requestEvent(&SocialGamingDelegate::onRequestRemoved);
        break;
    case SOCIALGAMING_CALLBACK_REQUESTS_SELECTED: {
        const std::vector<SocialGamingRequest*> requests = requestList(arguments);
        // With the flag set, the selection is stored for getPendingRequests and no delegate is
        // called; otherwise it is delivered at once and the pending list stays unchanged.
        if (flag(first)) {
            setPendingRequests(requests);
        } else {
            notify(moduleId, [&](SocialGamingDelegate* d) { d->onRequestsSelected(moduleId, requests); });
        }
        break;
    }
    case SOCIALGAMING_CALLBACK_QUEST_ACCEPTED:
        questEvent(&SocialGamingDelegate::onQuestAccepted);
        break;
    case SOCIALGAMING_CALLBACK_FAILED_TO_ACCEPT_QUEST:
        textEvent(&SocialGamingDelegate::onFailedToAcceptQuest);
        break;
    case SOCIALGAMING_CALLBACK_QUEST_CLAIMED:
        questEvent(&SocialGamingDelegate::onQuestClaimed);
        break;
    case SOCIALGAMING_CALLBACK_FAILED_TO_CLAIM_QUEST:
        textEvent(&SocialGamingDelegate::onFailedToClaimQuest);
        break;
    case SOCIALGAMING_CALLBACK_QUEST_RECEIVED: {
        auto* connector = connectorFor(moduleId);
        if (connector == nullptr) {
            return false;
        }
        // The connector builds the quest, which is why a running module is needed. The numeric
        // texts at 4, 5, 8 and 9 are read as 64-bit values, and one that does not convert becomes
        // 0.
        connector->createQuest(arguments[0], arguments[1], arguments[2], arguments[3], number<int64_t>(arguments[4]),
                               number<int64_t>(arguments[5]), arguments[6], arguments[7],
                               number<int64_t>(arguments[8]), number<int64_t>(arguments[9]),
                               number<int>(arguments[10]), dataLength, data);
        return true;
    }
    case SOCIALGAMING_CALLBACK_QUESTS_LOADED: {
        auto* connector = connectorFor(moduleId);
        if (connector != nullptr) {
            // A copy of the list, so what the delegates receive stays the same even if one of them
            // causes the connector's list to change.
            const std::vector<SocialGamingQuest*> quests = connector->getKnownQuests();
            notify(moduleId, [&](SocialGamingDelegate* d) { d->onQuestsReceived(moduleId, quests); });
        }
        break;
    }
    case SOCIALGAMING_CALLBACK_FAILED_TO_LOAD_QUESTS:
        plainEvent(&SocialGamingDelegate::onFailedToReceiveQuests);
        break;
    case SOCIALGAMING_CALLBACK_QUEST_COMPLETED:
        questEvent(&SocialGamingDelegate::onQuestCompleted);
        break;
    default:
        break;
    }
    return false;
}

}  // namespace qvutil
