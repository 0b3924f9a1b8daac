/*
 * Carries a running match from one side's turn to the next: it keeps the order of the sides, the
 * current index and the round, and covers the scene with an overlay between turns. A turn's end
 * arrives as an event and leads to schedulePlayerSwitch, which saves and raises the overlay;
 * switchPlayer then moves the index on and announces the new turn. In between, a local match waits
 * for the play button, while an online match sends its file and waits for an answer, a failure or
 * a timeout. The button appears only once overlayReady and endTurnHandled are both set, in
 * whichever order they come. disable() has to be called when the match is left, as the scheduler
 * and the dispatcher know the handler until then.
 */
#include "game/match/TurnHandler.h"

#include "game/core/TwoPlayerMessage.h"
#include "game/match/ActionRecorder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/menus/KTMenuItemSprite.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/scene/KTTransition.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"
#include "game/core/Context.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IPlayerProfile.h"
#include "game/core/LambdaDelayedAction.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/TaskIdentifier.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/match/GameScene.h"
#include "game/model/MatchLimits.h"
#include "game/match/MatchLinks.h"
#include "game/match/IMatchOverlay.h"
#include "game/match/OnlineParticipants.h"
#include "game/units/Player.h"
#include "game/units/Unit.h"
#include "game/util/MatchFolder.h"

namespace ashvale {

namespace {

// Above everything of the match, where the notification layer would hold it.
const int kOverlayZOrder = 10000;
// The map's delayed hiding, stopped when the map shows again before it ran.
const int kHideMapTag = 7301;

// Gives the new-turn task to each listed unit, without regard to whose turn it is.
void sendNewTurnToAllUnits()
{
    // A copy: a unit may leave the list while it starts its turn.
    const std::map<int, Unit*> units = Unit::getUnitList();
    for (const auto& entry : units) {
        if (entry.second != nullptr) {
            entry.second->scheduleTask(TaskData(kTaskNewTurn));
        }
    }
}

// Held in a function and returned by reference, so that the clock exists at its first use and
// setClock can replace it. It counts whole seconds.
std::function<int64_t()>& wallClock()
{
    static std::function<int64_t()> clock = [] { return static_cast<int64_t>(std::time(nullptr)); };
    return clock;
}

// Empty until setAutoplayHandOver fills it, which is why schedulePlayerSwitch tests it before the
// call.
std::function<bool(GameScene*)>& autoplayHandOver()
{
    static std::function<bool(GameScene*)> handOver;
    return handOver;
}

kite::KTFiniteTimeAction* callLater(std::function<void()> function)
{
    return ostrevia::LambdaDelayedAction::create(std::move(function));
}

} // namespace

// turnOrder stays null until initWithPlayers has run, and getCurrentPlayer uses it without a test,
// so no turn method may be called before that.
TurnHandler::TurnHandler()
    : round(0), turnCount(0), currentIndex(0), sendTime(0), turnOrder(nullptr), overlay(nullptr), overlayNode(nullptr),
      playButton(nullptr), headline(nullptr), roundLine(nullptr), scene(nullptr), overlayShowing(false),
      playButtonActive(false), interstitialPending(false), overlayReady(false), endTurnHandled(false),
      watchLeft(false), turnHandedOn(false)
{
}

// Gives back the references taken in initWithPlayers. The null tests cover a handler that was
// never set up and an overlay that has no lines or button.
TurnHandler::~TurnHandler()
{
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleAllForTarget(this);
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    if (turnOrder != nullptr) {
        turnOrder->release();
    }
    if (playButton != nullptr) {
        playButton->stopAllActions();
        playButton->release();
    }
    if (headline != nullptr) {
        headline->release();
    }
    if (roundLine != nullptr) {
        roundLine->release();
    }
    if (overlayNode != nullptr) {
        overlayNode->release();
    }
}

// Answers null when the program has no overlay screens, so whoever uses a line has to test it, as
// setText does.
kite::KTLabelTTF* TurnHandler::addOverlayLine(const std::string& text, float y)
{
    return overlay != nullptr ? overlay->addLine(text, y, 14.0f, 0.0f) : nullptr;
}

// The handler comes back autoreleased: a caller that wants to keep it has to retain it.
TurnHandler* TurnHandler::createWithPlayers(GameScene* scene, kite::KTArray* players)
{
    auto* handler = new TurnHandler();
    handler->initWithPlayers(scene, players);
    handler->autorelease();
    return handler;
}

bool TurnHandler::initWithPlayers(GameScene* gameScene, kite::KTArray* players)
{
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    for (GameEvent event : {kGameEventMatchStarted, kGameEventTurnEnded, kGameEventReplayEnded,
                            kGameEventEndTurnAdvertisementDone}) {
        dispatcher->registerEventReceiver(this, event, 0);
    }
    scene = gameScene;
    // Only an online match listens to the service; disable() takes the delegate off under the same
    // condition.
    if (scene->getGameMode() == GAME_MODE_ONLINE) {
        qvutil::MultiplayerManager::sharedInstance()->addDelegate(this, "");
    }

    overlay = IMatchOverlay::create(this, static_cast<kite::SEL_CallFunc>(&TurnHandler::onSwitchPlayerLayerClicked),
                                    static_cast<kite::SEL_CallFunc>(&TurnHandler::onSwitchPlayerLayerFocusGained),
                                    static_cast<kite::SEL_CallFunc>(&TurnHandler::onSwitchPlayerLayerFocusLost));
    // A program without the screens switches sides behind a bare layer, without text or button.
    overlayNode = overlay != nullptr ? overlay->getOverlayLayer() : kite::KTLayerColor::create();
    // The layer is added to the scene and removed again at the switches, so this reference keeps
    // it, with its lines and button, alive in between.
    overlayNode->retain();
    overlayNode->setOpacity(0);
    const kite::KTSize size = overlayNode->getContentSize();
    headline = addOverlayLine(Utility::getLanguageString("T_SUBTITLE_NEXTROUND"), size.height * 0.175f);
    roundLine = addOverlayLine(Utility::getLanguageString("T_ROUND"), size.height * 0.075f);
    for (kite::KTLabelTTF* line : {headline, roundLine}) {
        if (line != nullptr) {
            line->retain();
        }
    }
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    if (overlay != nullptr) {
        playButton = overlay->addButton("ButtonLSPlay", "ButtonLSPlayPressed", "ButtonLSPlaySelect", "IconPlay", this,
                                        static_cast<kite::SEL_MenuHandler>(&TurnHandler::onSwitchPlayerButtonClicked),
                                        kite::KTPoint(window.width * 0.5f, window.height * 0.35f));
    }
    // The button starts invisible and disabled and stays so until enablePlayButton.
    if (playButton != nullptr) {
        playButton->retain();
        playButton->setOpacity(0);
        playButton->setEnabled(false);
    }

    // The side of the chosen faction moves first; the others follow in level order.
    const int count = players != nullptr ? static_cast<int>(players->count()) : 0;
    turnOrder = kite::KTArray::createWithCapacity(static_cast<unsigned int>(count));
    turnOrder->retain();
    const int faction = scene->getStartSettings().faction;
    int front = 0;
    for (int i = 0; i < count; ++i) {
        auto* player = dynamic_cast<Player*>(players->objectAtIndex(static_cast<unsigned int>(i)));
        // For sides of factions 1, 2 and 3 with 2 chosen, 1 is appended, 2 goes in at position 0
        // and 3 is appended: the order is 2, 1, 3. Counting front up keeps several sides of the
        // chosen faction in level order too.
        if (player != nullptr && static_cast<int>(player->getFraction()) == faction) {
            turnOrder->insertObject(player, static_cast<unsigned int>(front++));
        } else {
            turnOrder->addObject(players->objectAtIndex(static_cast<unsigned int>(i)));
        }
    }
    return true;
}

// Null when the index lies outside the order, as with a match without players, so callers have to
// allow for it.
Player* TurnHandler::getCurrentPlayer() const
{
    if (currentIndex < 0 || currentIndex >= static_cast<int>(turnOrder->count())) {
        return nullptr;
    }
    return dynamic_cast<Player*>(turnOrder->objectAtIndex(static_cast<unsigned int>(currentIndex)));
}

// The human is known by player index 0, not by the place in the turn order, because the computer
// may move first.
bool TurnHandler::isHumanCampaignTurn() const
{
    Player* player = getCurrentPlayer();
    return player != nullptr && player->getPlayerIndex() == 0;
}

// Asked before the index moves on, so it gives the round of the coming turn. With two sides in
// round 0, the end of the first side's turn (index 0) shows 1, and the end of the second's (index
// 1, the last) shows 2.
int TurnHandler::roundToShow() const
{
    // Counted from 1; the round after the last is the last again.
    return std::min(currentIndex == static_cast<int>(turnOrder->count()) - 1 ? round + 2 : round + 1,
                    MatchLimits::kLastRound + 1);
}

void TurnHandler::setText(kite::KTLabelTTF* line, const std::string& text)
{
    if (line != nullptr) {
        line->setString(text.c_str());
    }
}

// With a delay the map stays until the overlay has covered it: callers pass 0.3 seconds against a
// fade of 0.25. A delay of zero hides it at once, for an overlay that is already opaque.
void TurnHandler::hideMap(float delay)
{
    HexMap* map = scene->getMap();
    if (map == nullptr) {
        return;
    }
    if (delay <= 0.0f) {
        map->setVisible(false);
        return;
    }
    kite::KTAction* hide =
        kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(delay), kite::KTHide::create());
    hide->setTag(kHideMapTag);
    map->runAction(hide);
}

void TurnHandler::handleEvent(const Message& message)
{
    Context* context = Utility::getApplicationContext();
    switch (message.getEventID()) {
    case kGameEventMatchStarted: {
        // A completed match is only looked at, so no turn is started in it.
        if (scene->isCompletedTBMPMatch()) {
            break;
        }
        if (message.getArg1() == 1 && scene->isAutoplay()) {
            // Autoplay saves when a turn has ended; the match it loads goes on with the next side.
            kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
                static_cast<kite::SEL_SCHEDULE>(&TurnHandler::schedulePlayerSwitch), this, 0.0f, false);
            break;
        }
        Player* player = getCurrentPlayer();
        // Set before the units get their task and the turn start is announced, so that both find
        // the right side under active.player.
        context->modify("active.player", player);
        sendNewTurnToAllUnits();
        GameEventDispatcher::sharedInstance()->sendAsyncMessage(
            new PlayerMessage(kGameEventTurnStarted, message.getArg1(), round, player));
        break;
    }
    case kGameEventReplayEnded:
        // Makes up for the turn start that switchPlayer holds back when it starts a replay. The -1
        // sets it apart from the 0 sent after a switch without one.
        GameEventDispatcher::sharedInstance()->sendAsyncMessage(
            new PlayerMessage(kGameEventTurnStarted, -1, round, getCurrentPlayer()));
        break;
    case kGameEventTurnEnded:
        // The switch runs from the scheduler's next update, not from within the delivery of this
        // event.
        kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
            static_cast<kite::SEL_SCHEDULE>(&TurnHandler::schedulePlayerSwitch), this, 0.0f, false);
        break;
    case kGameEventEndTurnAdvertisementDone:
        // One of the two conditions of the play button. If the overlay is not ready yet,
        // enablePlayButton does nothing now and is called again later.
        endTurnHandled = true;
        enablePlayButton();
        break;
    default:
        break;
    }
}

void TurnHandler::schedulePlayerSwitch(float)
{
    // Scheduled with an interval of 0, the selector would come again at each update; taking it off
    // first makes this a single run.
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&TurnHandler::schedulePlayerSwitch), this);
    if (scene->isAutoplay()) {
        // A hand-over that answers true has dealt with the turn's end itself, so no switch may
        // follow. Otherwise autoplay goes straight on, without a save or an overlay.
        if (autoplayHandOver() && autoplayHandOver()(scene)) {
            return;
        }
        switchPlayer();
        return;
    }
    Context* context = Utility::getApplicationContext();
    const int aiShow = context->getInt("ai.show");
    const bool multiplayer = scene->isMultiplayerMode();

    // A campaign is saved when the human side ends its turn, whichever side moves first.
    if (multiplayer || isHumanCampaignTurn()) {
        // Saved while the ending side is still the current one; onTBMPMatchLoaded relies on that
        // when it moves a loaded match on. It also has to come before sendTurnData, which reads
        // the match file from disk.
        scene->saveGame();
        scene->savePlayerStats(false);
    }

    // A computer ends its turn without the end-turn button and its interstitial, so the play
    // button need not wait for them; this matters when the computer moves first.
    Player* ending = getCurrentPlayer();
    if (ending != nullptr && ending->getIsAI()) {
        endTurnHandled = true;
    }
    playButtonActive = false;
    if (playButton != nullptr) {
        playButton->stopAllActions();
        playButton->setVisible(false);
    }
    overlayNode->stopAllActions();
    // After a computer's turn played behind the overlay the layer is still in the scene, and it
    // must not be added a second time.
    if (!overlayShowing) {
        overlayNode->setOpacity(0);
        scene->addChild(overlayNode, kOverlayZOrder);
    }
    overlayShowing = true;

    if (scene->getGameMode() == GAME_MODE_CAMPAIGN && isHumanCampaignTurn() && aiShow != 1) {
        // The computer plays behind the overlay.
        setText(headline, Utility::getLanguageString("T_AI_CALUCLATION"));
        setText(roundLine, Utility::getLanguageString("T_AI_WAIT"));
        overlayNode->setOpacity(0);
        // No button here: the switch to the computer follows by itself once the layer is opaque.
        overlayNode->runAction(kite::KTSequence::createWithTwoActions(kite::KTFadeTo::create(0.25f, 255),
                                                                      callLater([this]() { switchPlayer(); })));
        hideMap(0.3f);
        return;
    }

    if (multiplayer) {
        // The side after the last is the first again: with two sides, index 1 is followed by 0.
        const int next = currentIndex + 1 == static_cast<int>(turnOrder->count()) ? 0 : currentIndex + 1;
        if (scene->getGameMode() == GAME_MODE_ONLINE) {
            setText(headline, Utility::getLanguageString("T_MULTIPLAYER_TURNDATA_SEND"));
        } else {
            std::string text = Utility::getLanguageString("T_MULTIPLAYER_WAITING_FOR_TURN");
            auto* nextPlayer = dynamic_cast<Player*>(turnOrder->objectAtIndex(static_cast<unsigned int>(next)));
            const std::string parameter = "{ARMYNAME}";
            const size_t at = text.find(parameter);
            // A translation without the placeholder is shown as it is.
            if (at != std::string::npos && nextPlayer != nullptr) {
                text.replace(at, parameter.size(), Utility::getMultiplayerArmyName(nextPlayer->getFraction()));
            }
            setText(headline, text);
        }
        setText(roundLine, Utility::getLanguageString("T_ROUND") + std::to_string(roundToShow()));
    }
    // The layer is still opaque when a computer has just played behind it; then there is no fade
    // to wait for and the map goes at once.
    if (overlayNode->getOpacity() != 255) {
        overlayNode->runAction(kite::KTFadeTo::create(0.25f, 255));
        hideMap(0.3f);
    } else {
        hideMap(0.0f);
    }
    // An online match does not switch sides here. The play button waits for the service's answer,
    // a failure or the timeout, and then leads to the main menu.
    if (scene->getGameMode() == GAME_MODE_ONLINE) {
        sendTurnData(true, "");
        return;
    }
    overlayReady = true;
    // The half second lets the fade of 0.25 seconds finish before the button can appear.
    scene->runAction(kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(0.5f),
                                                             callLater([this]() { enablePlayButton(); })));
}

// Called from both sides of the wait, when the overlay is ready and when the end of the turn is
// dealt with; the call that finds both flags set shows the button. Both are then cleared, so that
// the next turn's end has to earn them anew.
void TurnHandler::enablePlayButton()
{
    if (playButton == nullptr || !overlayReady || !endTurnHandled) {
        return;
    }
    overlayReady = false;
    endTurnHandled = false;
    playButton->setVisible(true);
    playButton->setOpacity(0);
    playButton->setEnabled(true);
    playButtonActive = true;
    // Replaces the text about the computer's calculation, which may still stand from the turn
    // played behind the overlay.
    if (scene->getGameMode() == GAME_MODE_CAMPAIGN) {
        setText(headline, Utility::getLanguageString("T_SUBTITLE_NEXTROUND"));
        setText(roundLine, Utility::getLanguageString("T_ROUND") + std::to_string(roundToShow()));
    }
    // The button starts at opacity 0, so the first step fades it in to 128. From then on it swings
    // between 128 and 255 and between 0.88 and full size, 1.5 seconds for each cycle.
    auto* shrink = kite::KTEaseSineIn::create(kite::KTSpawn::createWithTwoActions(
        kite::KTScaleTo::create(0.75f, 0.88f), kite::KTFadeTo::create(0.75f, 128)));
    auto* grow = kite::KTEaseSineOut::create(
        kite::KTSpawn::createWithTwoActions(kite::KTScaleTo::create(0.75f, 1.0f), kite::KTFadeTo::create(0.75f, 255)));
    playButton->runAction(kite::KTRepeatForever::create(kite::KTSequence::createWithTwoActions(shrink, grow)));
}

// A click anywhere on the layer counts as one on the button. playButtonActive is set only where
// the button exists, so it also stands for the null test here and on gaining focus.
void TurnHandler::onSwitchPlayerLayerClicked()
{
    if (playButtonActive) {
        onSwitchPlayerButtonClicked(playButton);
    }
}

void TurnHandler::onSwitchPlayerLayerFocusGained()
{
    if (playButtonActive) {
        playButton->selected();
    }
}

// Not tied to playButtonActive, so that a button turned off while it was selected still loses its
// highlight.
void TurnHandler::onSwitchPlayerLayerFocusLost()
{
    if (playButton != nullptr) {
        playButton->unselected();
    }
}

// Online the turn is out of this player's hands, so the button leaves the match instead of
// switching. In a local match switchPlayer clears playButtonActive, and a second click does
// nothing.
void TurnHandler::onSwitchPlayerButtonClicked(kite::KTObject*)
{
    if (!playButtonActive) {
        return;
    }
    if (scene->getGameMode() == GAME_MODE_ONLINE) {
        returnToMainMenu();
        return;
    }
    switchPlayer();
}

// Replaces the clock for all handlers. The function must not be empty, as it is called without a
// test.
void TurnHandler::setClock(std::function<int64_t()> clock)
{
    wallClock() = std::move(clock);
}

void TurnHandler::setAutoplayHandOver(std::function<bool(GameScene*)> handOver)
{
    autoplayHandOver() = std::move(handOver);
}

// Sends the match file as it lies on disk. With scheduleTimeout it counts as the end of a turn:
// the file is marked and the wait for an answer is limited.
void TurnHandler::sendTurnData(bool scheduleTimeout, const std::string& nextParticipantId)
{
    qvutil::TurnbasedMatch* match = scene->getTBMPMatchData();
    if (match == nullptr) {
        return;
    }
    const std::string& matchId = match->getMatchIdentifier();
    sendTime = wallClock()();
    if (scheduleTimeout) {
        // Started before the file is read: if the path is empty or the file unreadable, the method
        // returns early, and the timeout is what still brings the play button.
        kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
            static_cast<kite::SEL_SCHEDULE>(&TurnHandler::checkSendTurnDataTimeout), this, 1.0f, false);
    }
    const std::string path = Utility::getTBMPSavegameFilepath(matchId);
    if (path.empty()) {
        return;
    }
    unsigned long size = 0;
    unsigned char* bytes = kite::KTFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size);
    if (bytes == nullptr) {
        kite::KTLog("Error: TurnHandler: the match file %s cannot be read", path.c_str());
        return;
    }
    if (scheduleTimeout) {
        // An ended turn: marked until the service has it.
        markEndedTurn(matchId, match->getData(), match->getData() != nullptr ? static_cast<size_t>(match->getDataSize()) : 0);
    }
    qvutil::MultiplayerManager::sharedInstance()->sendTurnData(matchId, nextParticipantId, size,
                                                               reinterpret_cast<const char*>(bytes), "");
    delete[] bytes;
}

namespace {

// An empty path stays empty instead of becoming a bare suffix; the callers take that as no place
// for a mark.
std::string endedTurnPath(const std::string& matchId)
{
    const std::string path = Utility::getTBMPSavegameFilepath(matchId);
    return path.empty() ? path : path + ".ended";
}

std::string stateDigest(const char* bytes, size_t size)
{
    // FNV-1a: a mark against the states of one match, not against a forger.
    uint64_t hash = 1469598103934665603ull;
    for (size_t at = 0; at < size; ++at) {
        hash = (hash ^ static_cast<unsigned char>(bytes[at])) * 1099511628211ull;
    }
    char text[20];
    // Padded to 16 digits, so that each mark has the one length endedTurnWentMissing reads; with
    // the closing zero it takes 17 of the 20 bytes.
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace

// A mark that cannot be written is only logged and the turn is sent all the same; what is lost is
// the later notice that it went missing.
void TurnHandler::markEndedTurn(const std::string& matchId, const char* base, size_t baseSize)
{
    const std::string path = endedTurnPath(matchId);
    const std::string digest = stateDigest(base, baseSize);
    if (!path.empty() && !kite::KTFileUtils::writeFileAtomically(path, digest.data(), digest.size())) {
        kite::KTLog("Error: TurnHandler: the mark of the ended turn %s cannot be written", path.c_str());
    }
}

void TurnHandler::clearEndedTurn(const std::string& matchId)
{
    const std::string path = endedTurnPath(matchId);
    if (!path.empty()) {
        std::remove(path.c_str());
    }
}

// Tells whether a turn ended here is gone: the mark exists, the player is on turn, and the match
// still shows the state marked then. If the turn was ended on state A and A comes back, the answer
// is true; with a following state B it is false.
bool TurnHandler::endedTurnWentMissing(const std::string& matchId, const char* data, size_t size, bool onTurn,
                                       bool keptUnsent)
{
    const std::string path = endedTurnPath(matchId);
    // A turn kept for sending is not missing, and its mark stays for a later call.
    if (path.empty() || keptUnsent) {
        return false;
    }
    char mark[17] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    const size_t read = std::fread(mark, 1, 16, file);
    std::fclose(file);
    // The mark is used up by this one look, whatever the answer, so a second call for the same
    // turn gives false.
    clearEndedTurn(matchId);
    // The buffer has a 17th byte that stays zero and closes the string; a shorter file is no valid
    // mark.
    return onTurn && read == 16 && std::string(mark) == stateDigest(data, size);
}

// Runs once a second while an answer is awaited. A sendTime of 0 means that none is; otherwise,
// after kSendTimeoutSeconds the turn is treated as unconfirmed.
void TurnHandler::checkSendTurnDataTimeout(float)
{
    if (sendTime == 0) {
        return;
    }
    if (wallClock()() - sendTime >= kSendTimeoutSeconds) {
        turnDataDelivered(false);
    }
}

void TurnHandler::onTurnDataSent(const std::string&, qvutil::TurnbasedMatch* match)
{
    qvutil::TurnbasedMatch* own = scene->getTBMPMatchData();
    // The service answers for every match; another match's answer says nothing of this one.
    if (own == nullptr || (match != nullptr && match->getMatchIdentifier() != own->getMatchIdentifier())) {
        return;
    }
    turnDataDelivered(true);
}

// Ends the wait for an answer. Only a confirmed turn gives up the match file and its mark and lets
// followWatchedMatch open the next state; a confirmed call needs the scene's match to be there.
// With the overlay up the play button is released in both cases, so a silent service does not hold
// the player.
void TurnHandler::turnDataDelivered(bool confirmed)
{
    sendTime = 0;
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&TurnHandler::checkSendTurnDataTimeout), this);
    if (confirmed) {
        Utility::removeTBMPSavegame(scene->getTBMPMatchData()->getMatchIdentifier());
        clearEndedTurn(scene->getTBMPMatchData()->getMatchIdentifier());
        turnHandedOn = true;
    } else {
        kite::KTLog("TurnHandler: no answer to the turn data; the match file stays");
    }
    if (overlayShowing) {
        setText(headline, Utility::getLanguageString("T_MULTIPLAYER_TURNDATA_SUCCESS"));
        overlayReady = true;
        enablePlayButton();
    }
}

void TurnHandler::onFailedToSendTurnData(const std::string&, const std::string&)
{
    // The wait ends here as well, or the timeout would still follow the failure. The match file
    // and the mark are left in place.
    sendTime = 0;
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&TurnHandler::checkSendTurnDataTimeout), this);
    if (!overlayShowing) {
        return;
    }
    overlayReady = true;
    // Both lines give way to the warning, which stands between them: at 0.125 of the height,
    // against 0.175 and 0.075.
    for (kite::KTLabelTTF* line : {headline, roundLine}) {
        if (line != nullptr) {
            line->stopAllActions();
            line->runAction(kite::KTSequence::createWithTwoActions(kite::KTFadeTo::create(0.3f, 0), kite::KTHide::create()));
        }
    }
    enablePlayButton();
    const kite::KTSize size = overlayNode->getContentSize();
    // A turn the folder did not take is kept and goes by itself later; any other failure is the
    // player's to try again.
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
    qvutil::TurnbasedMatch* match = scene->getTBMPMatchData();
    const bool kept = service && match != nullptr && service->hasUnsentTurn(match->getMatchIdentifier());
    if (kite::KTLabelTTF* warning = addOverlayLine(
            Utility::getLanguageString(kept ? "T_MULTIPLAYER_TURNDATA_KEPT" : "T_MULTIPLAYER_TURNDATA_FAILURE"),
            size.height * 0.125f)) {
        warning->setOpacity(0);
        warning->runAction(kite::KTFadeTo::create(0.3f, 255));
        // Only the line of a kept turn is remembered, as it is the one keptTurnSent may have to
        // take back.
        if (kept) {
            keptLine = warning;
        }
    }
}

// Undoes the warning of onFailedToSendTurnData once the kept turn has gone out. Without the
// overlay or such a warning there is nothing to undo.
void TurnHandler::keptTurnSent()
{
    if (!overlayShowing || keptLine == nullptr) {
        return;
    }
    keptLine->stopAllActions();
    keptLine->runAction(kite::KTSequence::createWithTwoActions(kite::KTFadeTo::create(0.3f, 0), kite::KTHide::create()));
    keptLine = nullptr;
    for (kite::KTLabelTTF* line : {headline, roundLine}) {
        if (line != nullptr) {
            // A hiding still under way has to be stopped, or it would blank the line again; one
            // that has run left the line invisible, so a fade alone would not bring it back.
            line->stopAllActions();
            line->setVisible(true);
            line->runAction(kite::KTFadeTo::create(0.3f, 255));
        }
    }
    // The match is the other player's now, and the end he may have brought meanwhile opens as
    // after any sent turn.
    turnDataDelivered(true);
    followWatchedMatch();
}

// A state is saved before the sides change, so a loaded match can still stand on the side that
// ended its turn. When it is this player's turn, or the match is over, and the current side is not
// a local one, the switch is made up for here.
void TurnHandler::onTBMPMatchLoaded()
{
    qvutil::TurnbasedMatch* match = scene->getTBMPMatchData();
    if (scene->getGameMode() != GAME_MODE_ONLINE || match == nullptr) {
        return;
    }
    const auto state = match->getGameState();
    if (state != qvutil::MultiplayerTypes::GAME_STATE_COMPLETED &&
        state != qvutil::MultiplayerTypes::GAME_STATE_LOCAL_TURN) {
        return;
    }
    Player* current = getCurrentPlayer();
    if (current != nullptr && !OnlineParticipants::isLocal(match->getMatchIdentifier(), current->getTBMPParticipantId())) {
        switchPlayer();
    }
}

void TurnHandler::onTurnbasedMatchReceived(const std::string&, qvutil::TurnbasedMatch* match)
{
    qvutil::TurnbasedMatch* own = scene->getTBMPMatchData();
    if (own != nullptr && match != nullptr && match->getMatchIdentifier() == own->getMatchIdentifier()) {
        followWatchedMatch();
    }
}

// Opens the new state of a match that is being watched or whose turn was handed on, unless the
// other player is still on turn.
void TurnHandler::followWatchedMatch()
{
    qvutil::TurnbasedMatch* match = scene->getTBMPMatchData();
    // A scene still on its way in is followed once it is there.
    if (watchLeft || !(scene->isWatchingTBMPMatch() || turnHandedOn) || match == nullptr || !scene->isRunning() ||
        match->getGameState() == qvutil::MultiplayerTypes::GAME_STATE_REMOTE_TURN || !MatchLinks::loadingOnlineMatch) {
        return;
    }
    if (kite::KTScene* next = MatchLinks::loadingOnlineMatch(match)) {
        // Set only when a scene was made: it keeps a second notice from replacing the scene again,
        // while a failed attempt can be repeated.
        watchLeft = true;
        kite::KTDirector::sharedDirector()->replaceScene(next);
    }
}

void TurnHandler::returnToMainMenu()
{
    auto* backdrop = kite::KTNode::create();
    backdrop->setPosition(kite::KTPoint(0.0f, 0.0f));
    backdrop->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    if (MatchLinks::menuBackground != nullptr) {
        MatchLinks::menuBackground(backdrop, true, IPlayerProfile::shared()->hasAds() ? 2 : 1, false, false);
    }
    // At 15000 the backdrop lies above the overlay's 10000, so the match does not show through
    // when the overlay is removed before the fade to the menu.
    scene->addChild(backdrop, 15000);
    removeSwitchPlayerLayer();
    if (kite::KTScene* menu = MatchLinks::mainMenu != nullptr ? MatchLinks::mainMenu(true, false) : nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(kite::KTTransitionFade::create(1.0f, menu));
    }
}

// Moves the match on to the next side. The active player is set first, then the change is
// announced, then the units get their new turn, and last comes the replay or the turn start.
void TurnHandler::switchPlayer()
{
    playButtonActive = false;
    if (playButton != nullptr) {
        playButton->setEnabled(false);
    }
    Context* context = Utility::getApplicationContext();
    const int aiVs = context->getInt("ai.vs");
    const int aiShow = context->getInt("ai.show");

    Player* previous = getCurrentPlayer();
    // Past the last round a match counts, play goes on and the counts stay where they are.
    const int lastTurn = static_cast<int>(turnOrder->count()) * (MatchLimits::kLastRound + 1) - 1;
    turnCount = std::min(turnCount + 1, lastTurn);
    ++currentIndex;
    // The round goes up only when the order starts over, so all sides play in the same round.
    if (currentIndex >= static_cast<int>(turnOrder->count())) {
        currentIndex = 0;
        round = std::min(round + 1, MatchLimits::kLastRound);
    }
    Player* player = getCurrentPlayer();
    context->modify("active.player", player);
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->sendMessage(PlayerMessage(kGameEventActivePlayerChanged, 0, 0, player));
    sendNewTurnToAllUnits();

    ActionRecorder* recorder = ActionRecorder::sharedInstance();
    // A replay needs recorded actions, a side that made them, at least one the new player can see,
    // and a player who may watch. The turn start then waits for kGameEventReplayEnded; otherwise
    // it is sent now and the recorder's new units are reset here.
    if (recorder->hasActionsRecorded() && previous != nullptr &&
        recorder->checkForAtLeastOneVisibleAction(player) && player->canSeeReplay()) {
        dispatcher->sendAsyncMessage(new TwoPlayerMessage(kGameEventReplayStarted, 0, 0, player, previous));
    } else {
        dispatcher->sendAsyncMessage(new PlayerMessage(kGameEventTurnStarted, 0, round, player));
        recorder->resetNewlyCreatedUnits();
    }

    if (scene->getGameMode() == GAME_MODE_ONLINE || scene->isAutoplay()) {
        return;
    }
    // The overlay stays up and the map hidden while the computer plays; the next
    // schedulePlayerSwitch finds the layer still in place.
    if (aiVs == 1 && !isHumanCampaignTurn() && aiShow != 1) {
        return;
    }
    if (HexMap* map = scene->getMap()) {
        // The switch to a computer comes after 0.25 seconds, the hiding after 0.3. Left running,
        // it would take away the map just shown.
        map->stopActionByTag(kHideMapTag);
        map->setVisible(true);
    }
    overlayNode->stopAllActions();
    overlayNode->runAction(kite::KTSequence::createWithTwoActions(kite::KTFadeTo::create(0.75f, 0),
                                                                  callLater([this]() { removeSwitchPlayerLayer(); })));
}

// May be called when the layer is not in the scene, hence the test for a parent. The flags are
// reset either way, so late answers from the service no longer touch the overlay.
void TurnHandler::removeSwitchPlayerLayer()
{
    if (overlayNode->getParent() != nullptr) {
        overlayNode->removeFromParentAndCleanup(true);
    }
    overlayShowing = false;
    playButtonActive = false;
    keptLine = nullptr;
}

// Has to be called from outside when the match is left: waiting for the destructor is not enough,
// since a scheduled selector keeps the handler alive.
void TurnHandler::disable()
{
    if (scene->getGameMode() == GAME_MODE_ONLINE) {
        qvutil::MultiplayerManager::sharedInstance()->removeDelegate(this, "");
    }
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    // The scheduler holds the handler; a switch still pending would reach a match that is gone.
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleAllForTarget(this);
}

// Puts the handler at a given point of the match without announcing a turn. The index is a place
// in the turn order, not a player index, and is not checked: outside the order, getCurrentPlayer
// answers null.
void TurnHandler::takeTurn(int index, int roundNumber, int turns)
{
    currentIndex = index;
    round = roundNumber;
    turnCount = turns;
}

} // namespace ashvale
