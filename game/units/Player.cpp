/*
 * Keeps one side of a match: its purses, its units, what they see, and the camera it left at the
 * end of its turn. handleEvent drives it, sorting the side's own units and turns from the others'.
 * Units enter through adoptUnit and leave through removeUnit, which pair a retain with a release;
 * the sight lists hold plain pointers and are rebuilt from the units' sight ranges. When its turn
 * starts, a side restores its camera, works off the units marked for self-destruction one by one,
 * and then schedules the start of the computer's calculation.
 */
#include "game/units/Player.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTPointExtension.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTLog.h"
#include "game/core/Context.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/IAttackStats.h"
#include "game/model/LevelData.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/MapControlComponent.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/units/ISquadLeader.h"
#include "game/units/SupplyComponent.h"
#include "game/units/Unit.h"
#include "game/units/UnitOrders.h"
#include "game/model/OrderPrices.h"
#include "game/model/UnitUtils.h"
#include "game/units/IMatchScene.h"

namespace ashvale {

// Indexed by the PlayerFraction value, so the names must stay in the enum's order from neutral to
// Soviet.
const char* const PLAYER_FRACTION_IDENTIFIERS[3] = {"Neutral", "German", "Soviet"};

namespace {

// The map's camera move carries this tag.
const int kCameraActionTag = 1;

template <class T>
bool contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

// A selectionCursor of -1 stands before the first unit, so the first search begins at index 0.
Player::Player()
    : gold(0), localGold(0), xp(0), kills(0), playerIndex(0), eyeOfGodCounter(0), cameraScale(1.0f),
      fraction(PLAYER_FRACTION_NEUTRAL), restoreCamera(false), startColumn(0), startRow(0),
      openingCameraPending(false), aiCalculationEnabled(true), map(nullptr), spentGold(0),
      boughtUnits(0), capturedBuildings(0), selectionCursor(-1), surrendered(false)
{
}

Player::~Player()
{
    squadBuffer.clear();
    std::vector<Unit*> owned;
    // The list is emptied before the units are disposed: a removeUnit call from within dispose
    // then finds nothing, so it can neither upset this loop nor release a unit twice.
    owned.swap(units);
    for (Unit* unit : owned) {
        unit->dispose();
        unit->release();
    }
    if (map != nullptr) {
        map->release();
    }
}

// startX and startY land in cameraPosition as they are. When the match starts with argument 0,
// placeCameraAtStartTile reads them as a tile's column and row and replaces them with a map
// position. The side binds to the map that is current now; without one the camera methods return
// early.
bool Player::initWithFraction(PlayerFraction newFraction, int index, int startGold, int startX, int startY)
{
    if (!initWithContext(nullptr)) {
        return false;
    }
    if (map != nullptr) {
        map->release();
    }
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    gold = startGold;
    playerIndex = index;
    fraction = newFraction;
    cameraPosition = kite::KTPoint(static_cast<float>(startX), static_cast<float>(startY));
    restoreCamera = true;

    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->registerEventReceiver(this, kGameEventTurnStarted, 99);
    dispatcher->registerEventReceiver(this, kGameEventEnteredTile, 100);
    dispatcher->registerEventReceiver(this, kGameEventLeaveMatch, -1);
    for (GameEvent event : {kGameEventUnitCreated, kGameEventUnitRemoved, kGameEventUnitDestroyed,
                            kGameEventTurnEnded, kGameEventMatchStarted, kGameEventEndTurnRequested,
                            kGameEventCombatEnded, kGameEventCaptureEnded, kGameEventCamouflaged,
                            kGameEventCamouflageRemoved, kGameEventLoadingFinished, kGameEventUnloadingFinished,
                            kGameEventUnitDestroyedItself, kGameEventReplayEnded, kGameEventAutoSequenceEnded,
                            kGameEventMapTileTouched}) {
        dispatcher->registerEventReceiver(this, event, 0);
    }
    return true;
}

// The fields initWithFraction does not set are copied first; gold, index, faction and camera go
// through it. toRecord puts no units in the record, so they have to be added separately.
bool Player::initWithRecord(const SideRecord& record)
{
    name = record.name;
    localGold = record.localGold;
    xp = record.xp;
    kills = record.kills;
    aiCalculationEnabled = record.aiCalculationEnabled;
    delayedScriptFuncs = record.delayedScriptFuncs;
    spentGold = record.spentGold;
    boughtUnits = record.boughtUnits;
    capturedBuildings = record.capturedBuildings;
    tbmpParticipantId = record.participantId;
    // The camera position becomes whole numbers.
    if (!initWithFraction(static_cast<PlayerFraction>(record.fraction), record.playerIndex, record.gold,
                          static_cast<int>(record.cameraX), static_cast<int>(record.cameraY))) {
        return false;
    }
    cameraScale = record.cameraScale;
    return true;
}

SideRecord Player::toRecord() const
{
    SideRecord record;
    record.playerIndex = playerIndex;
    record.name = name;
    record.gold = gold;
    record.localGold = localGold;
    record.xp = xp;
    record.kills = kills;
    record.fraction = fraction;
    record.cameraX = cameraPosition.x;
    record.cameraY = cameraPosition.y;
    record.cameraScale = cameraScale;
    record.aiCalculationEnabled = aiCalculationEnabled;
    record.delayedScriptFuncs = delayedScriptFuncs;
    record.spentGold = spentGold;
    record.boughtUnits = boughtUnits;
    record.capturedBuildings = capturedBuildings;
    record.participantId = tbmpParticipantId;
    return record;
}

bool Player::write(DataOutputStream* stream, int version) const
{
    if (stream == nullptr) {
        return false;
    }
    toRecord().write(stream, version);
    return !stream->hasFailed();
}

std::string Player::getFactionIdentifier() const
{
    return fraction >= PLAYER_FRACTION_NEUTRAL && fraction <= PLAYER_FRACTION_SOVIET ? PLAYER_FRACTION_IDENTIFIERS[fraction]
                                                                                      : "";
}

void Player::setGold(int value)
{
    gold = value;
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventGoldChanged, value, value, this));
}

void Player::addGold(int amount)
{
    const int old = gold;
    gold += amount;
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventGoldChanged, gold, old, this));
}

void Player::setLocalGold(int value)
{
    localGold = value;
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventLocalGoldChanged, value, value, this));
}

// True only when the side was charged. A price of zero or less, or an order kind OrderPrices does
// not make this side pay for, leaves purse, counter and pot untouched.
bool Player::payFor(Order::Kind kind, int price)
{
    if (price <= 0 || !OrderPrices::pays(this, kind)) {
        return false;
    }
    addLocalGold(-price);
    if (kind == Order::kBuy) {
        increaseBoughtUnits();
    }
    // The scene that holds the map comes first, the running scene second. When neither is a match,
    // the side has still paid, but no pot grows.
    auto* match = map != nullptr ? dynamic_cast<IMatchScene*>(map->getParent()) : nullptr;
    if (match == nullptr) {
        match = IMatchScene::running();
    }
    if (match != nullptr) {
        match->incPrizePool(OrderPrices::potShare(kind, price));
    }
    return true;
}

void Player::addLocalGold(int amount)
{
    const int old = localGold;
    localGold += amount;
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventLocalGoldChanged, localGold, old, this));
    // Spending takes the local purse first and the rest from gold. With 30 local gold and an
    // amount of -50, localGold falls to -20, gold drops by 20, localGold is put back to 0, and
    // spentGold rises by the full 50.
    if (localGold < 0) {
        addGold(localGold);
        localGold = 0;
    }
    if (amount < 0) {
        spentGold -= amount;
    }
}

void Player::setXp(int value)
{
    // Experience can only rise here; a smaller value is ignored.
    xp = std::max(xp, value);
}

bool Player::isMyTurn()
{
    return getContext() != nullptr && getContext()->get("active.player") == this;
}

// The opponent is taken by place in the list, so this relies on the sides with index 0 and 1
// standing at places 0 and 1. A side with another index has none.
Player* Player::getOpponent()
{
    auto* players = getContext() != nullptr ? dynamic_cast<kite::KTArray*>(getContext()->get("player.list")) : nullptr;
    if (players == nullptr || (playerIndex != 0 && playerIndex != 1)) {
        return nullptr;
    }
    const unsigned int other = playerIndex == 0 ? 1 : 0;
    return other < players->count() ? dynamic_cast<Player*>(players->objectAtIndex(other)) : nullptr;
}

void Player::addDelayedScriptFunc(const std::string& function)
{
    if (!function.empty()) {
        delayedScriptFuncs.push_back(function);
    }
}

// Targets wait here and reach the squad leaders in applySquadBuffer, when another side's turn
// starts.
void Player::addSquadData(int squadId, int x, int y)
{
    // Each target replaces the squad's earlier one, as the next turn would; a tile off the map
    // leaves the squad without one either way.
    squadBuffer.erase(std::remove_if(squadBuffer.begin(), squadBuffer.end(),
                                     [squadId](const SquadBufferStore& entry) { return entry.squadId == squadId; }),
                      squadBuffer.end());
    // Width and height lie just outside the map: on a map 20 tiles wide column 19 is kept, while
    // column 20 makes both coordinates -1.
    const bool onMap = map != nullptr && x >= 0 && y >= 0 && x < map->getMapWidth() && y < map->getMapHeight();
    squadBuffer.push_back(SquadBufferStore{squadId, onMap ? x : -1, onMap ? y : -1});
}

void Player::addUnit(Unit* unit)
{
    if (unit == nullptr) {
        return;
    }
    unit->retain();
    units.push_back(unit);
}

// A unit not in the list is left alone, so a repeated call releases nothing. detach also takes the
// unit off its parent node; it is false for a building or carrier that stays on the map without
// this side.
void Player::removeUnit(Unit* unit, bool detach)
{
    auto found = std::find(units.begin(), units.end(), unit);
    if (found == units.end()) {
        return;
    }
    // Erased first and released last, since the release may free the unit.
    units.erase(found);
    if (detach && unit->getParent() != nullptr) {
        unit->removeFromParentAndCleanup(true);
    }
    unit->release();
}

void Player::adoptUnit(Unit* unit)
{
    if (unit->getContext() != nullptr) {
        unit->getContext()->setParent(getContext());
    }
    addUnit(unit);
}

int Player::addVisibleTilesOfUnit(Unit* unit)
{
    kite::KTArray* tiles = unit != nullptr ? unit->getSightRangeTiles() : nullptr;
    if (tiles == nullptr) {
        return 0;
    }
    int added = 0;
    for (unsigned int i = 0; i < tiles->count(); ++i) {
        auto* tile = dynamic_cast<HexTile*>(tiles->objectAtIndex(i));
        if (tile != nullptr && !contains(visibleTiles, tile)) {
            visibleTiles.push_back(tile);
            ++added;
        }
    }
    return added;
}

// Rebuilds both lists from scratch and announces nothing, so a handler that wants new enemies
// announced must call detectNewEnemyUnitsByUnit before it.
void Player::updateVisibleTilesAndEnemyUnits()
{
    visibleTiles.clear();
    visibleEnemyUnits.clear();
    // The sight ranges overlap; a mark per map tile answers "seen already" without walking the list.
    const HexMap* map = HexMap::currentMap;
    const int width = map != nullptr ? map->getMapWidth() : 0;
    const int height = map != nullptr ? map->getMapHeight() : 0;
    std::vector<bool> seen(static_cast<size_t>(width) * static_cast<size_t>(height), false);
    auto firstSight = [&](HexTile* tile) {
        const int x = tile->getMapPositionX();
        const int y = tile->getMapPositionY();
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return !contains(visibleTiles, tile);
        }
        // Row by row: with a width of 20, column 3 of row 2 has the mark 2 * 20 + 3 = 43.
        const size_t index = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
        const bool first = !seen[index];
        seen[index] = true;
        return first;
    };
    for (Unit* unit : units) {
        kite::KTArray* tiles = unit->getSightRangeTiles();
        if (tiles == nullptr) {
            continue;
        }
        for (unsigned int i = 0; i < tiles->count(); ++i) {
            auto* tile = dynamic_cast<HexTile*>(tiles->objectAtIndex(i));
            if (tile == nullptr || !firstSight(tile)) {
                continue;
            }
            visibleTiles.push_back(tile);
            // Reached once per tile, so the units on it are looked at once however many sight
            // ranges cover it.
            for (IMapUnit* standing : tile->getUnits()) {
                addEnemyUnitIfVisible(dynamic_cast<Unit*>(standing));
            }
        }
    }
}

// Does not check the tile: the caller vouches that the unit can be seen. Refuses null, units
// without a side, own, hidden and already listed units, so true means newly sighted, which callers
// use to announce an enemy once.
bool Player::addEnemyUnitIfVisible(Unit* unit)
{
    if (unit == nullptr || unit->getPlayer() == nullptr || unit->getPlayer() == this || unit->getIsHidden() ||
        contains(visibleEnemyUnits, unit)) {
        return false;
    }
    visibleEnemyUnits.push_back(unit);
    return true;
}

void Player::addEnemyUnitsIfVisible(const std::vector<Unit*>& list)
{
    for (Unit* unit : list) {
        addEnemyUnitIfVisible(unit);
    }
}

void Player::updateVisibleEnemyUnits()
{
    visibleEnemyUnits.clear();
    for (HexTile* tile : visibleTiles) {
        for (IMapUnit* standing : tile->getUnits()) {
            addEnemyUnitIfVisible(dynamic_cast<Unit*>(standing));
        }
    }
}

void Player::removeFromVisibleEnemyUnits(Unit* unit)
{
    auto found = std::find(visibleEnemyUnits.begin(), visibleEnemyUnits.end(), unit);
    if (found != visibleEnemyUnits.end()) {
        visibleEnemyUnits.erase(found);
    }
}

bool Player::canSeeEnemyUnit(Unit* unit) const
{
    return contains(visibleEnemyUnits, unit);
}

bool Player::canSeeTile(HexTile* tile) const
{
    return tile != nullptr && contains(visibleTiles, tile);
}

bool Player::canSeeTileAt(int x, int y) const
{
    return map != nullptr && canSeeTile(map->getTile(x, y));
}

void Player::announceSighting(Unit* seeing, Unit* enemy)
{
    GameEventDispatcher::sharedInstance()->sendMessage(UnitInteractionMessage(kGameEventEnemySighted, seeing, enemy, 0));
}

// Enemies already listed are passed over, so the result and the announcements cover only units
// this side did not know to be in view.
std::vector<Unit*> Player::detectNewEnemyUnitsByUnit(Unit* unit, bool announce)
{
    std::vector<Unit*> sighted;
    if (unit == nullptr) {
        return sighted;
    }
    for (Unit* enemy : unit->calculateEnemyUnitsInSightRange()) {
        if (!addEnemyUnitIfVisible(enemy)) {
            continue;
        }
        sighted.push_back(enemy);
        if (announce) {
            announceSighting(unit, enemy);
        }
    }
    return sighted;
}

// One own unit that sees the tile is enough: the first found is named as the one seeing, and the
// enemy is announced once. False when no own unit sees it.
bool Player::fireSightedEventByOwnUnitSeeingUnit(Unit* enemy)
{
    HexTile* tile = enemy != nullptr ? enemy->getTile() : nullptr;
    if (tile == nullptr) {
        return false;
    }
    const std::vector<IMapUnit*> seeing = tile->getUnitsSeeingTile();
    for (IMapUnit* candidate : seeing) {
        auto* own = dynamic_cast<Unit*>(candidate);
        if (own != nullptr && own->getPlayer() == this) {
            announceSighting(own, enemy);
            return true;
        }
    }
    return false;
}

void Player::markUnitForSelfdestroy(Unit* unit)
{
    if (unit != nullptr && !contains(selfDestroyUnits, unit)) {
        selfDestroyUnits.push_back(unit);
    }
}

// Works through the queue one unit per call. The death of a unit comes back as
// kGameEventUnitDestroyedItself, whose handler calls here again; the empty queue ends the sequence
// and lets the computer's calculation start.
void Player::letUnitsDestroyThemselves()
{
    if (selfDestroyUnits.empty()) {
        GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventAutoSequenceEnded, 1, 0));
        if (aiCalculationEnabled) {
            scheduleAICalculation();
        }
        return;
    }
    Unit* unit = selfDestroyUnits.front();
    if (getIsAI()) {
        // Off the queue first: its death calls back here for the next unit.
        selfDestroyUnits.erase(selfDestroyUnits.begin());
        // A refused order brings no death and so no callback; the direct call moves on to the next
        // unit, or the turn would hang on the queue.
        if (!UnitOrders::give(UnitOrders::of(Order::kSelfDestruction, unit->getID()), OrderGiving::match(true))) {
            letUnitsDestroyThemselves();
        }
        return;
    }
    // A person's side watches: the unit stays at the front of the queue while the camera moves,
    // and startSelfDestroy gives the order after half the animation speed value, 0.5 for a speed
    // of 1.
    unit->setCurrentHealth(0);
    if (map != nullptr && unit->getTile() != nullptr) {
        map->runAction(map->moveCameraToTile(unit->getTile(), 1.0f, true));
    }
    const float delay = getContext() != nullptr ? getContext()->getFloat("animation.speed") * 0.5f : 0.0f;
    unit->runAction(kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(delay),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&Player::startSelfDestroy))));
}

// Takes the front unit, the one that ran the delay, since markUnitForSelfdestroy only adds at the
// back.
void Player::startSelfDestroy()
{
    if (selfDestroyUnits.empty()) {
        return;
    }
    Unit* unit = selfDestroyUnits.front();
    selfDestroyUnits.erase(selfDestroyUnits.begin());
    if (!UnitOrders::give(UnitOrders::of(Order::kSelfDestruction, unit->getID()), OrderGiving::match(false))) {
        letUnitsDestroyThemselves();
    }
}

// Dead units may still be in the list until their event removes them, so they are tested, not just
// counted. An empty list gives true.
bool Player::noUnitsLeft() const
{
    return std::all_of(units.begin(), units.end(), [](Unit* unit) { return unit->isDead(); });
}

bool Player::noUnitsLeftMP() const
{
    return noUnitsLeft();
}

bool Player::hasNoMoveableUnitsLeft() const
{
    return std::none_of(units.begin(), units.end(), [](Unit* unit) { return unit->canMove(); });
}

// A living unit with a combat component settles it as false; one that is neither fighter nor base
// does not count against the base. Without a living base the answer is false.
bool Player::onlyBaseLeft() const
{
    bool base = false;
    for (Unit* unit : units) {
        if (unit->isDead()) {
            continue;
        }
        if (unit->getCombatComp() != nullptr) {
            return false;
        }
        base = base || unit->isBase();
    }
    return base;
}

// An ammunition of 0 asks for fighting units as such, even with nothing left to fire; isStuck uses
// both 0 and 1.
bool Player::hasCombatUnitsLeft(int ammunition) const
{
    return std::any_of(units.begin(), units.end(), [ammunition](Unit* unit) {
        return !unit->isDead() && unit->getCombatComp() != nullptr &&
               unit->getCombatComp()->getCurrentAmmunition() >= ammunition;
    });
}

bool Player::hasSupplyTruckLeft(int load) const
{
    return std::any_of(units.begin(), units.end(), [load](Unit* unit) {
        auto* stock = dynamic_cast<SupplyComponent*>(unit->getSupplyComp());
        return !unit->isDead() && !unit->isBase() && stock != nullptr && stock->getCurrentSupplyLoad() >= load;
    });
}

bool Player::hasBaseLeft(int load) const
{
    return std::any_of(units.begin(), units.end(), [load](Unit* unit) {
        auto* stock = dynamic_cast<SupplyComponent*>(unit->getSupplyComp());
        return !unit->isDead() && unit->isBase() && stock != nullptr && stock->getCurrentSupplyLoad() >= load;
    });
}

bool Player::checkForAtleastOneUnitOfCategory(int category) const
{
    if (category == -1) {
        return !units.empty();
    }
    return std::any_of(units.begin(), units.end(),
                       [category](Unit* unit) { return unit->getCategory() == category; });
}

bool Player::canBuyAnyUnit()
{
    if (!hasBaseLeft(0)) {
        return false;
    }
    Player* opponent = getOpponent();
    std::vector<int> list;
    // With a computer on either side the level's reinforcement list applies, between two people
    // the faction's. No level found leaves the list empty, and the answer is false.
    if (getIsAI() || (opponent != nullptr && opponent->getIsAI())) {
        const LevelData* level = map != nullptr ? LevelData::getLevelDataById(map->getLevelId()) : nullptr;
        if (level != nullptr) {
            list.assign(level->getReinforcementData(), level->getReinforcementData() + level->getReinforcementCount());
        }
    } else {
        list = UnitUtils::getMultiplayerReinforcements(fraction);
    }
    // Only the first entry counts: the faction's list starts with its cheapest unit.
    return !list.empty() && UnitUtils::getPrice(list.front()) <= getCombinedGold();
}

// Looks for a way out step by step: a side with a loaded fighter is free if one of its units can
// move or attack, then if it can buy, then if its gold passes the limits below.
bool Player::isStuck()
{
    if (hasCombatUnitsLeft(1)) {
        if (!hasNoMoveableUnitsLeft() ||
            std::any_of(units.begin(), units.end(), [](Unit* unit) { return unit->canAttackEnemyInRange(); })) {
            return false;
        }
    }
    if (canBuyAnyUnit()) {
        return false;
    }
    const int combined = getCombinedGold();
    // Gold is whole, so fighters need at least 150 here and a truck at least 100. Failing that, a
    // side with a base is stuck below 90: with 95 it is not, with 89 it is. Without a base it is
    // stuck at any sum.
    if ((hasCombatUnitsLeft(0) && combined > 149) || (hasSupplyTruckLeft(0) && combined > 99)) {
        return false;
    }
    return !hasBaseLeft(0) || combined < 90;
}

// Pairs with onTurnStarted, which puts the map back to these values at the side's next turn.
void Player::storeCamera()
{
    if (map == nullptr) {
        return;
    }
    cameraPosition = map->getPosition();
    cameraScale = map->getScale();
}

// On entry cameraPosition holds a tile's column and row, on exit a map position in pixels, so it
// may run only once after the init.
void Player::placeCameraAtStartTile()
{
    if (map == nullptr) {
        return;
    }
    cameraScale = map->getScale();
    // Saved before cameraPosition is overwritten; returnCameraAfterOpening needs the tile again.
    startColumn = static_cast<int>(cameraPosition.x);
    startRow = static_cast<int>(cameraPosition.y);
    openingCameraPending = !getIsAI();
    kite::KTPoint pixel = map->getPixelCoordinates(cameraPosition.x, cameraPosition.y) * cameraScale;
    pixel = kite::ktpRotateByAngle(pixel, kite::KTPoint(0.0f, 0.0f), -0.17453292f);
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    // The map moves against the view: in a window 800 by 480 a tile at pixel 1000, 600 needs the
    // map at 400 - 1000 = -600 and 240 - 600 = -360 to lie in the middle.
    cameraPosition = kite::KTPoint(window.width * 0.5f - pixel.x, window.height * 0.5f - pixel.y);
    cameraPosition = map->alignTargetPositionToMapBorder(cameraPosition, cameraScale);
}

void Player::returnCameraAfterOpening()
{
    // Cleared before the tile is looked up, so the camera returns at most once, even when there is
    // no start tile.
    openingCameraPending = false;
    HexTile* start = map != nullptr ? map->getTile(startColumn, startRow) : nullptr;
    if (start == nullptr) {
        return;
    }
    map->stopActionByTag(kCameraActionTag);
    map->runAction(map->moveCameraToTile(start, 1.0f, cameraScale, true));
}

void Player::onTurnStarted()
{
    selectionCursor = -1;
    if (eyeOfGodCounter >= 1) {
        --eyeOfGodCounter;
    }
    // A replay that ends with an argument other than 1 clears restoreCamera; the camera then stays
    // where it is for this one turn start.
    if (restoreCamera && map != nullptr) {
        // A move still running would carry the map away from the stored position again.
        map->stopActionByTag(kCameraActionTag);
        map->setPosition(cameraPosition);
        map->setScale(cameraScale);
    }
    restoreCamera = true;
    // The marked units go first; the calculation is scheduled by letUnitsDestroyThemselves once
    // the queue is empty.
    if (!selfDestroyUnits.empty()) {
        GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventAutoSequenceStarted, 1, 0));
        letUnitsDestroyThemselves();
    } else if (aiCalculationEnabled) {
        scheduleAICalculation();
    }
}

void Player::scheduleAICalculation()
{
    // Puts the start off to the scheduler, so the event is not sent from inside the turn's own
    // event.
    kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&Player::startAICalculation), this, 0.0f, false);
}

void Player::startAICalculation(float)
{
    // Taken off at the first call, or the event would go out again on each tick.
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&Player::startAICalculation), this);
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventStartAiCalculation, 0, 0, this));
}

// Each leader of the squad in this side gets the tile. A null tile takes an earlier target away,
// and an entry without a matching leader is dropped with the rest.
void Player::applySquadBuffer()
{
    for (const SquadBufferStore& entry : squadBuffer) {
        HexTile* tile = map != nullptr ? map->getTile(entry.x, entry.y) : nullptr;
        for (Unit* unit : units) {
            auto* leader = dynamic_cast<ISquadLeader*>(unit->getSquadLeaderComp());
            if (leader != nullptr && unit->getSquadId() == entry.squadId) {
                leader->setScriptTile(tile);
            }
        }
    }
    squadBuffer.clear();
}

Unit* Player::getNextAttackableUnit(Unit* attacker, int)
{
    return findNextUnit([attacker](Unit* unit) { return !unit->getIsHidden() && attacker->canAttackEnemy(unit); });
}

Unit* Player::findNextUnit(const std::function<bool(Unit*)>& fits)
{
    const int count = static_cast<int>(units.size());
    // A cursor left over from a longer list starts the search afresh.
    if (selectionCursor >= count) {
        selectionCursor = -1;
    }
    // From the one after the cursor to the end, then from the start up to the cursor itself: the
    // only one that fits is picked again.
    for (int step = 1; step <= count; ++step) {
        // With 4 units and the cursor at 2 the order is 3, 0, 1, 2; with the cursor at -1 it is 0,
        // 1, 2, 3. When nothing fits, the cursor stays.
        const int index = (selectionCursor + step) % count;
        Unit* unit = units[static_cast<size_t>(index)];
        if (fits(unit)) {
            selectionCursor = index;
            return unit;
        }
    }
    return nullptr;
}

bool Player::isTileUsable(HexTile* tile) const
{
    MapControlComponent* control = map != nullptr ? map->getMapControlComponent() : nullptr;
    return tile != nullptr && (control == nullptr || control->findBlockingTile(tile));
}

Player* Player::getActivePersonPlayer()
{
    auto* player = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    return player != nullptr && !player->getIsAI() ? player : nullptr;
}

// Takes null, so the result of a search can be passed straight in. A unit that is hidden or off
// the map gives null, though the cursor has already moved to it.
Unit* Player::showPickedUnit(Unit* unit)
{
    if (unit == nullptr || unit->getIsHiddenInTransporter() || unit->getIsHiddenByFogOfWar() ||
        unit->getIsHiddenByScript() || map == nullptr || unit->getTile() == nullptr) {
        return nullptr;
    }
    map->runAction(map->moveCameraToTile(unit->getTile(), 1.0f, true));
    if (!unit->getIsSelected()) {
        unit->scheduleTask(TaskData(kTaskTap));
    }
    return unit;
}

Unit* Player::selectNextUnit(int direction)
{
    const int count = static_cast<int>(units.size());
    // Direction 2 steps back and 6 forward, wrapping at both ends: with 3 units, back from 0 gives
    // 2. Another direction stays on the current unit. The bound on the tries ends the loop when no
    // unit qualifies.
    const int step = direction == 2 ? -1 : direction == 6 ? 1 : 0;
    for (int tries = 0; count > 0 && tries <= count; ++tries) {
        selectionCursor += step;
        if (selectionCursor >= count) {
            selectionCursor = 0;
        } else if (selectionCursor < 0) {
            selectionCursor = count - 1;
        }
        Unit* unit = units[static_cast<size_t>(selectionCursor)];
        if (!unit->isDead() && isTileUsable(unit->getTile())) {
            return showPickedUnit(unit);
        }
    }
    return nullptr;
}

Unit* Player::selectNextBuilding(int)
{
    Unit* base = findNextUnit([](Unit* unit) { return !unit->isDead() && unit->isBase(); });
    return base != nullptr && isTileUsable(base->getTile()) ? showPickedUnit(base) : nullptr;
}

Unit* Player::selectNextUnitWithActionPoints()
{
    return showPickedUnit(findNextUnit([this](Unit* unit) {
        return !unit->isDead() && unit->getCurrentActionPoints() >= 1 && isTileUsable(unit->getTile());
    }));
}

// The cursor sets out from the last marked tile, else from the selected unit; with neither, a unit
// is picked instead and no tile is marked in this call.
void Player::selectNextTile(int direction, bool moveCamera)
{
    Context* context = getContext();
    if (context == nullptr || map == nullptr) {
        return;
    }
    auto* last = dynamic_cast<HexTile*>(context->get("game.last.tile"));
    Unit* selected = map->getContext() != nullptr ? dynamic_cast<Unit*>(map->getContext()->get("active.selection"))
                                                  : nullptr;
    kite::KTPoint from;
    if (last != nullptr) {
        from = kite::KTPoint(float(last->getMapPositionX()), float(last->getMapPositionY()));
    } else if (selected != nullptr) {
        from = kite::KTPoint(float(selected->getMapPositionX()), float(selected->getMapPositionY()));
    } else {
        selectNextUnit(2);
        return;
    }
    HexTile* next = map->getTile(Unit::getNextTileX(int(from.x), direction), Unit::getNextTileY(int(from.y), direction));
    // The edge of the map stops the cursor.
    if (next == nullptr) {
        return;
    }
    if (selected != nullptr && selected->getContext() != nullptr && selected->getContext()->get("unit.path") != nullptr) {
        selected->scheduleTask(TaskData(kTaskClearSelectionTargets));
    }
    if (last != nullptr) {
        last->deselect(HexTile::kSelectControllerCursor);
    }
    next->select(HexTile::kSelectControllerCursor);
    context->set("game.last.tile", next);
    if (moveCamera) {
        moveCameraToLastTile();
    }
}

void Player::moveCameraToLastTile()
{
    auto* last = getContext() != nullptr ? dynamic_cast<HexTile*>(getContext()->get("game.last.tile")) : nullptr;
    if (last != nullptr && map != nullptr) {
        map->runAction(map->moveCameraToTile(last, 1.0f, false));
    }
}

bool Player::isReplaying() const
{
    return map != nullptr && map->isReplaying();
}

void Player::onUnitCreated(Unit* unit)
{
    if (unit->getPlayer() == this) {
        adoptUnit(unit);
        if (addVisibleTilesOfUnit(unit) > 0) {
            detectNewEnemyUnitsByUnit(unit, true);
        }
        return;
    }
    // Another side's unit counts only if it appears in view; without a side, or during a replay,
    // it is passed over.
    if (isReplaying() || unit->getPlayer() == nullptr || !canSeeTile(unit->getTile())) {
        return;
    }
    visibleEnemyUnits.push_back(unit);
    // Listed in any state, but announced only while "game.state" is 1.
    if (Utility::getApplicationContext()->getInt("game.state") == 1) {
        fireSightedEventByOwnUnitSeeingUnit(unit);
    }
}

void Player::handleEvent(const Message& message)
{
    const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
    const auto* interaction = dynamic_cast<const UnitInteractionMessage*>(&message);
    const auto* playerMessage = dynamic_cast<const PlayerMessage*>(&message);
    Unit* unit = unitMessage != nullptr ? unitMessage->getUnit() : nullptr;
    const bool own = unit != nullptr && unit->getPlayer() == this;

    switch (message.getEventID()) {
    case kGameEventMatchStarted:
        if (message.getArg1() == 0) {
            placeCameraAtStartTile();
        }
        break;
    case kGameEventReplayEnded:
        if (playerMessage != nullptr && playerMessage->getPlayer() == this) {
            restoreCamera = message.getArg1() == 1;
        }
        break;
    case kGameEventTurnStarted:
        // The view is refreshed at the start of any side's turn, and before onTurnStarted, so what
        // starts there finds current lists.
        updateVisibleTilesAndEnemyUnits();
        if (playerMessage != nullptr && playerMessage->getPlayer() == this) {
            onTurnStarted();
        } else if (playerMessage != nullptr) {
            applySquadBuffer();
        }
        break;
    case kGameEventEndTurnRequested:
        if (playerMessage != nullptr && playerMessage->getPlayer() == this) {
            // The request becomes the real end of the turn; the new event comes back to this
            // handler and stores the camera.
            GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnEnded, 0, 0, this));
        }
        break;
    case kGameEventTurnEnded:
        if (playerMessage != nullptr && playerMessage->getPlayer() == this) {
            storeCamera();
            openingCameraPending = false;
        }
        break;
    case kGameEventAutoSequenceEnded:
        // A briefing tours the map and may end on the enemy; the side starts with its own army.
        if (openingCameraPending && isMyTurn() && !isReplaying()) {
            returnCameraAfterOpening();
        }
        break;
    case kGameEventMapTileTouched:
        if (isMyTurn()) {
            // A touch takes the camera over, so the return after the opening is off.
            openingCameraPending = false;
        }
        break;
    case kGameEventLeaveMatch:
        // Outside its turn the side has its camera stored from the turn's end, and the present
        // view is not its own.
        if (isMyTurn()) {
            storeCamera();
        }
        break;
    case kGameEventUnitCreated:
        if (unit != nullptr) {
            onUnitCreated(unit);
        }
        break;
    case kGameEventUnitDestroyed:
    case kGameEventUnitRemoved:
        if (unit == nullptr) {
            break;
        }
        if (own) {
            removeUnit(unit, true);
            // The lost unit's sight goes with it, so the view is worked out anew. The unit may be
            // freed by now and must not be read.
            updateVisibleTilesAndEnemyUnits();
        } else if (!isReplaying()) {
            removeFromVisibleEnemyUnits(unit);
            // A removed unit leaves the view like a destroyed one but is no kill.
            if (message.getEventID() == kGameEventUnitDestroyed) {
                ++kills;
            }
        }
        break;
    case kGameEventCombatEnded: {
        if (interaction == nullptr) {
            break;
        }
        Unit* attacker = interaction->getActiveUnit();
        Unit* defender = interaction->getPassiveUnit();
        // An attack gives a surviving, unseen attacker away to the side it hit.
        if (attacker == nullptr || defender == nullptr || attacker->getPlayer() == this ||
            defender->getPlayer() != this || attacker->getCurrentHealth() < 1 || canSeeEnemyUnit(attacker) ||
            !addEnemyUnitIfVisible(attacker)) {
            break;
        }
        // A dead defender cannot be the one who sees, so another own unit that sees the tile is
        // looked for.
        if (defender->getCurrentHealth() < 1) {
            fireSightedEventByOwnUnitSeeingUnit(attacker);
        } else {
            announceSighting(defender, attacker);
        }
        break;
    }
    case kGameEventUnitDestroyedItself:
        if (unit == nullptr || isReplaying()) {
            break;
        }
        if (own) {
            letUnitsDestroyThemselves();
            updateVisibleTilesAndEnemyUnits();
        } else {
            removeFromVisibleEnemyUnits(unit);
        }
        break;
    case kGameEventEnteredTile:
        if (unit == nullptr || isReplaying()) {
            break;
        }
        if (own) {
            // Detection comes first: the update would list the new enemies silently, and none
            // would be left to announce.
            detectNewEnemyUnitsByUnit(unit, true);
            updateVisibleTilesAndEnemyUnits();
        } else if (canSeeTile(unit->getTile())) {
            if (addEnemyUnitIfVisible(unit)) {
                fireSightedEventByOwnUnitSeeingUnit(unit);
            }
        } else {
            // It left the view, so a later return counts as a new sighting.
            removeFromVisibleEnemyUnits(unit);
        }
        break;
    case kGameEventCaptureEnded: {
        if (interaction == nullptr || interaction->getMeta() != 1 || interaction->getPassiveUnit() == nullptr) {
            break;
        }
        Unit* captor = interaction->getActiveUnit();
        Unit* building = interaction->getPassiveUnit();
        if (captor != nullptr && captor->getPlayer() == this) {
            adoptUnit(building);
            if (addVisibleTilesOfUnit(building) > 0) {
                detectNewEnemyUnitsByUnit(building, true);
            }
        } else if (building->getPreviousPlayer() == this) {
            // Without detach: the building stands on the map under its new owner.
            removeUnit(building, false);
            updateVisibleTilesAndEnemyUnits();
        }
        break;
    }
    case kGameEventLoadingFinished: {
        if (interaction == nullptr || interaction->getMeta() != 1) {
            break;
        }
        Unit* carrier = interaction->getActiveUnit();
        Unit* loaded = interaction->getPassiveUnit();
        if (loaded != nullptr && loaded->getPlayer() != this) {
            removeFromVisibleEnemyUnits(loaded);
        } else if (carrier != nullptr && carrier->getIsOccupiable()) {
            adoptUnit(carrier);
            detectNewEnemyUnitsByUnit(carrier, true);
        }
        updateVisibleTilesAndEnemyUnits();
        break;
    }
    case kGameEventUnloadingFinished: {
        if (interaction == nullptr || interaction->getMeta() != 1 || interaction->getPassiveUnit() == nullptr) {
            break;
        }
        Unit* carrier = interaction->getActiveUnit();
        Unit* unloaded = interaction->getPassiveUnit();
        if (unloaded->getPlayer() != this) {
            if (canSeeTile(unloaded->getTile())) {
                addEnemyUnitIfVisible(unloaded);
            }
        } else if (carrier != nullptr && carrier->getIsOccupiable()) {
            if (carrier->getContext() != nullptr && map != nullptr) {
                // Undoes adoptUnit: the emptied carrier's context goes back under the map's.
                carrier->getContext()->setParent(map->getContext());
            }
            removeUnit(carrier, false);
            detectNewEnemyUnitsByUnit(unloaded, true);
            updateVisibleTilesAndEnemyUnits();
        } else if (addVisibleTilesOfUnit(unloaded) > 0) {
            detectNewEnemyUnitsByUnit(unloaded, true);
        }
        break;
    }
    case kGameEventCamouflaged:
        if (unit != nullptr && !own) {
            removeFromVisibleEnemyUnits(unit);
        }
        break;
    case kGameEventCamouflageRemoved:
        // Adding comes before announcing and returns false for a unit already listed, so a known
        // enemy is not announced again.
        if (unit != nullptr && !own && canSeeTile(unit->getTile()) && addEnemyUnitIfVisible(unit)) {
            fireSightedEventByOwnUnitSeeingUnit(unit);
        }
        break;
    default:
        break;
    }
}

} // namespace ashvale
