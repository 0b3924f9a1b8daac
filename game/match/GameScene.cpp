#include "game/match/GameScene.h"

#include <algorithm>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/platform/KTLog.h"
#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Integer.h"
#include "game/core/LevelData.h"
#include "game/core/Message.h"
#include "game/core/TaskData.h"
#include "game/core/TaskIdentifier.h"
#include "game/core/UnitData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/match/EndTurnButton.h"
#include "game/match/GameEndHandler.h"
#include "game/match/HumanPlayer.h"
#include "game/match/MPDestroyAllHandler.h"
#include "game/match/MapTouchLayer.h"
#include "game/match/NeutralHandler.h"
#include "game/match/TurnHandler.h"
#include "game/sound/SoundSystem.h"
#include "game/units/TransportComponent.h"
#include "game/units/Unit.h"
#include "game/units/UnitFactory.h"

namespace ashvale {

namespace {

// Above the map, below the player-switch overlay.
const int kHudZOrder = 5000;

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

} // namespace

GameScene::GameScene()
    : levelId(0), tbmpMatch(nullptr), map(nullptr), players(nullptr), destroyAllHandler(nullptr),
      gameEndHandler(nullptr), turnHandler(nullptr), neutralHandler(nullptr), prizePool(0.0f), xp(0), tutorial(false),
      animationsPaused(false), uiBlockSuspended(false), prizePoolClaimed(false)
{
}

GameScene::~GameScene()
{
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->unregisterEventReceiver(this);
    if (turnHandler != nullptr) {
        turnHandler->disable();
    }
    if (players != nullptr) {
        players->release();
    }
    for (kite::KTObject* owned : std::initializer_list<kite::KTObject*>{destroyAllHandler, gameEndHandler, turnHandler,
                                                                         neutralHandler}) {
        if (owned != nullptr) {
            owned->release();
        }
    }
    Context* context = Utility::getApplicationContext();
    context->modify("active.selection", nullptr);
    context->modify("active.player", nullptr);
    context->set("player.list", nullptr);
    Utility::purgeApplicationContext();
    if (map != nullptr) {
        // The scheduler holds the map while its update is scheduled.
        map->cleanup();
        map->removeAllChildrenWithCleanup(true);
        dispatcher->unregisterEventReceiver(map);
        map->release();
    }
}

GameScene* GameScene::createWithLevelId(int levelId, const StartSettings& startSettings,
                                        qvutil::TurnbasedMatch* tbmpMatch, bool aiShow)
{
    auto* scene = new GameScene();
    if (!scene->initWithLevelId(levelId, startSettings, tbmpMatch, aiShow)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool GameScene::initWithLevelId(int level, const StartSettings& settings, qvutil::TurnbasedMatch* match, bool aiShow)
{
    if (!init()) {
        return false;
    }
    if (settings.faction == 0) {
        kite::KTLog("Error: GameScene: no faction was chosen for level %d", level);
        return false;
    }
    if (settings.gameMode == 2) {
        // An online match needs the online match services, which do not exist yet.
        kite::KTLog("Error: GameScene: online match of level %d without an online match", level);
        return false;
    }
    const LevelData* data = LevelData::getLevelDataById(level);
    if (data == nullptr) {
        kite::KTLog("Error: GameScene: no level %d", level);
        return false;
    }
    setupContext();
    Context* context = Utility::getApplicationContext();
    context->setInt("game.mode", settings.gameMode);
    levelId = level;
    startSettings = settings;
    tbmpMatch = match;
    tutorial = data->isTutorial();
    context->setInt("ai.vs", settings.gameMode == 0 ? 1 : 0);
    context->setInt("ai.show", aiShow ? 1 : 0);
    context->setInt("game.tutorial", tutorial ? 1 : 0);
    context->setInt("game.state", 0);

    players = kite::KTArray::create();
    players->retain();
    map = HexMap::createWithTileset("tileset", level, context);
    if (map == nullptr) {
        return false;
    }
    map->retain();
    map->getContext()->setParent(context);
    map->setScale(0.75f);
    addChild(map);

    const std::vector<LevelDataPlayer>& records = data->getPlayerData();
    for (size_t i = 0; i < records.size(); ++i) {
        const LevelDataPlayer& record = records[i];
        const int index = static_cast<int>(i);
        Player* player = createPlayer(index, record);
        if (player == nullptr) {
            return false;
        }
        if (settings.gameMode == 1) {
            player->setName("PLAYER " + std::to_string(index + 1));
        } else if (index > 0) {
            player->setName("CPU");
        }
        players->addObject(player);
    }

    context->set("player.list", players);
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

    // Until the HUD exists, its end-turn button is the match's only control.
    if (EndTurnButton* endTurn = EndTurnButton::createWithScene(this)) {
        addChild(endTurn, kHudZOrder);
    }
    // Until the map's touch input exists, this layer turns taps into selections and moves.
    if (MapTouchLayer* touches = MapTouchLayer::createWithMap(map)) {
        addChild(touches, kHudZOrder - 1);
    }

    // The players hang under the map's context until the HUD's context stands between them.
    for (unsigned int i = 0; i < players->count(); ++i) {
        auto* player = dynamic_cast<Player*>(players->objectAtIndex(i));
        player->getContext()->setParent(map->getContext());
        if (settings.gameMode == 1) {
            player->setGoldSilent(settings.startGold);
        } else if (i == 0 && tutorial) {
            player->setGoldSilent(1000);
        }
    }

    if (!placeUnits(level)) {
        return false;
    }

    buildScene();
    context->setInt("game.state", 1);
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventMatchStarted, 0, 0));
    return true;
}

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
    Unit::setCountUnitIDs(largestId);
    for (const LevelDataUnit& record : records) {
        if (record.carriedUnitType == -1) {
            continue;
        }
        Unit* carrier = Unit::getUnitByID(record.unitId);
        Unit* cargo = factory->createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), record.carriedUnitType,
                                                                record.player, -1, -1, record.squadId, record.aiState);
        if (carrier == nullptr || cargo == nullptr) {
            continue;
        }
        auto* hold = dynamic_cast<TransportComponent*>(carrier->getTransportComp());
        if (hold == nullptr || !hold->loadUnit(cargo)) {
            kite::KTLog("Error: GameScene: level %d puts more units into unit %d than it can carry", level,
                        record.unitId);
            return false;
        }
        cargo->setTransportingUnit(carrier);
    }
    return true;
}

Player* GameScene::createPlayer(int index, const LevelDataPlayer& record)
{
    if (index > 0 && startSettings.gameMode == 0) {
        kite::KTLog("Error: GameScene: level %d needs a computer player, which does not exist yet", levelId);
        return nullptr;
    }
    return Player::createWithFraction<HumanPlayer>(record.fraction, index, 1000, record.startX, record.startY);
}

void GameScene::setupContext()
{
    Utility::purgeApplicationContext();
    Context* context = Utility::getApplicationContext();
    for (const char* key : {"active.selection", "active.player", "animation.speed", "damage.modifier"}) {
        Context::declareModifiable(key);
    }
    context->set("active.selection", nullptr);
    context->set("active.player", nullptr);
    context->set("animation.speed", Float::createWithValue(1.0f));
    context->set("damage.modifier", Integer::createWithValue(100));
}

void GameScene::buildScene()
{
    Utility::resetBlockCount();
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    for (GameEvent event :
         {kGameEventTurnStarted, kGameEventTurnEnded, kGameEventLeaveMatch, kGameEventEnteredBackground,
          kGameEventGameOver, kGameEventPopupShown, kGameEventPopupHidden, kGameEventUnitBought,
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

void GameScene::incPrizePool(float amount)
{
    prizePool += amount;
    if (amount > 0.0f) {
        GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventPrizePoolIncreased,
                                                                   static_cast<int>(amount + 0.5f),
                                                                   static_cast<int>(prizePool + 0.5f)));
    }
}

void GameScene::saveGame(bool) {}

void GameScene::savePlayerStats(bool) {}

void GameScene::onEnter()
{
    kite::KTScene::onEnter();
    SoundSystem* sound = SoundSystem::sharedInstance();
    sound->stopBackgroundLoop();
    sound->playBackgroundLoop("atmo_loop", true, 0.0f);
    if (uiBlockSuspended) {
        Utility::resumeUiBlock();
        uiBlockSuspended = false;
    }
}

void GameScene::onExit()
{
    Utility::pauseUiBlock();
    uiBlockSuspended = true;
    kite::KTScene::onExit();
    if (turnHandler != nullptr && turnHandler->isCurrentlyVisible()) {
        turnHandler->removeSwitchPlayerLayer();
    }
}

void GameScene::setAnimationsPaused(bool paused)
{
    pauseRecursively(map, paused);
    animationsPaused = paused;
}

void GameScene::handleEvent(const Message& message)
{
    Context* context = Utility::getApplicationContext();
    switch (message.getEventID()) {
    case kGameEventReplayEnded:
    case kGameEventAutoSequenceEnded:
        Utility::enableDisplayTimeout();
        break;
    case kGameEventAutoSequenceStarted:
        Utility::disableDisplayTimeout();
        break;
    case kGameEventUnitBought:
        incPrizePool(static_cast<float>(message.getArg1()) * 0.5625f);
        break;
    case kGameEventGoldCollected: {
        const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
        Unit* unit = unitMessage != nullptr ? unitMessage->getUnit() : nullptr;
        if (unit == nullptr) {
            break;
        }
        if (unit->getPlayer() != nullptr && unit->getPlayer()->getIsAI()) {
            xp = static_cast<int>(static_cast<float>(message.getArg1()) * 0.02f + static_cast<float>(xp));
        }
        incPrizePool(static_cast<float>(unit->getUnitData().cost) * 0.1875f);
        break;
    }
    case kGameEventLeaveMatch:
        if (message.getArg1() == 1) {
            saveGame(true);
            if (getGameMode() == 0) {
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

} // namespace ashvale
