/*
 * Builds one match as a scene, runs it on stage and takes it apart again. A match comes either
 * from a level's data or from a MatchRecord, read from a save stream or handed in. Both ways set
 * up the shared application context, then the map, players, handlers and units, and end in
 * buildScene and the match-started message. On stage, update and handleEvent drive the cursor,
 * HUD, map and prize pool, and recordOf turns the live match back into a record for saving. Map,
 * unit list, recorder, context and HUD are reached through globals, so setup and teardown must
 * keep their order.
 */
#include "game/match/GameScene.h"
#include "game/match/ReinforcementChoice.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/actions/KTActionManager.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/platform/KTUserDefault.h"
#include "engine/script/KTLuaStack.h"
#include "game/model/OrderPrices.h"
#include "game/core/Context.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/LevelData.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/TaskIdentifier.h"
#include "game/model/UnitData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/BaseInputComponent.h"
#include "game/map/MapMouseInputComponent.h"
#include "game/map/TouchTimer.h"
#include "game/core/ControllerManager.h"
#include "game/map/CachedTerrain.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/ActionRecorder.h"
#include "game/match/ControllerCursor.h"
#include "game/match/GameEndHandler.h"
#include "game/match/AiPlayer.h"
#include "game/match/AiState.h"
#include "game/match/HumanPlayer.h"
#include "game/match/IMissionScript.h"
#include "game/core/IGlobalHud.h"
#include "game/core/INotificationLayer.h"
#include "game/core/IPlayerProfile.h"
#include "game/match/MPDestroyAllHandler.h"
#include "game/match/NeutralHandler.h"
#include "game/match/OnlineParticipants.h"
#include "game/match/OnlineStakes.h"
#include "game/match/SavegameCheck.h"
#include "game/model/SerializableUnit.h"
#include "game/match/SquadLeader.h"
#include "game/model/MatchState.h"
#include "game/match/TurnCheck.h"
#include "game/match/TurnHandler.h"
#include "game/match/WindowAnchors.h"
#include "game/sound/SoundSystem.h"
#include "game/units/TransportComponent.h"
#include "game/units/Unit.h"
#include "game/units/UnitFactory.h"
#include "framework/services/input/InputDevice.h"
#include "framework/services/input/InputManager.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"

namespace ashvale {

namespace {

// Above the map, below the player-switch overlay.
const int kHudZOrder = 5000;

// Taken from SavegameCheck so that the writer here and the check that reads saves agree on one
// number.
const int kSaveVersion = SavegameCheck::kSaveVersion;
// Slot saves of a level go round this many spots.
const int kSaveSpotCount = 1;
// Online states of older versions move to the current one from this size on.
const int kOldVersionSizeLimit = 131072;

// Walks the node and its children depth first. Null is accepted because a child that is no KTNode
// casts to null, and because setAnimationsPaused hands in the map without testing it.
void pauseRecursively(kite::KTNode* node, bool paused)
{
    if (node == nullptr) {
        return;
    }
    if (paused) {
        node->pauseSchedulerAndActions();
    } else {
        node->resumeSchedulerAndActions();
    }
    if (kite::KTArray* children = node->getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            pauseRecursively(dynamic_cast<kite::KTNode*>(children->objectAtIndex(i)), paused);
        }
    }
}

// The keyboard's keys as the focus handlers hand them out (KeyboardPadKeys::HandOut).
void listenToKeyboard()
{
    const KeyboardPadKeys::HandOut& handOut = KeyboardPadKeys::getHandOut();
    if (handOut.listenToKeyboard != nullptr) {
        handOut.listenToKeyboard();
    }
}

// Returns true only when a sender is set and it reports the key as taken. Without a sender the
// answer is false, which handKeysBackToCursor reads as nobody having given the keys back.
bool sendPadKey(qvutil::InputTypes::KeyCodes key, bool pressed)
{
    const KeyboardPadKeys::HandOut& handOut = KeyboardPadKeys::getHandOut();
    return handOut.sendPadKey != nullptr && handOut.sendPadKey(key, pressed);
}

// Without a hand-out the key counts as coming from a real pad.
bool isKeyboardKey()
{
    const KeyboardPadKeys::HandOut& handOut = KeyboardPadKeys::getHandOut();
    return handOut.isKeyboardKey != nullptr && handOut.isKeyboardKey();
}

} // namespace


// Only sets defaults and cannot fail; the init methods do the work and may stop halfway. That is
// why the destructor tests each pointer it uses, and a new pointer member needs its null here too.
GameScene::GameScene()
    : levelId(0), tbmpMatch(nullptr), map(nullptr), players(nullptr), destroyAllHandler(nullptr),
      gameEndHandler(nullptr), turnHandler(nullptr), neutralHandler(nullptr), prizePool(0.0f), xp(0), tutorial(false),
      animationsPaused(false), uiBlockSuspended(false), prizePoolClaimed(false), watching(false), nextSaveSpot(0),
      saveVersion(kSaveVersion), controllerCursor(std::make_unique<ControllerCursor>(this))
{
    // The map shows as much ground as the window holds, in a window of any shape.
    setFillsWindow(true);
}

// Also runs for a match whose init failed, since the create methods delete the scene, so any of
// the members may still be null. The scene first stops hearing events, then the HUD, handlers and
// players go, then the shared context, and the map comes last.
GameScene::~GameScene()
{
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->unregisterEventReceiver(this);
    // Nothing of the match outlives it: its queued messages hold its players and units, the
    // scheduler holds whatever waits for a next frame.
    dispatcher->dropQueuedMessages();
    stopControler();
    // The HUD hears events and runs actions of its own: held by one of them it would outlive this
    // scene and read it from the next match's events.
    if (GameObject* hud = getGlobalHud() != nullptr ? getGlobalHud()->getHudObject() : nullptr;
        hud != nullptr && hud->getParent() == this) {
        hud->cleanup();
        hud->dispose();
        setGlobalHud(nullptr);
    }
    // Disabling comes before the release further down, because a release only drops this scene's
    // own reference and somebody else may still hold the handler.
    if (turnHandler != nullptr) {
        turnHandler->disable();
    }
    if (destroyAllHandler != nullptr) {
        destroyAllHandler->dispose();
    }
    if (players != nullptr) {
        kite::KTScheduler* scheduler = kite::KTDirector::sharedDirector()->getScheduler();
        for (unsigned int i = 0; i < players->count(); ++i) {
            scheduler->unscheduleAllForTarget(players->objectAtIndex(i));
            // A player held on (by the result screen) must not hear the next match's events.
            dispatcher->unregisterEventReceiver(dynamic_cast<Player*>(players->objectAtIndex(i)));
        }
        players->release();
    }
    // Each of these was retained once in createHandlers. Those the match never got to are null and
    // are skipped.
    for (kite::KTObject* owned : std::initializer_list<kite::KTObject*>{destroyAllHandler, gameEndHandler, turnHandler,
                                                                         neutralHandler}) {
        if (owned != nullptr) {
            owned->release();
        }
    }
    if (tbmpMatch != nullptr) {
        tbmpMatch->release();
    }
    ActionRecorder::purgeInstance();
    if (IMissionScript* mission = IMissionScript::shared()) {
        mission->end();
    }
    // The selection and the active player go through modify, as keys that setupContext declares
    // modifiable, while the player list is set. The entries are emptied before the context itself
    // is purged, so the players and units in them are let go here.
    Context* context = Utility::getApplicationContext();
    context->modify("active.selection", nullptr);
    context->modify("active.player", nullptr);
    context->set("player.list", nullptr);
    Utility::purgeApplicationContext();
    BaseInputComponent::disposeActiveTouches();
    if (map != nullptr) {
        // Input is switched off first because setMapInputEnabled walks the map's components, which
        // are disposed of a few lines further on.
        setMapInputEnabled(false);
        // The scheduler holds the map while its update is scheduled.
        map->cleanup();
        map->removeAllChildrenWithCleanup(true);
        dispatcher->unregisterEventReceiver(map);
        // Whoever still holds the map, its components stop taking part in matches to come.
        map->dispose();
        map->setOrderMatch(nullptr);
        setMatchMap(nullptr);
        map->release();
    }
}

// The modes are stored before init because init and the player creation already read them. On
// failure the scene is deleted at once and null returned. On success it is autoreleased, so the
// caller has to show or retain it to keep it.
GameScene* GameScene::createWithLevelId(int levelId, const StartSettings& startSettings,
                                        qvutil::TurnbasedMatch* tbmpMatch, bool aiShow, const MatchModes& modes)
{
    auto* scene = new GameScene();
    scene->modes = modes;
    if (!scene->initWithLevelId(levelId, startSettings, tbmpMatch, aiShow)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// Makes a new match. The order matters: setupContext throws the old context away, so values are
// written only after it; createHandlers needs the map and the players; the units are placed once
// the players are listed in the context. A false return leaves a half-made scene, which
// createWithLevelId deletes.
bool GameScene::initWithLevelId(int level, const StartSettings& settings, qvutil::TurnbasedMatch* match, bool aiShow)
{
    const kite::KTFrameFillingDesign filling;
    if (!init()) {
        return false;
    }
    if (settings.faction == 0) {
        kite::KTLog("Error: GameScene: no faction was chosen for level %d", level);
        return false;
    }
    // A check's match and the online autoplay's play an online match without the online service.
    if (settings.gameMode == GAME_MODE_ONLINE && !modes.checking && !(modes.autoplay && match == nullptr)) {
        if (match == nullptr) {
            kite::KTLog("Error: GameScene: online match of level %d without an online match", level);
            return false;
        }
        // A new match is made by the side that moves first, on its own device.
        if (!OnlineParticipants::isLocal(match->getMatchIdentifier(), match->getActiveParticipantID())) {
            kite::KTLog("Error: GameScene: online match %s is not on this device's turn",
                        match->getMatchIdentifier().c_str());
            return false;
        }
        // The pot holds what was paid: this player's stake now, the other's when he first plays.
        // The pot travels with the match data.
        OnlineStakes::payStake(match->getMatchIdentifier(), match->getActiveParticipantID(), level);
        // The pool is set directly instead of through incPrizePool, so no prize-pool message goes
        // out while the match does not exist yet.
        prizePool = float(OnlineStakes::paidStake(match->getMatchIdentifier(), match->getActiveParticipantID()));
    }
    const LevelData* data = LevelData::getLevelDataById(level);
    if (data == nullptr) {
        kite::KTLog("Error: GameScene: no level %d", level);
        return false;
    }
    // Everything kept from the settings is written to the context after this call, since it purges
    // the context that was there before.
    setupContext();
    Context* context = Utility::getApplicationContext();
    context->setInt("game.mode", settings.gameMode);
    levelId = level;
    startSettings = settings;
    if (settings.gameMode == GAME_MODE_ONLINE && match != nullptr) {
        // Has to follow setupContext: setTBMPMatch writes the match id into the application
        // context, and the purge would wipe it out.
        setTBMPMatch(match);
    }
    tutorial = data->isTutorial();
    context->setInt("ai.vs", settings.gameMode == GAME_MODE_CAMPAIGN ? 1 : 0);
    context->setInt("ai.show", aiShow ? 1 : 0);
    context->setInt("game.tutorial", tutorial ? 1 : 0);
    // The state stays 0 while the match is being put together and becomes 1 only after buildScene,
    // just before the match-started message.
    context->setInt("game.state", 0);

    players = kite::KTArray::create();
    // The array comes autoreleased; this retain is the one the destructor's release undoes. The
    // same goes for the map below.
    players->retain();
    map = HexMap::createWithTileset("tileset", level, context);
    if (map == nullptr) {
        return false;
    }
    map->setOrderMatch(this);
    setMatchMap(map);
    map->retain();
    map->getContext()->setParent(context);
    map->setScale(0.75f);
    addChild(map);
    // The map is the scene's first drawing, straight on the cleared screen: the game's scenes
    // are shown alone, also while one fades into the next.
    if (CachedTerrain* terrain = map->getTerrain()) {
        terrain->setOverClearedScreen(true);
    }

    const std::vector<LevelDataPlayer>& records = data->getPlayerData();
    for (size_t i = 0; i < records.size(); ++i) {
        const LevelDataPlayer& record = records[i];
        const int index = static_cast<int>(i);
        Player* player = createPlayer(index, record);
        if (player == nullptr) {
            return false;
        }
        if (settings.gameMode == GAME_MODE_PASS_AND_PLAY) {
            player->setName("PLAYER " + std::to_string(index + 1));
        } else if (settings.gameMode == GAME_MODE_ONLINE && match != nullptr) {
            // The side that plays the chosen faction gets the active participant, who was checked
            // above to be on this device; a side of another faction gets the next participant.
            // With faction 2 chosen, the side of faction 2 is the local player.
            const std::string id = static_cast<int>(player->getFraction()) == settings.faction
                                       ? match->getActiveParticipantID()
                                       : match->getNextParticipantID();
            // A place nobody has joined yet finds no participant. Its side then keeps its name and
            // participant id as they were created, and takeParticipants fills a side with an empty
            // id when a later state is loaded.
            if (OnlineParticipants::find(match->getMatchIdentifier(), id) != nullptr) {
                player->setName(OnlineParticipants::nameOf(match->getMatchIdentifier(), id));
                player->setTBMPParticipantId(id);
            }
        } else {
            player->setName(index == 0 ? IPlayerProfile::shared()->getName() : std::string("CPU"));
        }
        players->addObject(player);
    }

    context->set("player.list", players);
    createHandlers();

    // Gold comes from a different source in each mode: the start gold for both pass-and-play
    // sides, the profile's purse for the local side online and for side 0 in a campaign, and a
    // fixed 1000 for side 0 in a tutorial. Sides not named here keep what they were created with.
    for (unsigned int i = 0; i < players->count(); ++i) {
        auto* player = dynamic_cast<Player*>(players->objectAtIndex(i));
        if (settings.gameMode == GAME_MODE_PASS_AND_PLAY) {
            player->setGoldSilent(settings.startGold);
        } else if (settings.gameMode == GAME_MODE_ONLINE) {
            if (match != nullptr &&
                OnlineParticipants::isLocal(match->getMatchIdentifier(), player->getTBMPParticipantId())) {
                player->setGoldSilent(loadGold());
                player->setXp(loadXp());
            }
        } else if (i == 0 && tutorial) {
            player->setGoldSilent(1000);
        } else if (i == 0) {
            player->setGoldSilent(loadGold());
            player->setXp(loadXp());
        }
    }

    if (!placeUnits(level)) {
        return false;
    }

    buildScene();
    context->setInt("game.state", 1);
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventMatchStarted, 0, 0));
    // The recorder takes its first state once players, gold and units are in place. A loaded match
    // gets its recorded turn from the save instead, in takeScriptState.
    ActionRecorder::sharedInstance()->saveCurrentState();
    IMissionScript* mission = IMissionScript::shared();
    // A mission script starts last, so it finds the finished scene. Levels without a script file
    // name skip it, as does a game without a mission script object.
    if (!data->getScriptFilename().empty() && mission != nullptr) {
        mission->start(this, levelId);
    }
    return true;
}

// Used by both ways of making a match, and needs the map and the complete player array. Each
// handler comes autoreleased and is retained here for the destructor to release. The handler for a
// destroyed side exists only in the multiplayer modes, so destroyAllHandler may stay null.
void GameScene::createHandlers()
{
    if (isMultiplayerMode()) {
        destroyAllHandler = MPDestroyAllHandler::createWithPlayers(this, players);
        destroyAllHandler->retain();
    }
    gameEndHandler = GameEndHandler::createWithPlayers(this, players);
    gameEndHandler->retain();
    turnHandler = TurnHandler::createWithPlayers(this, players);
    turnHandler->retain();
    neutralHandler = NeutralHandler::create();
    neutralHandler->retain();
    // The recorder runs its replay delays as node actions of the scene.
    ActionRecorder* recorder = ActionRecorder::sharedInstance();
    // The recorder is a shared object, and a node can hang under one parent only, so it is added
    // just when it has none.
    if (recorder->getParent() == nullptr) {
        addChild(recorder);
    }
    recorder->setComputerPlansHidden(modes.computerPlansHidden);

    // The players' contexts hang under the HUD's, which hangs under the map's. Autoplay shows
    // no controls.
    Context* playerParent = map->getContext();
    // In autoplay and in a check there is no HUD, so getGlobalHud may be null for the whole match
    // and its users here test for that. The players' contexts then hang directly under the map's.
    IGlobalHud* hud = modes.autoplay || modes.checking ? nullptr : IGlobalHud::create(this, map->getContext(), levelId);
    if (hud != nullptr && hud->getHudObject() != nullptr) {
        hud->setIsTutorial(tutorial);
        addChild(hud->getHudObject(), kHudZOrder);
        setGlobalHud(hud);
        controllerCursor->setPausePopupToggle([hud] { hud->onPauseButtonPressed(); });
        playerParent = hud->getHudObject()->getContext();
    }
    for (unsigned int i = 0; i < players->count(); ++i) {
        dynamic_cast<Player*>(players->objectAtIndex(i))->getContext()->setParent(playerParent);
    }
}

// Places the level's units in two passes: first the units standing on the map under the ids the
// level gives them, then the cargo, which needs its carrier to exist and takes new ids. The unit
// list is reset first so that no unit of an earlier match is found by its id.
bool GameScene::placeUnits(int level)
{
    const std::vector<LevelDataUnit>& records = LevelData::getLevelDataById(level)->getUnitData();
    UnitFactory* factory = UnitFactory::sharedInstance();
    Unit::resetUnitList();
    int largestId = 0;
    for (const LevelDataUnit& record : records) {
        Unit* unit = factory->createPlayerUnitWithUnitTemplate(record.unitId, record.unitType, record.player, record.x,
                                                               record.y, record.squadId, record.aiState);
        if (unit != nullptr) {
            unit->setIsHiddenByFogOfWar(true, 0.0f);
        }
        largestId = std::max(largestId, record.unitId);
    }
    // The counter moves to the largest id of the level before any cargo asks for a new one. With
    // level ids 3, 7 and 5 it is set to 7. The largest id is taken from the records, so a record
    // whose unit could not be made counts as well.
    Unit::setCountUnitIDs(largestId);
    for (const LevelDataUnit& record : records) {
        if (record.carriedUnitType == -1) {
            continue;
        }
        Unit* carrier = Unit::getUnitByID(record.unitId);
        // Cargo is created at -1, -1, off the map; placeAboard then puts it into its carrier.
        Unit* cargo = factory->createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), record.carriedUnitType,
                                                                record.player, -1, -1, record.squadId, record.aiState);
        if (carrier == nullptr || cargo == nullptr) {
            continue;
        }
        // A carrier given more than it can hold makes the whole level fail instead of leaving
        // units off the map.
        if (!TransportComponent::placeAboard(cargo, carrier)) {
            kite::KTLog("Error: GameScene: level %d puts more units into unit %d than it can carry", level,
                        record.unitId);
            return false;
        }
    }
    return true;
}

// Makes the computer's side for any index in autoplay, and for indices above 0 in a campaign;
// pass-and-play and online sides are human. It reads startSettings, so takeHead has to run before
// it. createPlayer follows the same rule for new matches, and the two must stay alike.
Player* GameScene::createPlayerFromRecord(int index, const SideRecord& record)
{
    if (modes.autoplay || (index > 0 && startSettings.gameMode == GAME_MODE_CAMPAIGN)) {
        return withModes(Player::createFromRecord<AiPlayer>(record));
    }
    return withModes(Player::createFromRecord<HumanPlayer>(record));
}

Player* GameScene::createPlayer(int index, const LevelDataPlayer& record)
{
    if (modes.autoplay || (index > 0 && startSettings.gameMode == GAME_MODE_CAMPAIGN)) {
        return withModes(
            Player::createWithFraction<AiPlayer>(record.fraction, index, 1000, record.startX, record.startY));
    }
    return withModes(
        Player::createWithFraction<HumanPlayer>(record.fraction, index, 1000, record.startX, record.startY));
}

// Puts the scene's modes on a new player. A null player passes straight through, so the callers'
// own null tests still catch a failed creation. A computer player watches replays only when both
// autoplay and watchReplays are set.
Player* GameScene::withModes(Player* player) const
{
    if (player != nullptr) {
        player->setComputerAllowances(modes.computerAllowances);
        player->setRecordView(modes.personView);
        if (auto* computer = dynamic_cast<AiPlayer*>(player)) {
            computer->setWatchesReplays(modes.autoplay && modes.watchReplays);
        }
    }
    return player;
}

// The setting lives in two places: recordOf reads the one in modes, the recorder keeps its own.
// Both are changed here so that a save and its recorded turn agree.
void GameScene::setComputerPlansHidden(bool hidden)
{
    modes.computerPlansHidden = hidden;
    ActionRecorder::sharedInstance()->setComputerPlansHidden(hidden);
}

// Purges the context first and fetches it only afterwards; a pointer taken before the purge must
// not be used again. The three keys are declared modifiable before they get their first values,
// since they change during the match.
void GameScene::setupContext()
{
    Utility::purgeApplicationContext();
    Context* context = Utility::getApplicationContext();
    for (const char* key : {"active.selection", "active.player", "animation.speed"}) {
        Context::declareModifiable(key);
    }
    context->set("active.selection", nullptr);
    context->set("active.player", nullptr);
    context->set("animation.speed", Float::createWithValue(1.0f));
}

// The last building step of new and loaded matches. It clears the UI block count and the touches
// left over from before, takes over the shared touch timer and signs up for events.
void GameScene::buildScene()
{
    Utility::resetBlockCount();
    BaseInputComponent::disposeActiveTouches();
    TouchTimer* timer = TouchTimer::sharedInstance();
    // The shared timer may still hang in the scene of an earlier match, and it has to leave that
    // parent before it can be added here.
    if (timer->getParent() != nullptr) {
        timer->removeFromParentAndCleanup(true);
    }
    addChild(timer);
    timer->scheduleUpdate();
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    // A new case in handleEvent also needs its event in this list. The destructor's single
    // unregister call takes the scene off all of them.
    for (GameEvent event :
         {kGameEventTurnStarted, kGameEventTurnEnded, kGameEventLeaveMatch, kGameEventEnteredBackground,
          kGameEventGameOver, kGameEventPopupShown, kGameEventPopupHidden,
          kGameEventGoldCollected, kGameEventPurchaseFinished, kGameEventAutoSequenceStarted,
          kGameEventAutoSequenceEnded, kGameEventReplayStarted, kGameEventReplayEnded, kGameEventEnemySighted,
          kGameEventMissionStatusChangedScene}) {
        dispatcher->registerEventReceiver(this, event, 0);
    }
}

Player* GameScene::getProfilePlayer() const
{
    return Utility::getProfilePlayer();
}

// Without a profile player, as in pass-and-play, the count is 0; getLocalGold answers the same
// way.
int GameScene::getKills() const
{
    Player* player = getProfilePlayer();
    return player != nullptr ? player->getKills() : 0;
}

int GameScene::getLocalGold() const
{
    Player* player = getProfilePlayer();
    return player != nullptr ? player->getLocalGold() : 0;
}

// Pass-and-play never reads the profile, so its sides start from 0 here. loadGold does the same
// for the purse.
int GameScene::loadXp() const
{
    return getGameMode() == GAME_MODE_PASS_AND_PLAY ? 0 : IPlayerProfile::shared()->getXp();
}

int GameScene::loadGold() const
{
    return getGameMode() == GAME_MODE_PASS_AND_PLAY ? 0 : IPlayerProfile::shared()->getGold();
}

// Pass-and-play leaves the profile alone. Otherwise the profile hears of the new experience
// through onIncreaseXP before setXp overwrites the old value, so the order of the two calls should
// stay.
void GameScene::saveNewXPAndGold(int newXp, int gold, bool)
{
    if (getGameMode() == GAME_MODE_PASS_AND_PLAY) {
        return;
    }
    IPlayerProfile* profile = IPlayerProfile::shared();
    profile->onIncreaseXP(newXp);
    profile->setGold(gold);
    profile->setXp(newXp);
    profile->save();
}

// Searches by the player's own index, not by its place in the array, and returns null when no side
// has that index or there are no players yet.
IMatchPlayer* GameScene::sideAt(int index)
{
    kite::KTArray* list = getPlayers();
    for (unsigned int i = 0; list != nullptr && i < list->count(); ++i) {
        auto* side = dynamic_cast<Player*>(list->objectAtIndex(i));
        if (side != nullptr && side->getPlayerIndex() == index) {
            return side;
        }
    }
    return nullptr;
}

bool GameScene::runsScript()
{
    IMissionScript* mission = IMissionScript::shared();
    return mission != nullptr && mission->runs();
}

// Takes a picture of the running match: units, each side's accounts in the order of the player
// array, the turn and the random seed. recordOf hashes it to seal an online turn, so a change to
// what is filled in here can change the seal. Without a turn handler the turn fields are left at
// their defaults.
MatchState GameScene::currentState()
{
    MatchState state;
    state.units = MatchState::unitStatesOf(Unit::getRecords());
    kite::KTArray* list = getPlayers();
    for (unsigned int i = 0; list != nullptr && i < list->count(); ++i) {
        auto* side = dynamic_cast<Player*>(list->objectAtIndex(i));
        MatchState::Side account;
        account.gold = side->getGold();
        account.localGold = side->getLocalGold();
        account.spentGold = side->getSpentGold();
        account.xp = side->getXp();
        account.kills = side->getKills();
        state.sides.push_back(account);
    }
    state.xp = getXp();
    if (TurnHandler* turns = getTurnHandler()) {
        state.hasTurns = true;
        state.currentIndex = turns->getCurrentIndex();
        state.turnCount = turns->getTurnCount();
        state.round = turns->getRound();
    }
    state.random = Utility::getRandomSeed();
    return state;
}

// The pool keeps its fraction; only the message carries rounded whole numbers. Adding 37.5 to a
// pool of 100 stores 137.5 and reports 38 and 138. A zero or negative amount changes the pool
// without a message.
void GameScene::incPrizePool(float amount)
{
    prizePool += amount;
    if (amount > 0.0f) {
        GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventPrizePoolIncreased,
                                                                   static_cast<int>(amount + 0.5f),
                                                                   static_cast<int>(prizePool + 0.5f)));
    }
}

// Tutorials, autoplay and checks are never saved. Other matches go either to a numbered spot of
// the level or, online, to the one file of the match id. Failures to open or to write the file are
// reported to the profile as well as logged.
void GameScene::saveGame()
{
    if (tutorial || modes.autoplay || modes.checking) {
        return;
    }
    if (getGameMode() != GAME_MODE_ONLINE) {
        const std::string name = Utility::getSavegameFileName(levelId, nextSaveSpot);
        const std::string path = kite::KTFileUtils::sharedFileUtils()->getWritablePath() + name;
        DataOutputStream* stream = DataOutputStream::createWithFileName(path);
        if (stream == nullptr) {
            kite::KTLog("Error: GameScene::saveGame: cannot open %s", path.c_str());
            IPlayerProfile::shared()->noteSaveResult(false);
            return;
        }
        writeSaveGameData(stream, kSaveVersion);
        // A write that fails may show only when the file is closed, so success is noted and the
        // spot's entry written only after a good close.
        if (!stream->close()) {
            kite::KTLog("Error: GameScene::saveGame: writing %s failed", path.c_str());
            IPlayerProfile::shared()->noteSaveResult(false);
            return;
        }
        IPlayerProfile::shared()->noteSaveResult(true);
        const std::string key = "level.save." + std::to_string(levelId) + "-" + std::to_string(nextSaveSpot);
        kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
        // The turn count is stored under a key made of level and spot, such as level.save.4-0 for
        // level 4, spot 0, apart from the save file itself.
        defaults->setIntegerForKey(key.c_str(), turnHandler != nullptr ? turnHandler->getTurnCount() : 0);
        defaults->flush();
        nextSaveSpot = calculateNextSaveSpot(nextSaveSpot);
        return;
    }
    if (tbmpMatch == nullptr) {
        kite::KTLog("Error: GameScene::saveGame: online match without match data");
        return;
    }
    const std::string path = Utility::getTBMPSavegameFilepath(tbmpMatch->getMatchIdentifier());
    if (path.empty()) {
        return;
    }
    int written = -1;
    // Tries the version the state was loaded in and then, if need be, the current one over the
    // same file. An old state of 131071 bytes stays as it is, while one of 131072 bytes is written
    // again in the current version. A new match starts with saveVersion equal to kSaveVersion and
    // leaves the loop after one pass.
    for (int version : {saveVersion, kSaveVersion}) {
        DataOutputStream* stream = DataOutputStream::createWithFileName(path);
        if (stream == nullptr) {
            kite::KTLog("Error: GameScene::saveGame: cannot open %s", path.c_str());
            IPlayerProfile::shared()->noteSaveResult(false);
            return;
        }
        writeSaveGameData(stream, version);
        // The position is read before close, while the stream still knows how much it has written.
        written = stream->getPosition();
        if (!stream->close()) {
            kite::KTLog("Error: GameScene::saveGame: writing %s failed", path.c_str());
            IPlayerProfile::shared()->noteSaveResult(false);
            return;
        }
        // Older states stay in their version while they are small enough for it.
        if (version >= kSaveVersion || written < kOldVersionSizeLimit) {
            break;
        }
    }
    IPlayerProfile::shared()->noteSaveResult(true);
}

// Goes round the spots: with three of them 0, 1, 2 and back to 0. With the present count of one, 0
// + 1 is not below 1, so the answer is 0 each time.
int GameScene::calculateNextSaveSpot(int spot)
{
    return spot + 1 < kSaveSpotCount ? spot + 1 : 0;
}

void GameScene::writeSaveGameData(DataOutputStream* stream, int version)
{
    recordOf(version).write(stream);
}

// Collects the whole match into a record that buildFromRecord can rebuild it from, so a field
// added here needs its counterpart there. It uses the players, the turn handler and the map
// without testing them and must be called only on a completely built match.
MatchRecord GameScene::recordOf(int version)
{
    MatchRecord record;
    record.version = version;
    record.levelId = levelId;
    record.startSettings = startSettings;
    record.winningParticipantId = winningParticipantId;
    record.prizePool = prizePool;
    record.prizePoolClaimed = prizePoolClaimed;
    const bool online = getGameMode() == GAME_MODE_ONLINE;
    // Online turn data carries no player names.
    const std::string unknown = Utility::getLanguageString("T_MULTIPLAYER_PLAYER_UNKNOWN");
    for (unsigned int i = 0; i < players->count(); ++i) {
        auto* player = dynamic_cast<Player*>(players->objectAtIndex(i));
        SideRecord side = player->toRecord();
        if (online) {
            record.participants.push_back(MatchRecord::Participant{player->getTBMPParticipantId(), player->getFraction()});
            side.name = unknown;
        }
        record.sides.push_back(side);
    }
    record.currentIndex = turnHandler->getCurrentIndex();
    record.round = turnHandler->getRound();
    record.turnCount = turnHandler->getTurnCount();
    record.unitCounter = Unit::getCountUnitIDs();
    // The list keeps the ids of units that are gone, with a null unit. Each is written as a
    // placeholder with health -1, and takeUnits turns it back into an empty entry, so the ids in
    // the list stay the same across a save.
    for (const auto& entry : Unit::getUnitList()) {
        if (entry.second != nullptr) {
            record.units.push_back(entry.second->toSerializable());
        } else {
            SerializableUnit placeholder;
            placeholder.unitId = entry.first;
            placeholder.health = -1;
            record.units.push_back(placeholder);
        }
    }
    if (IMissionScript* mission = IMissionScript::shared()) {
        mission->save(record);
    }
    ActionRecorder* recorder = ActionRecorder::sharedInstance();
    record.recordedTurn = recorder->toRecord();
    record.xp = xp;
    record.randomSeed = static_cast<int64_t>(Utility::getRandomSeed());
    // Everything below belongs to the current version only. For an older one the record goes back
    // here without its squad, reveal and seal flags being set, which buildFromRecord takes as an
    // older save.
    if (version < kSaveVersion) {
        return record;
    }
    record.hasSquads = true;
    record.hasSquadOrders = true;
    // The flags for squads and orders stay true in both branches. A load therefore takes the empty
    // lists as they are, instead of treating the record as an older save and keeping the squads
    // the units formed.
    if (modes.computerPlansHidden) {
        // No squads, no targets and no memory for each side, no orders: a person's copy.
        record.squadTargets.resize(players->count());
        record.knownEnemies.resize(players->count());
    } else {
        record.squads = SquadLeader::getSquads();
        for (unsigned int i = 0; i < players->count(); ++i) {
            auto* player = dynamic_cast<Player*>(players->objectAtIndex(i));
            record.squadTargets.push_back(player->getSquadData());
            record.knownEnemies.push_back(player->getKnownEnemies());
        }
        record.squadOrders = SquadLeader::getOrders();
    }
    record.hasReveals = true;
    record.reveals = map->getReveals();
    // The other player's copy takes the turn only when it follows from the agreed state.
    if (online) {
        record.sealed = true;
        // The start hash comes from the recorder and the end hash from the match as it stands now,
        // so the pair spans the turn being saved.
        record.seal.start = recorder->getStartHash();
        record.seal.end = currentState().agreedHash();
    }
    return record;
}

GameScene* GameScene::createWithSavegame(int levelId, int spot, bool aiShow)
{
    auto* scene = new GameScene();
    if (!scene->initWithSavegame(levelId, spot, aiShow)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// The modes have to be in place before init, which uses them to decide whether an online state may
// be read without an online match.
GameScene* GameScene::createWithSavegame(DataInputStream* stream, bool aiShow, const MatchModes& modes)
{
    auto* scene = new GameScene();
    scene->modes = modes;
    if (!scene->initWithSavegame(stream, aiShow)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// Builds from a record already in memory, so there is no stream to read. The name is used only in
// the log when the match is refused.
GameScene* GameScene::createWithRecord(const MatchRecord& record, const std::string& name, bool aiShow,
                                       const MatchModes& modes)
{
    auto* scene = new GameScene();
    scene->modes = modes;
    if (!scene->initWithRecord(record, name, aiShow)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// The next save goes to the spot after the loaded one, so with more than one spot the save just
// loaded is not the first to be overwritten.
bool GameScene::initWithSavegame(int level, int spot, bool aiShow)
{
    nextSaveSpot = calculateNextSaveSpot(spot);
    const std::string path =
        kite::KTFileUtils::sharedFileUtils()->getWritablePath() + Utility::getSavegameFileName(level, spot);
    return initWithSavegame(DataInputStream::createWithFileName(path), aiShow);
}

GameScene* GameScene::createWithTBMPSavegame(qvutil::TurnbasedMatch* match)
{
    auto* scene = new GameScene();
    if (!scene->initWithTBMPSavegame(match)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// Continues an online match, to play the local turn or to watch the opponent's. When the active
// participant is not on this device and it is no remote turn, that is only logged and the load
// goes on.
bool GameScene::initWithTBMPSavegame(qvutil::TurnbasedMatch* match)
{
    if (match == nullptr) {
        kite::KTLog("Error: GameScene: no online match to continue");
        return false;
    }
    const std::string& matchId = match->getMatchIdentifier();
    const std::string active = match->getActiveParticipantID();
    watching = match->getGameState() == qvutil::MultiplayerTypes::GAME_STATE_REMOTE_TURN;
    if (!watching && !OnlineParticipants::isLocal(matchId, active)) {
        kite::KTLog("### WARNING! Logged-in participant (%s) != active participant (%s) ###",
                    IPlayerProfile::shared()->getOnlineParticipantId().c_str(), active.c_str());
    }
    // Set before the load, because initWithSavegame takes a held match as the sign that the stream
    // is an online state, and takeParticipants reads the participants from it.
    setTBMPMatch(match);
    // A refused match id gives no path, and so no stream.
    const std::string path = Utility::getTBMPSavegameFilepath(matchId);
    if (!initWithSavegame(path.empty() ? nullptr : DataInputStream::createWithFileName(path), false)) {
        return false;
    }
    // A player who joined a match pays his stake when he first plays in it; the match plays with
    // the purse it took the stake from, and writes that purse back.
    if (match->getGameState() == qvutil::MultiplayerTypes::GAME_STATE_LOCAL_TURN &&
        OnlineParticipants::isLocal(matchId, active)) {
        // The side's gold was read from the profile during the load, before this payment, so the
        // stake is taken off it here. With a purse of 500 and a stake of 100, the side goes on
        // with 400 and the pool grows by 100. When nothing was paid, the side's gold and the pool
        // stay as they are.
        const int paid = OnlineStakes::payStake(matchId, active, levelId);
        for (unsigned int i = 0; paid > 0 && i < players->count(); ++i) {
            auto* player = dynamic_cast<Player*>(players->objectAtIndex(i));
            if (player != nullptr && player->getTBMPParticipantId() == active) {
                player->setGoldSilent(player->getGold() - paid);
            }
        }
        incPrizePool(float(paid));
    }
    return true;
}

// The new match is retained before the old one is released, and setting the same match again does
// nothing. The match id goes into the application context current at this moment, so a later
// setupContext removes it and it must be written again.
void GameScene::setTBMPMatch(qvutil::TurnbasedMatch* match)
{
    if (match == tbmpMatch) {
        return;
    }
    if (match != nullptr) {
        match->retain();
    }
    if (tbmpMatch != nullptr) {
        tbmpMatch->release();
    }
    tbmpMatch = match;
    if (match != nullptr) {
        Utility::getApplicationContext()->setString("game.tbmp.match.id", match->getMatchIdentifier().c_str());
    }
}

bool GameScene::isCompletedTBMPMatch() const
{
    return startSettings.gameMode == GAME_MODE_ONLINE && tbmpMatch != nullptr &&
           tbmpMatch->getGameState() == qvutil::MultiplayerTypes::GAME_STATE_COMPLETED;
}

// Matches the sides of a loaded state to the people in the match and gives each found side its
// name. It returns false when a side has no id although every place is taken, or when a later side
// carries the id of side 0.
bool GameScene::takeParticipants()
{
    const std::string& matchId = tbmpMatch->getMatchIdentifier();
    const std::string active = tbmpMatch->getActiveParticipantID();
    const auto heldBySide = [this](const std::string& id) {
        for (unsigned int i = 0; i < players->count(); ++i) {
            if (dynamic_cast<Player*>(players->objectAtIndex(i))->getTBMPParticipantId() == id) {
                return true;
            }
        }
        return false;
    };
    // A side without an id is a player who joined after the state was written: it takes a player
    // of the match no side holds, the one holding the turn first (the joiner playing his first
    // turn, or the opponent whose first turn is watched). The opener going on with a turn he left
    // halfway holds his side already; whoever joined meanwhile takes the other, and so does the
    // winner of a match that ended before its loser's state named him.
    std::vector<std::string> unheld;
    std::vector<std::string> ids = tbmpMatch->getParticipantsIDs();
    // The active participant now stands at the front and once more in his usual place; the search
    // in unheld keeps him from being listed twice. With participants A and B, B active and side 0
    // holding A, the list is B, A, B and unheld becomes just B, which the empty side takes.
    ids.insert(ids.begin(), active);
    for (const std::string& id : ids) {
        const qvutil::MultiplayerParticipant* participant = OnlineParticipants::find(matchId, id);
        if (participant != nullptr && !participant->getPlayerIdentifier().empty() && !heldBySide(id) &&
            std::find(unheld.begin(), unheld.end(), id) == unheld.end()) {
            unheld.push_back(id);
        }
    }
    for (unsigned int i = 0; i < players->count(); ++i) {
        auto* player = dynamic_cast<Player*>(players->objectAtIndex(i));
        if (player->getTBMPParticipantId().empty() && !unheld.empty()) {
            player->setTBMPParticipantId(unheld.front());
            unheld.erase(unheld.begin());
        }
        const std::string id = player->getTBMPParticipantId();
        if (OnlineParticipants::find(matchId, id) != nullptr) {
            player->setName(OnlineParticipants::nameOf(matchId, id));
            if (OnlineParticipants::isLocal(matchId, id)) {
                // The purse and experience of the local player come from this device's profile and
                // replace those in the state. Other sides keep what the state says.
                player->setGoldSilent(loadGold());
                player->setXp(loadXp());
            }
        }
    }
    // A place nobody has taken yet: its side is the one without an id.
    bool openPlace = false;
    // A place is open when its participant is not found or has no player identifier. While one is
    // open, a side without an id is accepted below.
    for (const std::string& id : tbmpMatch->getParticipantsIDs()) {
        const qvutil::MultiplayerParticipant* participant = OnlineParticipants::find(matchId, id);
        openPlace = openPlace || participant == nullptr || participant->getPlayerIdentifier().empty();
    }
    const std::string first = dynamic_cast<Player*>(players->objectAtIndex(0))->getTBMPParticipantId();
    for (unsigned int i = 0; i < players->count(); ++i) {
        const std::string id = dynamic_cast<Player*>(players->objectAtIndex(i))->getTBMPParticipantId();
        if (id.empty() && openPlace) {
            continue;
        }
        if (id.empty()) {
            kite::KTLog("################ WARNING ################");
            kite::KTLog(" Participant ID for player %i is EMPTY!", static_cast<int>(i));
            kite::KTLog("#########################################");
            return false;
        }
        if (i > 0 && id == first) {
            kite::KTLog("############################## WARNING ##############################");
            kite::KTLog(" BOTH players seem to have the SAME participant ID '%s'!", id.c_str());
            kite::KTLog("#####################################################################");
            return false;
        }
    }
    return true;
}

// Takes over the record's general fields. It must run before the map and the players are made,
// because they depend on the level id and the game mode.
void GameScene::takeHead(const MatchRecord& record)
{
    levelId = record.levelId;
    // Kept so that saveGame can write an online state back in the version it came in while it is
    // small enough.
    saveVersion = record.version;
    // What the settings travel with that a save does not hold stays, unless the save is from
    // before the settings were saved.
    const StartSettings kept = record.gameModeCoded ? StartSettings() : startSettings;
    startSettings = record.startSettings;
    startSettings.label = kept.label;
    startSettings.rematchMatchId = kept.rematchMatchId;
    winningParticipantId = record.winningParticipantId;
    prizePool = record.prizePool;
    prizePoolClaimed = record.prizePoolClaimed;
}

bool GameScene::takePlayers(const MatchRecord& record)
{
    for (size_t i = 0; i < record.sides.size(); ++i) {
        Player* player = createPlayerFromRecord(static_cast<int>(i), record.sides[i]);
        if (player == nullptr) {
            kite::KTLog("Error: GameScene: save game with a corrupt player record %d", static_cast<int>(i));
            return false;
        }
        players->addObject(player);
    }
    // Saves with a coded game mode get the chosen faction from their first side, so this can be
    // done only once the players exist.
    if (record.gameModeCoded) {
        startSettings.faction = dynamic_cast<Player*>(players->objectAtIndex(0))->getFraction();
    }
    Utility::getApplicationContext()->set("player.list", players);
    return true;
}

// Makes the units of a save. The loaded map keeps the record of each living unit by id, and
// buildFromRecord uses it afterwards to restore the squads and the units' own states. Unlike a
// level's units, a unit that cannot be made ends the load.
bool GameScene::takeUnits(const MatchRecord& record, std::map<int32_t, SerializableUnit>& loaded)
{
    Unit::resetUnitList();
    Unit::setCountUnitIDs(record.unitCounter);
    UnitFactory* factory = UnitFactory::sharedInstance();
    for (const SerializableUnit& unit : record.units) {
        // Health -1 marks a unit that is gone: only its id goes back into the list, and it gets no
        // entry in loaded.
        if (unit.health == -1) {
            Unit::nullUnitInUnitList(unit.unitId);
            continue;
        }
        Unit* made = factory->createPlayerUnitWithUnitTemplate(unit.unitId, unit.templateId, unit.playerIndex,
                                                               unit.column, unit.row, unit.squadId, unit.aiState);
        if (made == nullptr) {
            kite::KTLog("Error: GameScene: save game unit %d cannot be made", unit.unitId);
            return false;
        }
        made->fromSerializable(unit);
        loaded[unit.unitId] = unit;
    }
    // Cargo waits for a second pass because a carrier may stand after its cargo in the record. A
    // carrier id of -1 means the unit stands on the map.
    for (const SerializableUnit& unit : record.units) {
        if (unit.health == -1 || unit.carrierId == -1) {
            continue;
        }
        Unit* cargo = Unit::getUnitByID(unit.unitId);
        if (!TransportComponent::placeAboard(cargo, Unit::getUnitByID(unit.carrierId))) {
            kite::KTLog("Error: GameScene: save game puts unit %d into unit %d, which cannot carry it", unit.unitId,
                        unit.carrierId);
            return false;
        }
        cargo->scheduleTask(TaskData(kTaskHudFadeOut, 0.0f, 0.0f));
    }
    return true;
}

void GameScene::takeScriptState(const MatchRecord& record)
{
    if (IMissionScript* mission = IMissionScript::shared()) {
        mission->restore(this, levelId, record);
    }
    ActionRecorder::sharedInstance()->takeRecord(record.recordedTurn);
    xp = record.xp;
    // The seed comes last here, so whatever making the units and restoring the mission did to the
    // random numbers is overridden by the saved value.
    Utility::setRandomSeed(static_cast<unsigned long>(record.randomSeed));
}

bool GameScene::initWithSavegame(DataInputStream* stream, bool aiShow)
{
    if (stream == nullptr) {
        kite::KTLog("Error: GameScene: no save game to continue");
        return false;
    }
    const kite::KTFrameFillingDesign filling;
    if (!init()) {
        return false;
    }
    // The count of stopped script calls is noted before anything is read. buildFromRecord compares
    // it at the end, and any change, such as from 2 to 3, refuses the save.
    const uint64_t scriptStops = kite::KTLuaStack::getBudgetStopCount();
    // A refused save leaves no half-made match behind: the whole of it is read into its record
    // and checked before anything is made, and the match is then built from the record.
    const std::string bytes = stream->readRest();
    // A check's match and the online autoplay's read an online state without the online service.
    const bool online = tbmpMatch != nullptr || modes.checking || (modes.autoplay && modes.onlineCopies);
    MatchRecord record;
    // The tests run in order and stop at the first failure: bytes from a failed stream are not
    // parsed, and a record that did not pass the check is not built.
    if (stream->hasFailed() || !SavegameCheck::read(bytes, stream->getPath(), online, record) ||
        !buildFromRecord(record, stream->getPath(), aiShow, scriptStops)) {
        return failSavegame(stream);
    }
    return true;
}

bool GameScene::initWithRecord(const MatchRecord& record, const std::string& name, bool aiShow)
{
    const kite::KTFrameFillingDesign filling;
    if (!init()) {
        return false;
    }
    const uint64_t scriptStops = kite::KTLuaStack::getBudgetStopCount();
    return buildFromRecord(record, name, aiShow, scriptStops) || failSavegame(nullptr);
}

// Rebuilds a match from a record in a fixed order: general fields, map, players, participants,
// handlers and turn, then units, and only then what refers to units, such as squads, known enemies
// and orders. It may return false with the scene half made; the callers clear the unit list and
// the create methods delete the scene.
bool GameScene::buildFromRecord(const MatchRecord& record, const std::string& name, bool aiShow, uint64_t scriptStops)
{
    setupContext();
    Context* context = Utility::getApplicationContext();
    players = kite::KTArray::create();
    players->retain();
    takeHead(record);
    context->setInt("game.mode", startSettings.gameMode);
    if (startSettings.gameMode == GAME_MODE_ONLINE && tbmpMatch != nullptr) {
        // Written again although setTBMPMatch already did so: that call came before setupContext,
        // which purged the context with the id in it.
        context->setString("game.tbmp.match.id", tbmpMatch->getMatchIdentifier().c_str());
    }
    map = HexMap::createWithTileset("tileset", levelId, context);
    if (map == nullptr) {
        return false;
    }
    map->setOrderMatch(this);
    setMatchMap(map);
    map->retain();
    const LevelData* data = LevelData::getLevelDataById(levelId);
    tutorial = data->isTutorial();
    context->setInt("ai.vs", startSettings.gameMode == GAME_MODE_CAMPAIGN ? 1 : 0);
    context->setInt("ai.show", aiShow ? 1 : 0);
    context->setInt("game.tutorial", tutorial ? 1 : 0);
    context->setInt("game.state", 0);
    if (!takePlayers(record)) {
        return false;
    }
    if (startSettings.gameMode == GAME_MODE_ONLINE && tbmpMatch != nullptr && !takeParticipants()) {
        return false;
    }
    createHandlers();
    // The handler takes the index from the record, and asking it for the current player right
    // afterwards shows whether that index belongs to a side. If it does not, the save is refused
    // before any unit is made.
    turnHandler->takeTurn(record.currentIndex, record.round, record.turnCount);
    if (turnHandler->getCurrentPlayer() == nullptr) {
        kite::KTLog("Error: GameScene: save game with a corrupt turn record");
        return false;
    }
    map->getContext()->setParent(context);
    map->setScale(0.75f);
    addChild(map);
    // The map is the scene's first drawing, straight on the cleared screen: the game's scenes
    // are shown alone, also while one fades into the next.
    if (CachedTerrain* terrain = map->getTerrain()) {
        terrain->setOverClearedScreen(true);
    }
    std::map<int32_t, SerializableUnit> loaded;
    if (!takeUnits(record, loaded)) {
        return false;
    }
    takeScriptState(record);
    // Saves made before squads were saved hold none; their squads stay as the units formed them.
    if (record.hasSquads && !SquadLeader::takeSquads(record.squads, loaded)) {
        return false;
    }
    // Saves made before the squad targets, or the computer's memory, were saved hold fewer.
    for (size_t i = 0; i < record.squadTargets.size() && i < players->count(); ++i) {
        dynamic_cast<Player*>(players->objectAtIndex(static_cast<unsigned int>(i)))->setSquadData(record.squadTargets[i]);
    }
    // Like the loop above, this stops at the shorter of the saved list and the player array. A
    // list with one entry for two players changes only the first, and an empty list changes
    // nobody.
    for (size_t i = 0; i < record.knownEnemies.size() && i < players->count(); ++i) {
        dynamic_cast<Player*>(players->objectAtIndex(static_cast<unsigned int>(i)))->setKnownEnemies(record.knownEnemies[i]);
    }
    if (record.hasSquadOrders && !SquadLeader::takeOrders(record.squadOrders)) {
        return false;
    }
    if (record.hasReveals) {
        map->takeReveals(record.reveals);
    }
    // Online states made before the turns were sealed hold no seal.
    if (record.sealed) {
        // The recorder gets the saved start hash as well, since recordOf reads it from there when
        // the turn is saved again.
        seal = record.seal;
        sealed = true;
        ActionRecorder::sharedInstance()->setStartHash(seal.start);
    }
    // The squads formed at the load gave their members the leader's state; a side's player may
    // have set a unit's own (the mission player keeps units back), and the save holds it.
    for (const auto& entry : loaded) {
        // Runs after the squads are in place because forming them is what may have changed the
        // states. A unit saved with state 3 whose squad gave it 1 gets 3 back; units without a
        // state component, or with the right state already, are left alone.
        Unit* unit = Unit::getUnitByID(entry.first);
        if (unit != nullptr && unit->getAiStateComp() != nullptr && unit->getAiState() != entry.second.aiState) {
            unit->setAiStateComp(AiState::createStateWithId(entry.second.aiState, unit, 0));
        }
    }
    buildScene();
    context->setInt("game.state", 1);
    // The first argument is 1 for a match made from a save and 0 for a new one.
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventMatchStarted, 1, 0));
    // A script call the budget stopped while the match was made from the save was driven by it.
    if (kite::KTLuaStack::getBudgetStopCount() != scriptStops) {
        kite::KTLog("Error: GameScene: save game %s refused: a script call ran past its budget as it loaded",
                    name.c_str());
        // By now the scene is fully built and nodes in it may have actions or scheduled calls
        // running. They are stopped before the failure is returned, as they could otherwise go on
        // holding parts of the refused match.
        cleanup();
        return false;
    }
    return true;
}

// Returns false in every case, so callers can end a failing load with it in one expression. The
// stream is null when the match came from a record and there is no read failure to log.
bool GameScene::failSavegame(DataInputStream* stream)
{
    if (stream != nullptr && stream->hasFailed()) {
        kite::KTLog("Error: GameScene: save game cut short: %s", stream->getFailureReason().c_str());
    }
    // Units made from the save go with the match; none of them may outlive it in the unit list.
    Unit::resetUnitList();
    return false;
}

void GameScene::savePlayerStats(bool)
{
    // The profile's purse and experience follow the side this device plays; tutorials hand out
    // their own gold, and pass-and-play sides play with match money only (no profile player).
    Player* player = getProfilePlayer();
    if (tutorial || player == nullptr) {
        return;
    }
    IPlayerProfile* profile = IPlayerProfile::shared();
    profile->setGold(player->getGold());
    profile->setXp(player->getXp());
    profile->save();
}

// Runs each time the scene comes on stage, also when it returns after another scene. A check's
// match stops after the base call, and onExit makes the same exception, so the two must be changed
// together.
void GameScene::onEnter()
{
    kite::KTScene::onEnter();
    if (modes.checking) {
        return;
    }
    // A finished online match only shows its end: there is nothing left to pause or skip.
    if (!isCompletedTBMPMatch()) {
        kite::KTDirector::sharedDirector()->getKeypadDispatcher()->addDelegate(this);
        if (INotificationLayer* notifications = INotificationLayer::shared()) {
            notifications->setBackKeyScene(this);
        }
    }
    SoundSystem* sound = SoundSystem::sharedInstance();
    sound->stopBackgroundLoop();
    sound->playBackgroundLoop("atmo_loop", true, 0.0f);
    // Undoes the pause onExit put on the UI block. On the first entry nothing was paused, and the
    // flag keeps the resume from running without its pause.
    if (uiBlockSuspended) {
        Utility::resumeUiBlock();
        uiBlockSuspended = false;
    }
    setMapInputEnabled(!watching);
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->setIsMultiTouchEnabled(true);
    // The scheduler holds its targets: the cursor step runs only while the scene is on stage.
    scheduleUpdate();
    if (IMissionScript* mission = IMissionScript::shared()) {
        mission->enter();
    }
}

// Takes back what onEnter and onEnterTransitionDidFinish set up. The UI block is paused rather
// than cleared, so a block that was on when the scene left is back when it returns.
void GameScene::onExit()
{
    if (modes.checking) {
        kite::KTScene::onExit();
        return;
    }
    setMapInputEnabled(false);
    Utility::pauseUiBlock();
    uiBlockSuspended = true;
    kite::KTScene::onExit();
    kite::KTDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(this);
    INotificationLayer* notifications = INotificationLayer::shared();
    // The back key is given up only if it is still this scene's, so another scene that has taken
    // it over in the meantime keeps it.
    if (notifications != nullptr && notifications->getBackKeyScene() == this) {
        notifications->setBackKeyScene(nullptr);
    }
    if (IMissionScript* mission = IMissionScript::shared()) {
        mission->exit();
    }
    if (turnHandler != nullptr && turnHandler->isCurrentlyVisible()) {
        turnHandler->removeSwitchPlayerLayer();
    }
    stopControler();
    controllerCursor->setControlerActive(false);
    controllerCursor->setControlerStopped(true);
    // Stopped, the scene ignores a popup's resume call. A popup still closing would keep it, and
    // with it the teardown that purges the match singletons, alive into the next match.
    INotificationLayer::dropControlerTarget(this);
    unscheduleUpdate();
}

// Switches only the touch and mouse components of the map and leaves its other components running.
// It does nothing before the map exists.
void GameScene::setMapInputEnabled(bool enabled)
{
    if (map == nullptr) {
        return;
    }
    for (Component* component : map->getComponents()) {
        if (dynamic_cast<BaseInputComponent*>(component) == nullptr &&
            dynamic_cast<MapMouseInputComponent*>(component) == nullptr) {
            continue;
        }
        if (enabled) {
            component->enableComponent();
        } else {
            component->disableComponent();
        }
    }
}

// Stops only the map and what hangs under it. The HUD is a child of the scene, not of the map, and
// goes on moving.
void GameScene::setAnimationsPaused(bool paused)
{
    pauseRecursively(map, paused);
    animationsPaused = paused;
}

void GameScene::handleEvent(const Message& message)
{
    Context* context = Utility::getApplicationContext();
    switch (message.getEventID()) {
    case kGameEventReplayStarted:
        controllerCursor->hideCursorMarker();
        break;
    case kGameEventReplayEnded:
    case kGameEventAutoSequenceEnded:
        controllerCursor->showCursorMarker();
        Utility::enableDisplayTimeout();
        break;
    case kGameEventAutoSequenceStarted:
        controllerCursor->hideCursorMarker();
        Utility::disableDisplayTimeout();
        break;
    case kGameEventEnemySighted: {
        const auto* sighting = dynamic_cast<const UnitInteractionMessage*>(&message);
        Unit* unit = sighting != nullptr ? sighting->getActiveUnit() : nullptr;
        if (unit != nullptr && unit->getIsMyTurn()) {
            controllerCursor->showCursorMarker();
        }
        break;
    }
    case kGameEventTurnStarted: {
        const auto* turn = dynamic_cast<const PlayerMessage*>(&message);
        if (getGameMode() == GAME_MODE_PASS_AND_PLAY && turn != nullptr && turn->getPlayer() != nullptr &&
            map != nullptr) {
            // The tile under the window centre once the map shows the new player's camera.
            const kite::KTPoint position = map->getPosition();
            const float scale = map->getScale();
            // The map takes on the new player's camera only for the time the cursor needs to find
            // its tile. Position and scale are put back within the same call, so no frame is drawn
            // with the map moved.
            map->setPosition(turn->getPlayer()->getCameraPosition());
            map->setScale(turn->getPlayer()->getCameraScale());
            controllerCursor->moveCursorToWindowCentre();
            map->setPosition(position);
            map->setScale(scale);
            controllerCursor->setControllerCursorEnabled(true);
        }
        break;
    }
    case kGameEventGoldCollected: {
        const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
        Unit* unit = unitMessage != nullptr ? unitMessage->getUnit() : nullptr;
        if (unit == nullptr) {
            break;
        }
        if (unit->getPlayer() != nullptr && unit->getPlayer()->getIsAI()) {
            // Gold collected by a computer's unit adds a fiftieth of its amount to the match's
            // experience, and the fraction is cut off at each step: 275 gold on top of 10 gives
            // 15.5 and stores 15.
            xp = static_cast<int>(static_cast<float>(message.getArg1()) * 0.02f + static_cast<float>(xp));
        }
        // The pool grows by three sixteenths of the collecting unit's cost, whichever side it
        // belongs to; a cost of 400 adds 75.
        incPrizePool(static_cast<float>(unit->getUnitData().cost) * 0.1875f);
        break;
    }
    case kGameEventLeaveMatch:
        // Only an argument of 1 saves on leaving, and only a campaign then writes the purse and
        // experience to the profile. With or without the save, the markers and the selection are
        // dealt with below, as at game over.
        if (message.getArg1() == 1) {
            saveGame();
            if (getGameMode() == GAME_MODE_CAMPAIGN) {
                savePlayerStats(true);
            }
        }
        [[fallthrough]];
    case kGameEventGameOver:
        if (map != nullptr) {
            map->resetMarkers(false, false);
        }
        if (auto* selection = dynamic_cast<GameObject*>(context->get("active.selection"))) {
            selection->scheduleTask(TaskData(kTaskTap, 0.0f, 0.0f));
        }
        break;
    case kGameEventPopupShown:
        // The flag makes repeated messages harmless, but it does not count popups: after two shown
        // messages a single hidden one sets the map going again.
        if (!animationsPaused) {
            setAnimationsPaused(true);
        }
        break;
    case kGameEventPopupHidden:
        if (animationsPaused) {
            setAnimationsPaused(false);
        }
        break;
    default:
        break;
    }
}

void GameScene::followWindowShape()
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    // While a transition or another scene shows, the design area is theirs.
    if (director->getRunningScene() != this) {
        return;
    }
    const kite::KTSize from = getContentSize();
    const kite::KTSize to = director->getWinSize();
    // Called every frame, so the usual case of an unchanged window ends here. A window without
    // width or height is ignored and the last good size stays in force.
    if (from.equals(to) || to.width <= 0.0f || to.height <= 0.0f) {
        return;
    }
    setContentSize(to);
    if (map != nullptr) {
        // The tile in the middle of the window stays there, within the zoom and the borders the
        // new shape allows.
        const kite::KTPoint centre = map->convertToNodeSpace(kite::KTPoint(from.width * 0.5f, from.height * 0.5f));
        // This gives the old window middle back in world coordinates, and the map then moves by
        // the distance to the new middle. From 1000 by 600 to 1200 by 600 the old middle is at
        // 500, 300 and the new one at 600, 300, so the map moves 100 to the right.
        const kite::KTPoint after = map->convertToWorldSpace(centre);
        map->setPosition(map->getPosition() + kite::KTPoint(to.width * 0.5f - after.x, to.height * 0.5f - after.y));
        // Zooming to the scale the map already has lets zoom apply its limits for the new window,
        // and the border alignment follows because it depends on the resulting scale.
        map->zoom(map->getScale(), to.width * 0.5f, to.height * 0.5f);
        map->setPosition(map->alignTargetPositionToMapBorder(map->getPosition(), map->getScale()));
    }
    std::vector<kite::KTNode*> skipped;
    if (map != nullptr) {
        skipped.push_back(map);
    }
    // The map is left out because it was already moved above; anchoring it as well would shift it
    // twice.
    WindowAnchors::follow(this, from, to, skipped);
    if (getGlobalHud() != nullptr) {
        getGlobalHud()->windowResized(from, to);
    }
    director->invalidateScreen();
}

// The window's shape is followed first, so the cursor and the HUD already work with the new size
// in the same frame. The rest interval is set again every frame and falls back to 0 as soon as
// something other than the player's input is awaited.
void GameScene::update(float dt)
{
    followWindowShape();
    controllerCursor->update(dt);
    if (getGlobalHud() != nullptr) {
        getGlobalHud()->update(dt);
    }
    setRestInterval(waitsOnPlayer() ? kWaitingRestInterval : 0);
}

// True only while a person has the move and nothing is playing: no watched turn, no UI block, no
// cutscene or replay, and an active player that is not the computer. Without a HUD the answer is
// false, so autoplay does not slow down.
bool GameScene::waitsOnPlayer() const
{
    if (watching || Utility::isUIBlocked() || getGlobalHud() == nullptr || getGlobalHud()->isCutScene() ||
        getGlobalHud()->isReplay()) {
        return false;
    }
    auto* player = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    if (player == nullptr || player->getIsAI()) {
        return false;
    }
    return kite::KTDirector::sharedDirector()->getActionManager()->numberOfEndingActions(this) == 0;
}

// The scene listens for pad input only after the transition is over, so keys pressed during it do
// not reach the match. A watched match never becomes a listener and only follows the opponent's
// turn.
void GameScene::onEnterTransitionDidFinish()
{
    kite::KTScene::onEnterTransitionDidFinish();
    if (watching) {
        // The opponent's turn may have come in while this scene was on its way.
        turnHandler->followWatchedMatch();
        return;
    }
    qvutil::InputManager::sharedInstance()->addDelegate(this, "");
    // The keyboard plays the match as a pad does, also when no menu has listened to it before.
    listenToKeyboard();
    controllerCursor->setControlerStopped(false);
    controllerCursor->setControlerActive(true);
    ControllerManager* manager = ControllerManager::sharedInstance();
    if (manager != nullptr && manager->connected) {
        controllerCursor->setControllerPresent(true);
    }
}

void GameScene::onDeviceConnected(const std::string&, qvutil::InputDevice* device)
{
    if (device != nullptr) {
        Utility::lastControllerIdentifier = device->getIdentifier();
    }
    controllerCursor->onDeviceConnected();
}

void GameScene::onDeviceDisconnected(const std::string&, qvutil::InputDevice*)
{
    controllerCursor->onDeviceDisconnected();
}

void GameScene::onPausePressed(const std::string&, qvutil::InputDevice*)
{
    controllerCursor->onPausePressed();
}

// Keyboard keys arrive here as pad buttons too, so the cursor is told which of the two the key
// came from. The release below passes on the same mark.
void GameScene::onGamepadButtonPressed(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes key)
{
    controllerCursor->onGamepadButtonPressed(key, isKeyboardKey());
}

void GameScene::onGamepadButtonReleased(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes key)
{
    controllerCursor->onGamepadButtonReleased(key, isKeyboardKey());
}

void GameScene::showKeyboardFocus()
{
    controllerCursor->showForKeyboard();
}

// The unit and base keys move the cursor directly; the other two are sent on as the pad's Y and X
// buttons, so that whatever holds the pad reacts to them.
void GameScene::ktKeyDown(kite::ktKeypadCode key)
{
    if (watching) {
        return;
    }
    switch (key) {
    case kKeyNextUnit:
        controllerCursor->pickNext(true);
        break;
    case kKeyNextBase:
        controllerCursor->pickNext(false);
        break;
    case kKeyEndTurn:
        // The unit's buttons may hold the keys: they give them back first, as their back key
        // does, so that E ends the turn from wherever the keys stand.
        handKeysBackToCursor();
        sendPadKey(qvutil::InputTypes::KEY_BUTTON_Y, true);
        break;
    case kKeyActions:
        sendPadKey(qvutil::InputTypes::KEY_BUTTON_X, true);
        break;
    default:
        break;
    }
}

// Sends the release for each press ktKeyDown passed on. A key added there as a pad button needs
// its release here, or the button would stay down.
void GameScene::ktKeyUp(kite::ktKeypadCode key)
{
    if (watching) {
        return;
    }
    if (key == kKeyEndTurn) {
        sendPadKey(qvutil::InputTypes::KEY_BUTTON_Y, false);
    } else if (key == kKeyActions) {
        sendPadKey(qvutil::InputTypes::KEY_BUTTON_X, false);
    }
}

void GameScene::onGamepadAxisChanged(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::Axes axis,
                                     float value, float)
{
    controllerCursor->onGamepadAxisChanged(axis, value);
}

// Does nothing once onExit has marked the cursor as stopped, so a popup closing late cannot make a
// scene off stage listen again. onEnterTransitionDidFinish clears the mark.
void GameScene::startControler()
{
    if (!controllerCursor->getControlerStopped()) {
        qvutil::InputManager::sharedInstance()->addDelegate(this, "");
    }
}

// Called on leaving the stage and again from the destructor, so it also runs when the scene is not
// listening at all.
void GameScene::stopControler()
{
    qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
}

bool GameScene::getControlerActive() const
{
    return controllerCursor->getControlerActive();
}

void GameScene::setControlerActive(bool active)
{
    controllerCursor->setControlerActive(active);
}

bool GameScene::isControllerCursorEnabled() const
{
    return controllerCursor->isControllerCursorEnabled();
}

void GameScene::setControllerCursorEnabled(bool enabled)
{
    controllerCursor->setControllerCursorEnabled(enabled);
}

void GameScene::setControllerCursorPosition(HexTile* tile)
{
    controllerCursor->setControllerCursorPosition(tile);
}

void GameScene::setControllerCursorPosition(int x, int y)
{
    controllerCursor->setControllerCursorPosition(x, y);
}

void GameScene::resetAxis()
{
    controllerCursor->resetAxis();
}

int GameScene::getSpecialAbilityCount()
{
    return getGlobalHud() != nullptr ? getGlobalHud()->countUsableInteractionButtons() : 0;
}

// True when this scene itself is among the current pad listeners. While the HUD's buttons have the
// pad instead, it is false, which decides where a back key goes.
bool GameScene::holdsThePad() const
{
    const std::vector<qvutil::InputDelegate*> listeners = qvutil::InputManager::sharedInstance()->getDelegates("");
    return std::find(listeners.begin(), listeners.end(), this) != listeners.end();
}

// Sends a press of the B button and, if somebody took it, the matching release, so the button is
// not left held down. It returns true only when the keys really changed hands; if the scene
// already holds the pad, nothing is sent.
bool GameScene::handKeysBackToCursor()
{
    // While the display's buttons hold the pad, its back button gives it back to the cursor.
    if (holdsThePad() || !sendPadKey(qvutil::InputTypes::KEY_BUTTON_B, true)) {
        return false;
    }
    sendPadKey(qvutil::InputTypes::KEY_BUTTON_B, false);
    return true;
}

// The notification layer is asked first and may use up the key. With the UI free, the key then
// goes to whatever holds the pad, next to the cursor's own step back, and only after that opens
// the pause menu. With the UI blocked, it can only skip a cutscene or a replay.
void GameScene::keyBackClicked()
{
    if (!isRunning() || (INotificationLayer::shared() != nullptr && INotificationLayer::shared()->handleBackKey()) ||
        getGlobalHud() == nullptr) {
        return;
    }
    if (!Utility::isUIBlocked()) {
        if (handKeysBackToCursor() || (holdsThePad() && controllerCursor->back())) {
            return;
        }
        getGlobalHud()->onPauseClicked();
    } else if (getGlobalHud()->isSkipCutsceneButtonEnabled()) {
        getGlobalHud()->performSkipCutsceneButtonClick();
    } else if (getGlobalHud()->isReplay()) {
        getGlobalHud()->performSkipReplayButtonClick();
    }
}

} // namespace ashvale
