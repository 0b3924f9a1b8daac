/*
 * Holds the state of one unit and connects it to its components, the event dispatcher and the
 * shared rules. A static list finds units by id and keeps a null entry for a unit that is gone.
 * Events refill the unit when a turn starts, let it fire back after a combat and dispose of it in
 * a second step after its destruction. Four hidden flags and one override decide together whether
 * the drawable is shown. A record carries the saved state out and back in, with the components
 * adding their own fields through tasks.
 */
#include "game/units/Unit.h"
#include "game/model/OrderPrices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTNodeRGBA.h"
#include "engine/base/KTScheduler.h"
#include "game/core/BaseVisualComponent.h"
#include "game/model/CombatRules.h"
#include "game/core/CombatTaskData.h"
#include "game/core/Component.h"
#include "game/core/Context.h"
#include "game/map/IAirplaneComponent.h"
#include "game/model/TileCategory.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/model/UnitData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/UnitSorageTaskData.h"
#include "game/core/Utility.h"
#include "game/core/UnitDisplay.h"
#include "game/model/FireRange.h"
#include "game/model/UnitRules.h"
#include "game/units/MapMatch.h"
#include "game/model/OrderRules.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/model/PathFinder.h"
#include "game/units/AbstractAttack.h"
#include "game/units/AirplaneComponent.h"
#include "game/units/ISquadLeader.h"
#include "game/units/IUnitAiState.h"
#include "game/units/SupplyComponent.h"
#include "game/units/UnitCamouflage.h"
#include "game/units/UnitOrders.h"

namespace ashvale {

// The array is sized by UNIT_CATEGORY_COUNT, so a name too many fails to compile, while a name too
// few leaves a null pointer at the end.
const char* const UnitCategoryString[UNIT_CATEGORY_COUNT] = {
    "Building", "Airplanes", "Anti-Airplanes", "Artillery", "Truck", "Tank", "Infantry", "Anti-Infantry",
};

namespace {

// Action tags on the drawable: 1 the fade out, 2 the fade in.
const int kFadeOutTag = 1;
const int kFadeInTag = 2;

// A record for unit types the table does not have, so that a stray template id reads zeros.
const UnitData& emptyUnitData()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const UnitData empty;
    return empty;
}

} // namespace

// The last id handed out. getNextUnitID raises it before returning, so the first unit after a
// reset gets 1.
int32_t Unit::unitIdCounter = 0;
// Plain pointers by id, without a reference taken. The entry of a unit that is gone may stay with
// a null pointer, so a walk over the list has to expect null.
std::map<int, Unit*> Unit::unitList;

// Components start as null, and the methods below read a null component as a unit without that
// ability.
Unit::Unit()
    : unitId(0), templateId(0), missionId(-1), player(nullptr), previousPlayer(nullptr), currentActionPoints(0),
      maxActionPoints(0), currentFuel(0), currentHealth(0), currentNumTransports(0), goldDropChance(0),
      goldDropMin(0), goldDropMax(0), killedUnits(0), transportingUnit(nullptr), counterFireTarget(nullptr),
      isFortified(false), isCamouflaged(false), hiddenByCamouflage(false), hiddenByFogOfWar(false),
      hiddenByScript(false), hiddenInTransporter(false), visibleForTask(false), isAttackable(true),
      attackableByAI(true), combatComp(nullptr), supplyComp(nullptr), transportComp(nullptr),
      airplaneComp(nullptr), squadLeaderComp(nullptr), aiStateComp(nullptr), impactSpots(nullptr), squadId(0),
      aiState(0), isScriptMovement(false), squadLeader(nullptr), map(nullptr)
{
}

Unit::~Unit()
{
    // disposeUnit sets the spots and the map to null, so a unit disposed of earlier gives nothing
    // back twice here.
    delete impactSpots;
    releaseCounterFireTarget();
    if (map != nullptr) {
        map->release();
    }
}

Unit* Unit::create()
{
    // The reference from new is given up at once when init fails and otherwise handed to the
    // autorelease pool, so a caller who wants to keep the unit has to retain it.
    Unit* unit = new Unit();
    if (!unit->init()) {
        unit->release();
        return nullptr;
    }
    unit->autorelease();
    return unit;
}

bool Unit::init()
{
    // The owner's (or the map's) context becomes the parent once the unit is announced.
    if (!initWithContext(nullptr)) {
        return false;
    }
    // The map is retained for as long as the unit holds the pointer; disposeUnit or the destructor
    // gives the reference back. A unit made while no map is current keeps null and still
    // initialises.
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    return true;
}

int Unit::getNextUnitID()
{
    return ++unitIdCounter;
}

int Unit::getCountUnitIDs()
{
    return unitIdCounter;
}

void Unit::setCountUnitIDs(int count)
{
    // Sets the last id used, not the next one: after a count of 40 the next unit gets 41.
    unitIdCounter = count;
}

void Unit::addUnitToUnitList(Unit* unit, int id)
{
    unitList[id] = unit;
}

void Unit::nullUnitInUnitList(int id)
{
    // The key stays, unlike with an erase, so getRecords can still report the id as gone. An id
    // not yet listed gets such an entry too.
    unitList[id] = nullptr;
}

Unit* Unit::getUnitByID(int id)
{
    // find is used because the index operator would add a null entry for each unknown id. A null
    // result means either an unknown id or a unit that is gone.
    auto found = unitList.find(id);
    return found != unitList.end() ? found->second : nullptr;
}

const std::map<int, Unit*>& Unit::getUnitList()
{
    return unitList;
}

std::vector<SerializableUnit> Unit::getRecords()
{
    std::vector<SerializableUnit> records;
    for (const auto& entry : getUnitList()) {
        if (entry.second != nullptr) {
            records.push_back(entry.second->toSerializable());
        } else {
            // setCurrentHealth does not go below 0, so -1 tells a unit that is gone from one that
            // is merely out of health.
            SerializableUnit gone;
            gone.unitId = entry.first;
            gone.health = -1;
            records.push_back(gone);
        }
    }
    return records;
}

std::vector<ITileUnit*> ITileUnit::everyUnit()
{
    const std::map<int, Unit*>& list = Unit::getUnitList();
    std::vector<ITileUnit*> units;
    units.reserve(list.size());
    for (const auto& entry : list) {
        // Null entries are copied as well, so the result has one element per listed id and the
        // caller has to check each pointer.
        units.push_back(entry.second);
    }
    return units;
}

bool Unit::getCanSupplyAirplanes()
{
    // The cast of a null component gives null, so a unit without a stock answers false.
    auto* stock = dynamic_cast<SupplyComponent*>(supplyComp);
    return stock != nullptr && stock->getCanSupplyAirplanes();
}

std::vector<HexCell*> Unit::getLandingCells()
{
    std::vector<HexCell*> cells;
    if (const std::vector<HexTile*>* tiles = getLandingTiles()) {
        // Copies the tile pointers as pointers to their base type. The result is empty both
        // without a stock and with a stock that has no landing tiles.
        cells.assign(tiles->begin(), tiles->end());
    }
    return cells;
}

const std::vector<HexTile*>* Unit::getLandingTiles()
{
    auto* stock = dynamic_cast<SupplyComponent*>(supplyComp);
    // Points at the vector inside the component, so it must not be kept longer than the component
    // lives. Null means no stock at all, which differs from an empty list.
    return stock != nullptr ? &stock->getLandingTiles() : nullptr;
}

void Unit::resetUnitList()
{
    // List and counter are reset together: a counter restarted alone would hand out ids that are
    // still listed. The units themselves are not released here.
    unitList.clear();
    unitIdCounter = 0;
}

void Unit::enableEvents()
{
    // Each event registered here has its case in handleEvent, so a new event needs an entry in
    // both places.
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->registerEventReceiver(this, kGameEventMatchStarted, 1000);
    dispatcher->registerEventReceiver(this, kGameEventAutoSequenceStarted, -100);
    dispatcher->registerEventReceiver(this, kGameEventTurnStarted, 0);
    dispatcher->registerEventReceiver(this, kGameEventTurnEnded, 0);
    dispatcher->registerEventReceiver(this, kGameEventUnitUnselected, 0);
    dispatcher->registerEventReceiver(this, kGameEventMovementFinished, 0);
    dispatcher->registerEventReceiver(this, kGameEventUnitDestroyed, 0);
    dispatcher->registerEventReceiver(this, kGameEventUnitRemoved, 0);
    dispatcher->registerEventReceiver(this, kGameEventCombatEnded, 1);
    dispatcher->registerEventReceiver(this, kGameEventDisposeUnit, 0);
}

void Unit::disableEvents()
{
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
}

void Unit::handleEvent(const Message& message)
{
    switch (message.getEventID()) {
    case kGameEventMatchStarted:
        // A resumed match keeps the camouflage its save holds: a unit spotted since the start
        // stays uncovered, and nothing new enters the loaded turn's recording.
        if (message.getArg1() == 0 && getAutoCamouflage()) {
            UnitOrders::give(UnitOrders::of(Order::kCamouflage, unitId), OrderGiving::match(false));
        }
        break;
    case kGameEventAutoSequenceStarted:
        if (getIsSelected()) {
            scheduleTask(TaskData(kTaskTap));
        }
        break;
    case kGameEventTurnStarted: {
        // A carried unit stands on no tile of its own, so its fog flag is left as it is. The
        // duration of 0 switches the others at once, without a fade.
        if (transportingUnit == nullptr) {
            if (HexTile* tile = getTile()) {
                setIsHiddenByFogOfWar(tile->getHasFogOfWar(), 0.0f);
            }
        }
        // An argument of 1 ends the handling here: the fog is brought up to date, but nothing is
        // refilled and no flight turn is taken.
        if (message.getArg1() == 1) {
            break;
        }
        // The refill does not ask whose turn starts, so units of each side are refilled at the
        // start of any player's turn. It runs before the flight turn is taken, so fillActionPoints
        // still sees the turns left from before.
        refillForNewTurn();
        const auto* turn = dynamic_cast<const PlayerMessage*>(&message);
        auto* airplane = dynamic_cast<AirplaneComponent*>(airplaneComp);
        // A flight turn is taken only when the owner's own turn starts. A message that is not a
        // PlayerMessage casts to null and takes none.
        if (airplane != nullptr && turn != nullptr && turn->getPlayer() == player && message.getArg1() <= 0) {
            airplane->reduceTurnsLeft(1);
        }
        break;
    }
    case kGameEventTurnEnded:
        if (getIsSelected()) {
            scheduleTask(TaskData(kTaskTap));
        }
        scheduleTask(TaskData(kTaskClearFuelWarning));
        break;
    case kGameEventUnitUnselected:
    case kGameEventMovementFinished:
        if (getContext() != nullptr) {
            // With the plotted path gone, selectNextMovementTile starts again from the unit's own
            // tile.
            getContext()->set("unit.path", nullptr);
        }
        break;
    case kGameEventUnitDestroyed:
    case kGameEventUnitRemoved: {
        const auto* about = dynamic_cast<const UnitMessage*>(&message);
        // The event also arrives for other units, and those messages are passed over.
        if (about == nullptr || about->getUnit() != this) {
            break;
        }
        // The sight tiles are cleared while the context and its list are still there. Disposal
        // waits for a message of its own, so the unit is not taken apart in the middle of handling
        // this event.
        forgetSightTiles();
        GameEventDispatcher::sharedInstance()->sendAsyncMessage(new UnitMessage(kGameEventDisposeUnit, 0, 0, this));
        break;
    }
    case kGameEventCombatEnded: {
        const auto* combat = dynamic_cast<const UnitInteractionMessage*>(&message);
        if (combat == nullptr || combat->getActiveUnit() == nullptr) {
            break;
        }
        // Picks the opponent from this unit's point of view: the one attacked when its own side
        // attacked, otherwise the attacker. The unit need not have taken part in the fight itself;
        // counterFire sorts out whether it may answer and copes with a null target.
        Unit* target = combat->getActiveUnit()->getPlayer() == player ? combat->getPassiveUnit()
                                                                        : combat->getActiveUnit();
        counterFire(target);
        break;
    }
    case kGameEventDisposeUnit: {
        const auto* about = dynamic_cast<const UnitMessage*>(&message);
        if (about != nullptr && about->getUnit() == this) {
            disposeUnit();
        }
        break;
    }
    default:
        break;
    }
}

kite::KTArray* Unit::getSightRangeTiles()
{
    // The list lives in the context under this key and not in a field, so a unit without a context
    // has none.
    return getContext() != nullptr ? dynamic_cast<kite::KTArray*>(getContext()->get("unit.sightrange")) : nullptr;
}

void Unit::forgetSightTiles()
{
    kite::KTArray* tiles = getSightRangeTiles();
    if (tiles == nullptr) {
        return;
    }
    for (unsigned int i = 0; i < tiles->count(); ++i) {
        if (auto* tile = dynamic_cast<HexTile*>(tiles->objectAtIndex(i))) {
            // Without this the tiles would go on counting the unit among those that see them.
            tile->setIsSeenByUnit(this, false);
        }
    }
}

void Unit::disposeUnit()
{
    delete impactSpots;
    impactSpots = nullptr;
    // After this the unit has no map, so getTile returns null and getRulesGrid gives no grid.
    if (map != nullptr) {
        map->release();
        map = nullptr;
    }
    dispose();
    // Disposing dropped every component.
    squadLeaderComp = nullptr;
    // With this pointer null, getAiState falls back to the stored aiState.
    aiStateComp = nullptr;
}

HexGrid* Unit::getRulesGrid()
{
    return map != nullptr ? map->getGrid() : nullptr;
}

IOrderMatch* Unit::getOrderMatch() const
{
    return MapMatch::of(map);
}

int Unit::getSideIndex()
{
    // A unit without an owner counts as side -1, the same value its record gets as player index.
    return player != nullptr ? player->getPlayerIndex() : -1;
}

bool Unit::mayAttack(Unit* target)
{
    // The null test has to come first, because the id is read from the target. The rules are asked
    // for the owner's side and not for the player on turn, which lets counterFire use this out of
    // turn. The three questions below follow the same pattern.
    return target != nullptr &&
           OrderRules::attack(*getOrderMatch(), getSideIndex(), unitId, target->getID()) == OrderRules::Verdict::kAllowed;
}

bool Unit::isCaptureTarget(Unit* building)
{
    return building != nullptr && OrderRules::captureTarget(*getOrderMatch(), getSideIndex(), unitId,
                                                            building->getID()) == OrderRules::Verdict::kAllowed;
}

bool Unit::isBoardTarget(Unit* transporter)
{
    return transporter != nullptr && OrderRules::boardTarget(*getOrderMatch(), getSideIndex(), unitId,
                                                             transporter->getID()) == OrderRules::Verdict::kAllowed;
}

bool Unit::isSupplyTarget(Unit* target)
{
    return target != nullptr && OrderRules::supplyTarget(*getOrderMatch(), getSideIndex(), unitId,
                                                         target->getID()) == OrderRules::Verdict::kAllowed;
}

bool Unit::isInReplay() const
{
    return map != nullptr && map->isReplaying();
}

// Fires back at an attacker out of turn, when the unit's type fires automatically.
void Unit::counterFire(Unit* target)
{
    // A counterFireTarget already set means a shot is still pending; a second one would overwrite
    // the retained pointer and lose its reference. Units on turn, carried units and units in a
    // replay do not fire back either.
    if (getIsMyTurn() || combatComp == nullptr || !getUnitData().combat.hasAutoFire || transportingUnit != nullptr ||
        isInReplay() || Utility::isUIBlocked() || target == nullptr || counterFireTarget != nullptr) {
        return;
    }
    // The fight that raised the event may have cost either unit its last health, so both are
    // checked.
    if (!mayAttack(target) || currentHealth < 1 || target->getCurrentHealth() < 1) {
        return;
    }
    if (map != nullptr) {
        // The camera goes to the tile halfway between the two units: positions (100, 40) and (300,
        // 80) give the point (200, 60).
        const kite::KTPoint middle = (getPosition() + target->getPosition()) * 0.5f;
        const kite::KTPoint coordinates = map->getTileCoordinates(middle.x, middle.y);
        HexTile* tile = map->getTile(static_cast<int>(coordinates.x), static_cast<int>(coordinates.y));
        if (tile != nullptr) {
            map->runAction(map->moveCameraToTile(tile, 1.0f, true));
        }
    }
    // From here on each way out has to lower the block count exactly once: the branch for a
    // computer's unit does it below, and the delayed shot does it in antiAirCounterPlane.
    Utility::incrementBlockCount();
    counterFireTarget = target;
    // The target may be disposed of before a delayed shot is fired, so it is retained until
    // releaseCounterFireTarget.
    counterFireTarget->retain();
    Player* targetOwner = target->getPlayer();
    // Against a computer's unit the shot is ordered within this call; against others it waits for
    // the scheduler.
    if (targetOwner != nullptr && targetOwner->getIsAI()) {
        attackCounterFireTarget(true);
        releaseCounterFireTarget();
        Utility::decrementBlockCount();
        return;
    }
    // The wait follows the animation speed: a value of 0.4 gives 0.3 seconds, and without a
    // context the delay is 0.
    const float delay = 0.75f * (getContext() != nullptr ? getContext()->getFloat("animation.speed") : 0.0f);
    kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&Unit::antiAirCounterPlane), this, delay, false);
}

void Unit::antiAirCounterPlane(float)
{
    // The callback takes itself off the scheduler first, so one counter fire gives one shot.
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&Unit::antiAirCounterPlane), this);
    attackCounterFireTarget(false);
    releaseCounterFireTarget();
    Utility::decrementBlockCount();
}

void Unit::attackCounterFireTarget(bool atOnce)
{
    // Health is checked again, since it may have changed during the delay. When either unit is out
    // of health no order is given, but the callers still release the target and the block.
    if (counterFireTarget != nullptr && currentHealth >= 1 && counterFireTarget->getCurrentHealth() >= 1) {
        UnitOrders::give(UnitOrders::of(Order::kAttack, unitId, counterFireTarget->getID()),
                         OrderGiving::match(atOnce));
    }
}

void Unit::releaseCounterFireTarget()
{
    if (counterFireTarget != nullptr) {
        // The field is cleared before the release, so code that runs while the target is being
        // destroyed no longer finds it here.
        Unit* target = counterFireTarget;
        counterFireTarget = nullptr;
        target->release();
    }
}

void Unit::setPlayer(Player* owner)
{
    player = owner;
    // The previous owner is overwritten too, so a caller who still needs the former one has to set
    // it again after this call.
    previousPlayer = owner;
}

bool Unit::getIsMyTurn()
{
    kite::KTObject* active = Utility::getApplicationContext()->get("active.player");
    // The null test matters for a unit without an owner: with no active player, two null pointers
    // would otherwise compare as equal.
    return active != nullptr && active == player;
}

bool Unit::getIsSelected()
{
    return getContext() != nullptr && getContext()->get("active.selection") == this;
}

HexTile* Unit::getTile() const
{
    return map != nullptr ? map->getTile(getMapPositionX(), getMapPositionY()) : nullptr;
}

const UnitData& Unit::getUnitData() const
{
    // Valid ids run from 0 to sUnitDataSize - 1. Any other id, or a table that is not set, reads
    // the empty record, so the getters below need no check of their own.
    if (sUnitData == nullptr || templateId < 0 || templateId >= sUnitDataSize) {
        return emptyUnitData();
    }
    return sUnitData[templateId];
}

UnitCategory Unit::getCategory()
{
    return static_cast<UnitCategory>(getUnitData().category);
}

std::string Unit::getName() const
{
    return getUnitData().name;
}

int Unit::getMaxHealth()
{
    return getUnitData().maxHealth;
}

int Unit::getMaxFuel() const
{
    return getUnitData().maxFuel;
}

int Unit::getFuelPerSupply() const
{
    return getUnitData().fuelPerSupply;
}

bool Unit::consumesFuel()
{
    return getUnitData().consumesFuel;
}

float Unit::getHealthDamageRatio()
{
    return getUnitData().healthDamageRatio;
}

int Unit::getAttackMode()
{
    return getUnitData().attackMode;
}

int Unit::getSightRange()
{
    // Unlike the plain type values around it, sight is worked out by the rules, which are told
    // whether this is an aircraft in flight.
    return UnitRules::sightRange(this, nullptr, UnitRules::isFlyingAircraft(this));
}

float Unit::getSpeed() const
{
    return getUnitData().speed;
}

int Unit::getMovementCost(int tileCategory)
{
    // A category outside the table gives -1, which cannot be mistaken for a cost of 0.
    if (tileCategory < 0 || tileCategory >= sTileCategoriesSize) {
        return -1;
    }
    return getUnitData().getMovementCost(tileCategory);
}

bool Unit::getIsTransportable() const
{
    return getUnitData().isTransportable;
}

bool Unit::getCanCamouflage(bool) const
{
    return getUnitData().canCamouflage;
}

bool Unit::getAutoCamouflage() const
{
    return getUnitData().autoCamouflage;
}

bool Unit::getCanFortify(bool) const
{
    return getUnitData().canFortify;
}

bool Unit::getCanOccupy() const
{
    return getUnitData().canOccupy;
}

bool Unit::getCanCapture() const
{
    return getUnitData().canCapture;
}

bool Unit::getIsOccupiable() const
{
    return getUnitData().isOccupiable;
}

bool Unit::getIsCapturable() const
{
    return getUnitData().isCapturable;
}

bool Unit::isATInfantry() const
{
    return getUnitData().isATInfantry;
}

int Unit::getFortifyOffsetX() const
{
    return getUnitData().fortifyOffsetX;
}

int Unit::getFortifyOffsetY() const
{
    return getUnitData().fortifyOffsetY;
}

int Unit::getFlagOffsetX() const
{
    return getUnitData().flagOffsetX;
}

int Unit::getFlagOffsetY() const
{
    return getUnitData().flagOffsetY;
}

float Unit::getImpactDuration() const
{
    return getUnitData().impactDuration;
}

int Unit::getImpactSpotCount() const
{
    return getUnitData().impactSpotCount;
}

// The type stores effect numbers plus one, so that 0 means none.
int Unit::getHapticEffectShoot() const
{
    // A stored 0 comes out as -1 and a stored 1 as effect 0. The three getters below shift their
    // numbers the same way.
    return getUnitData().hapticEffectShoot - 1;
}

int Unit::getHapticEffectMove() const
{
    return getUnitData().hapticEffectMove - 1;
}

int Unit::getHapticEffectImpact() const
{
    return getUnitData().hapticEffectImpact - 1;
}

int Unit::getHapticEffectDeath() const
{
    return getUnitData().hapticEffectDeath - 1;
}

void Unit::setCurrentHealth(int health)
{
    // The upper bound is kept at 0 or more because std::clamp is undefined when the bounds cross.
    // With a maximum of 10, 13 gives 10 and -2 gives 0.
    currentHealth = std::clamp(health, 0, std::max(0, getMaxHealth()));
}

void Unit::fillHealth()
{
    currentHealth = getMaxHealth();
}

void Unit::setCurrentFuel(int fuel)
{
    // The computer never runs dry.
    if (player != nullptr && player->hasComputerAllowances()) {
        // The requested amount is ignored for such an owner, even when it comes from a saved
        // record.
        currentFuel = getMaxFuel();
        return;
    }
    currentFuel = std::clamp(fuel, 0, std::max(0, getMaxFuel()));
}

void Unit::fillFuel()
{
    currentFuel = getMaxFuel();
}

void Unit::fillActionPoints()
{
    // A landed aircraft with no turns left stays on the ground.
    if (airplaneComp != nullptr && airplaneComp->isLanded() && airplaneComp->getTurnsLeft() <= 0) {
        // canMove does not look at action points, so a count of zero is what holds the aircraft
        // back.
        currentActionPoints = 0;
        return;
    }
    currentActionPoints = maxActionPoints;
}

bool Unit::canMove()
{
    // Answers whether the unit can move in principle: alive, not a base, and with fuel if its type
    // burns any. Whether the action points suffice is a separate matter for the caller.
    if (currentHealth < 1 || isBase()) {
        return false;
    }
    return !(consumesFuel() && currentFuel <= 0);
}

bool Unit::isBase()
{
    return UnitRules::isBase(this);
}

void Unit::refillForNewTurn()
{
    fillActionPoints();
    // Unarmed units cast to null and are passed over.
    if (auto* weapon = dynamic_cast<AbstractAttack*>(combatComp)) {
        weapon->fillNumAttacks();
    }
    if (auto* stock = dynamic_cast<SupplyComponent*>(supplyComp); stock != nullptr && isBase()) {
        stock->setCurrentSupplyLoad(stock->getCurrentSupplyLoad());
    }
    currentNumTransports = 0;
    scheduleTask(TaskData(kTaskRefresh));
}

void Unit::setGoldDropRate()
{
    const UnitData& data = getUnitData();
    goldDropChance = data.goldDropChance;
    goldDropMin = data.goldDropMin;
    goldDropMax = data.goldDropMax;
}

void Unit::setHiddenFlag(bool& flag, bool hidden, float duration)
{
    if (flag == hidden) {
        return;
    }
    // The flag has to change before the fade, since fadeOut and fadeIn look at all the flags
    // together. If the fog lifts from a unit that a script also hides, fadeIn finds the script
    // flag and shows nothing. An unchanged flag returned above, so no running fade is restarted.
    flag = hidden;
    if (hidden) {
        fadeOut(duration);
    } else {
        fadeIn(duration);
    }
}

void Unit::setIsHiddenByFogOfWar(bool hidden, float duration)
{
    setHiddenFlag(hiddenByFogOfWar, hidden, duration);
}

void Unit::setIsHiddenByCamouflage(bool hidden, float duration)
{
    setHiddenFlag(hiddenByCamouflage, hidden, duration);
}

void Unit::setIsHiddenByScript(bool hidden, float duration)
{
    setHiddenFlag(hiddenByScript, hidden, duration);
}

void Unit::setIsHiddenInTransporter(bool hidden, float duration)
{
    setHiddenFlag(hiddenInTransporter, hidden, duration);
}

void Unit::setIsVisibleForTask(bool visible, float duration)
{
    if (visibleForTask == visible) {
        return;
    }
    // Works the other way round from the hidden flags. When the override ends, fadeOut hides the
    // unit only if one of the four reasons still holds.
    visibleForTask = visible;
    if (visible) {
        fadeIn(duration);
    } else {
        fadeOut(duration);
    }
}

bool Unit::getIsHidden()
{
    // The override beats all four flags, the one for the transporter included.
    if (visibleForTask) {
        return false;
    }
    return hiddenByCamouflage || hiddenByFogOfWar || hiddenByScript || hiddenInTransporter;
}

bool Unit::isSeenBySideOnTurn()
{
    // Tested before the override, so cargo stays unseen even while an action shows it; getIsHidden
    // gives the override the last word instead.
    if (transportingUnit != nullptr || hiddenInTransporter) {
        return false;
    }
    // An action shows a unit from the fog while it runs.
    return visibleForTask || (!hiddenByScript && Utility::isUnitVisisble(this));
}

kite::KTNode* Unit::getDrawableNode()
{
    BaseVisualComponent* drawable = getPrimaryDrawable();
    return drawable != nullptr ? drawable->getDrawable() : nullptr;
}

void Unit::fadeOut(float duration)
{
    const bool anyHidden = hiddenByCamouflage || hiddenByFogOfWar || hiddenByScript || hiddenInTransporter;
    // This is also reached when the override ends on a unit that nothing hides, and then it must
    // stay visible.
    if (!anyHidden || visibleForTask) {
        return;
    }
    // A building fades only when camouflaged. Hidden for another reason alone, it takes the other
    // branch and just changes its layer.
    if (hiddenByCamouflage || getCategory() != UNIT_CATEGORY_BUILDING) {
        if (kite::KTNode* node = getDrawableNode()) {
            // Both kinds of fade are stopped, or an earlier fade in would run alongside this one
            // and the two would fight over the opacity.
            node->stopActionByTag(kFadeOutTag);
            node->stopActionByTag(kFadeInTag);
            if (duration != 0.0f) {
                // The node is hidden only after the fade has reached opacity 0; hiding it first
                // would make the unit vanish at once.
                kite::KTAction* fade =
                    kite::KTSequence::createWithTwoActions(kite::KTFadeTo::create(duration, 0), kite::KTHide::create());
                fade->setTag(kFadeOutTag);
                node->runAction(fade);
            } else {
                // The opacity is cleared along with the visibility, so that a later timed fade in
                // starts from nothing and does not begin at full strength.
                if (auto* rgba = dynamic_cast<kite::KTNodeRGBA*>(node)) {
                    rgba->setOpacity(0);
                }
                node->setVisible(false);
            }
        }
    } else {
        // A building stays drawn under the fog, below the fog layer.
        setLayer(2);
        scheduleTask(TaskData(kTaskReorder));
    }
    // Sent even when there is no drawable node, so the task handlers learn of the change in either
    // case.
    scheduleTask(TaskData(kTaskFadeOut, duration, 0.0f));
}

void Unit::fadeIn(float duration)
{
    const bool anyHidden = hiddenByCamouflage || hiddenByFogOfWar || hiddenByScript || hiddenInTransporter;
    // The exact opposite of the test in fadeOut: for any state of the flags one of the two methods
    // acts and the other returns.
    if (anyHidden && !visibleForTask) {
        return;
    }
    if (kite::KTNode* node = getDrawableNode()) {
        node->stopActionByTag(kFadeOutTag);
        node->stopActionByTag(kFadeInTag);
        // Comes before the fade, since a rising opacity on a hidden node would not be seen.
        node->setVisible(true);
        if (duration != 0.0f) {
            kite::KTAction* fade = kite::KTFadeTo::create(duration, 255);
            fade->setTag(kFadeInTag);
            node->runAction(fade);
        } else if (auto* rgba = dynamic_cast<kite::KTNodeRGBA*>(node)) {
            // At once, as a hiding without time: the next frame already shows the unit.
            rgba->setOpacity(255);
        }
    }
    scheduleTask(TaskData(kTaskFadeIn, duration, 0.0f));
    if (getCategory() == UNIT_CATEGORY_BUILDING) {
        // Brings a building back up from layer 2, where fadeOut puts it; the reorder task makes
        // the new layer known.
        setLayer(5);
        scheduleTask(TaskData(kTaskReorder));
    }
}

void Unit::setTransportingUnit(Unit* carrier)
{
    transportingUnit = carrier;
    // Boarding sets the flag directly, without a fade. A null carrier leaves the flag as it is, so
    // showing the unit again is up to setIsHiddenInTransporter.
    if (carrier != nullptr) {
        hiddenInTransporter = true;
    }
}

bool Unit::getUnCamouflageStarted()
{
    auto* camouflage = dynamic_cast<UnitCamouflage*>(getComponent("camouflage"));
    return camouflage != nullptr && camouflage->getUncamouflageStarted();
}

void Unit::setIsSpottedByPlayer(Player* spotter)
{
    // Once per side: the saved count is a single byte.
    if (spotter != nullptr && std::find(spottedByPlayers.begin(), spottedByPlayers.end(),
                                        spotter->getPlayerIndex()) == spottedByPlayers.end()) {
        // The index is stored instead of the pointer, which is the form the saved record takes
        // over.
        spottedByPlayers.push_back(spotter->getPlayerIndex());
    }
}

bool Unit::wasAlreadySpottedByPlayer()
{
    auto* active = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    if (active == nullptr) {
        return false;
    }
    return std::find(spottedByPlayers.begin(), spottedByPlayers.end(), active->getPlayerIndex()) !=
           spottedByPlayers.end();
}

void Unit::setSquadLeaderComp(Component* component)
{
    // The component list holds the component; the leader component may move on to another unit,
    // so it leaves the dispatcher only when it is dropped for good (SquadLeader does that).
    Component* old = squadLeaderComp;
    if (old == component) {
        return;
    }
    // The field changes before the old component is removed, so code called during the removal
    // already sees the new one. Passing null just drops the old component.
    squadLeaderComp = component;
    if (old != nullptr) {
        removeTaskHandler(old);
        removeComponent(old);
    }
    if (component != nullptr) {
        addComponent(component);
    }
}

void Unit::setAiStateComp(Component* component)
{
    Component* old = aiStateComp;
    if (old == component) {
        return;
    }
    aiStateComp = component;
    if (old != nullptr) {
        removeTaskHandler(old);
        // Unlike with a squad leader component, the old state's own removeComponent is called as
        // well. That comes before the list lets go of it, while the object is sure to exist.
        old->removeComponent();
        removeComponent(old);
    }
    if (component != nullptr) {
        addComponent(component);
    }
}

int Unit::getAiState() const
{
    // A state component that is attached knows better than the stored number, which comes from a
    // loaded record and serves while there is none.
    if (auto* state = dynamic_cast<IUnitAiState*>(aiStateComp)) {
        return state->getAiState();
    }
    return aiState;
}

Component* Unit::getSquadLeaderCompFromLeader() const
{
    // A unit with its own leader component answers for itself. A member asks its leader for that
    // leader's own component, so the search goes one step and cannot run in a circle.
    if (squadLeaderComp != nullptr) {
        return squadLeaderComp;
    }
    return squadLeader != nullptr ? squadLeader->getSquadLeaderComp() : nullptr;
}

void Unit::removeReinforcements(int typeId)
{
    // Duplicates are kept: a type removed twice is listed twice, and
    // removeReinforcementsFromRemovedList takes back one entry per call.
    removedReinforcements.push_back(typeId);
}

void Unit::removeReinforcementsFromRemovedList(int typeId)
{
    auto found = std::find(removedReinforcements.begin(), removedReinforcements.end(), typeId);
    if (found != removedReinforcements.end()) {
        removedReinforcements.erase(found);
    }
}

void Unit::sortImpactSpots()
{
    // The list is built once and then kept, so later changes to the size or anchor do not alter it
    // until disposeUnit drops it.
    if (impactSpots != nullptr) {
        return;
    }
    impactSpots = new std::vector<kite::KTPoint>();
    const UnitData& data = getUnitData();
    // The smaller number wins, so a stated count of 5 with only 3 spots listed reads 3.
    const int count = std::min<int>(data.impactSpotCount, static_cast<int>(data.impactSpots.size()));
    const kite::KTSize size = getContentSize();
    const kite::KTPoint anchor = getAnchorPoint();
    // The spots are given relative to the anchor but sorted by their distance from the content's
    // origin, hence this shift. With a size of 100 by 80 and an anchor of 0.5, 0.5 the offset is
    // (50, 40), and the spot (-10, 5) is sorted as (40, 45).
    const kite::KTPoint offset(size.width * anchor.x, size.height * anchor.y);
    for (int i = 0; i < count; ++i) {
        const ImpactSpot& spot = data.impactSpots[static_cast<size_t>(i)];
        impactSpots->push_back(kite::KTPoint(spot.x, spot.y) + offset);
    }
    // Squared distances give the same order as real ones without a root: (40, 45) counts as 3625.
    // Spots equally far away keep their order from the type.
    std::stable_sort(impactSpots->begin(), impactSpots->end(), [](const kite::KTPoint& a, const kite::KTPoint& b) {
        return a.x * a.x + a.y * a.y < b.x * b.x + b.y * b.y;
    });
    // Takes the shift back once the order is settled, so (40, 45) becomes (-10, 5) again.
    for (kite::KTPoint& spot : *impactSpots) {
        spot = spot + offset * -1.0f;
    }
}

std::vector<Unit*> Unit::calculateEnemyUnitsInSightRange()
{
    std::vector<Unit*> enemies;
    kite::KTArray* tiles = getSightRangeTiles();
    // Without a stored sight range the result is simply empty.
    if (tiles == nullptr) {
        return enemies;
    }
    for (unsigned int i = 0; i < tiles->count(); ++i) {
        auto* tile = dynamic_cast<HexTile*>(tiles->objectAtIndex(i));
        if (tile == nullptr) {
            continue;
        }
        for (IMapUnit* standing : tile->getUnits()) {
            auto* other = dynamic_cast<Unit*>(standing);
            // Each unit on the tile is considered, not just the first. A unit without an owner
            // counts as an enemy to one that has an owner.
            if (other != nullptr && other->getPlayer() != player) {
                enemies.push_back(other);
            }
        }
    }
    return enemies;
}

} // namespace ashvale

namespace ashvale {

namespace {

// The existing tiles of the unit's own tile and the six around it, its own first.
std::vector<HexTile*> neighbourhoodOf(const Unit* unit)
{
    std::vector<HexTile*> tiles;
    HexMap* map = unit->getMap();
    if (map == nullptr) {
        return tiles;
    }
    PathFinder::forEachTileInRange(unit->getMapPositionX(), unit->getMapPositionY(), 1, [&](int x, int y) {
        // Positions beyond the edge of the map have no tile, so a unit at the border gets fewer
        // than seven.
        if (HexTile* tile = map->getTile(x, y)) {
            tiles.push_back(tile);
        }
    });
    return tiles;
}

} // namespace

bool Unit::getIsSurrounded(bool sameOwner, bool skipFlying)
{
    return UnitRules::isSurrounded(this, sameOwner, skipFlying);
}

bool Unit::hasSpaceAroundIt(int typeId)
{
    for (HexTile* tile : neighbourhoodOf(this)) {
        // The unit's own tile is looked at too, but does not count while the unit stands on it. A
        // cost of 0 is accepted; a negative one rules the tile out for that type.
        if (!tile->hasUnits() && tile->getCost(typeId) >= 0) {
            return true;
        }
    }
    return false;
}

std::vector<HexTile*> Unit::getFireTilesFrom(int column, int row, bool includeOrigin)
{
    std::vector<HexTile*> tiles;
    for (HexCell* cell : FireRange::cellsFrom(this, column, row, includeOrigin)) {
        // The cast is unchecked and relies on the cells of this unit's grid being HexTile objects.
        tiles.push_back(static_cast<HexTile*>(cell));
    }
    return tiles;
}

bool Unit::nextTo(Unit* unit)
{
    for (HexTile* tile : neighbourhoodOf(this)) {
        // Only the first unit on each tile is compared, so one further down on a shared tile is
        // not found. The unit's own tile is included, and a null argument gives false.
        if (unit != nullptr && tile->getFirstUnit() == unit) {
            return true;
        }
    }
    return false;
}

namespace {

// The tiles a unit could fire at from where it stands.
std::vector<HexTile*> fireCandidatesOf(Unit* unit)
{
    // Without a tile there is nothing to fire from; the empty list makes both attack tests below
    // answer false.
    return unit->getTile() != nullptr ? unit->getFireTilesFrom(unit->getMapPositionX(), unit->getMapPositionY(), true)
                                      : std::vector<HexTile*>();
}

} // namespace

bool Unit::canAttackEnemy(Unit* enemy)
{
    auto* weapon = dynamic_cast<AbstractAttack*>(combatComp);
    // A single round is not enough: this test, canAttackEnemyInRange and getAlert share the limit
    // of 2, so a change to one concerns the others.
    if (enemy == nullptr || enemy->getPlayer() == player || weapon == nullptr || weapon->getCurrentAmmunition() < 2 ||
        weapon->getFiringRange() < 1) {
        return false;
    }
    for (HexTile* tile : fireCandidatesOf(this)) {
        auto* first = dynamic_cast<Unit*>(tile->getFirstUnit());
        // Only the first unit on a tile can be hit, so an enemy standing behind another on the
        // same tile does not count.
        if (first != nullptr && first->getID() == enemy->getID()) {
            return true;
        }
    }
    return false;
}

bool Unit::canAttackEnemyInRange()
{
    auto* weapon = dynamic_cast<AbstractAttack*>(combatComp);
    if (weapon == nullptr || weapon->getCurrentAmmunition() < 2 || weapon->getFiringRange() < 1) {
        return false;
    }
    for (HexTile* tile : fireCandidatesOf(this)) {
        auto* first = dynamic_cast<Unit*>(tile->getFirstUnit());
        // The unit's own tile is among the candidates, so finding itself there must not count. One
        // enemy is enough to end the search.
        if (first != nullptr && first != this && first->getPlayer() != player) {
            return true;
        }
    }
    return false;
}

std::vector<IMapUnit*> Unit::getCargo()
{
    // The list is held in a local because both iterators have to come from the same vector; two
    // calls would return two separate ones.
    const std::vector<Unit*> loaded = getLoadedUnits();
    return std::vector<IMapUnit*>(loaded.begin(), loaded.end());
}

int Unit::getSupplyLoad()
{
    auto* stock = dynamic_cast<SupplyComponent*>(supplyComp);
    // A result of 0 can mean an empty stock or no stock at all.
    return stock != nullptr ? stock->getCurrentSupplyLoad() : 0;
}

std::vector<Unit*> Unit::getLoadedUnits() const
{
    // The carried units know their carrier; the transport component keeps the same list.
    std::vector<Unit*> loaded;
    // This walks the whole unit list, so the result is ordered by rising id and not by boarding
    // order as in the transport component.
    for (const auto& entry : unitList) {
        if (entry.second != nullptr && entry.second->getTransportingUnit() == this) {
            loaded.push_back(entry.second);
        }
    }
    return loaded;
}

Unit* Unit::getOccupiedBy()
{
    if (!getIsOccupiable() || transportComp == nullptr) {
        return nullptr;
    }
    std::vector<Unit*> loaded = getLoadedUnits();
    // A building counts as occupied only when full. With a capacity of 2, one unit aboard gives
    // null and two give the one with the lower id. The test for an empty list covers a capacity of
    // 0, where the hold is full with nobody in it.
    const bool full = static_cast<int>(loaded.size()) >= getUnitData().maxTransportLoad;
    return full && !loaded.empty() ? loaded.front() : nullptr;
}

bool Unit::checkForSupplyAvailability(bool withSupplyLoad)
{
    return UnitRules::needsSupply(this, withSupplyLoad);
}

bool Unit::checkForAlert()
{
    return getAlert() != UNIT_ALERT_NONE;
}

UnitAlert Unit::getAlert()
{
    // Alerts are raised only during the owner's turn. The checks below run in a fixed order and
    // the first match wins, so a unit short of both ammunition and fuel reports ammunition.
    if (player == nullptr || !getIsMyTurn()) {
        return UNIT_ALERT_NONE;
    }
    auto* weapon = dynamic_cast<AbstractAttack*>(combatComp);
    if (weapon != nullptr && weapon->getCurrentAmmunition() < 2) {
        return UNIT_ALERT_AMMUNITION;
    }
    auto* stock = dynamic_cast<SupplyComponent*>(supplyComp);
    if (stock != nullptr && stock->getCurrentSupplyLoad() < 2) {
        return UNIT_ALERT_SUPPLIES;
    }
    // Fuel is low at a fifth of the maximum or less: with a maximum of 50, 10 raises the alert and
    // 11 does not.
    if (consumesFuel() && static_cast<float>(getMaxFuel()) * 0.2f >= static_cast<float>(currentFuel)) {
        return UNIT_ALERT_FUEL;
    }
    // The same condition under which fillActionPoints gives the aircraft no points.
    if (airplaneComp != nullptr && airplaneComp->isLanded() && airplaneComp->getTurnsLeft() <= 0) {
        return UNIT_ALERT_FLIGHT_TURNS;
    }
    return UNIT_ALERT_NONE;
}

void Unit::refillEverything()
{
    // Fills stores and health only. Action points and attacks are left to refillForNewTurn, and
    // flight turns to applySupply.
    if (auto* weapon = dynamic_cast<AbstractAttack*>(combatComp)) {
        weapon->fillAmmunition();
    }
    if (consumesFuel()) {
        fillFuel();
    }
    if (auto* stock = dynamic_cast<SupplyComponent*>(supplyComp)) {
        stock->fillSupplyLoad();
    }
    fillHealth();
    scheduleTask(TaskData(kTaskRefresh));
}

int Unit::getSupplyPackagesNeededToRestore()
{
    return UnitRules::supplyPackagesNeeded(this);
}

int Unit::getInstantSupplySinglePackageCosts()
{
    return OrderPrices::price(Order::kSupplyPackage, this, -1);
}

int Unit::getInstantSupplyFillPackageCosts()
{
    return OrderPrices::price(Order::kSupplyFill, this, -1);
}

void Unit::performInstantSupplySingle()
{
    buySupply(false);
}

void Unit::performInstantSupplyFill()
{
    buySupply(true);
}

void Unit::buySupply(bool fill)
{
    // The rules work out the state after the purchase and applySupply writes it. Charging the
    // price is not part of this method.
    applySupply(UnitRules::boughtSupply(this, fill));
    if (airplaneComp != nullptr) {
        airplaneComp->resetWarnings();
    }
}

void Unit::applySupply(const SupplyPackage& after)
{
    // The package holds final values, not amounts to add: a health of 7 sets the health to 7. The
    // setters for health, fuel and supply load still keep to their limits.
    setCurrentHealth(after.health);
    if (consumesFuel()) {
        setCurrentFuel(after.fuel);
    }
    if (auto* weapon = dynamic_cast<AbstractAttack*>(combatComp)) {
        weapon->setCurrentAmmunition(after.ammunition);
    }
    if (auto* stock = dynamic_cast<SupplyComponent*>(supplyComp)) {
        stock->setCurrentSupplyLoad(after.targetLoad);
    }
    if (airplaneComp != nullptr && after.fillsFlight) {
        airplaneComp->fillTurnsLeft();
    }
}

int Unit::getNextTileX(int column, int direction)
{
    // Directions form a ring from 0 to 7: 0 raises the row, 2 raises the column, 4 and 6 lower
    // them, and the odd numbers change both. Direction 3 from column 5, row 5 leads to column 6,
    // row 4. Other numbers leave the column as it is.
    if (direction >= 1 && direction <= 3) {
        return column + 1;
    }
    if (direction >= 5 && direction <= 7) {
        return column - 1;
    }
    return column;
}

int Unit::getNextTileY(int row, int direction)
{
    // Pairs with getNextTileX; the two have to agree on the numbering, or diagonal steps would
    // land on the wrong tile.
    if (direction == 0 || direction == 1 || direction == 7) {
        return row + 1;
    }
    if (direction >= 3 && direction <= 5) {
        return row - 1;
    }
    return row;
}

void Unit::selectNextMovementTile(int direction)
{
    Context* context = getContext();
    if (context == nullptr || map == nullptr) {
        return;
    }
    auto* current = dynamic_cast<Path*>(context->get("unit.path"));
    int column = getMapPositionX();
    int row = getMapPositionY();
    // A path already plotted is continued from its goal, so repeated steps lengthen the route;
    // otherwise the step starts at the unit's own tile.
    if (current != nullptr && current->getHasPath() && current->getPathSize() >= 1) {
        column = current->getTargetTile()->getMapPositionX();
        row = current->getTargetTile()->getMapPositionY();
    }
    const int x = getNextTileX(column, direction);
    const int y = getNextTileY(row, direction);
    HexTile* tile = map->getTile(x, y);
    // A step beyond the edge of the map leaves the plotted path as it was.
    if (tile == nullptr) {
        return;
    }
    // The first attempt respects other units. Only when it gives no path within reach does the
    // second one ignore them.
    for (bool ignoreUnits : {false, true}) {
        Path* path = Path::createPathToTargetTile(this, x, y, true, true, ignoreUnits, 1);
        // A path that uses up all the points is still allowed: with 6 points a cost of 6 passes
        // and 7 does not.
        if (path == nullptr || !path->getHasPath() || path->getPathCost() > currentActionPoints) {
            continue;
        }
        // The old path's marks are dealt with before the new path replaces it in the context.
        if (current != nullptr) {
            current->markPath();
            current->unmarkPath();
        }
        context->set("unit.path", path);
        // For a path that ignores units only the goal tile is marked, not the way there.
        if (ignoreUnits) {
            tile->select(HexTile::kSelectPathGoal);
        } else {
            path->markPath();
        }
        map->runAction(map->moveCameraToTile(tile, 1.0f, true));
        return;
    }
}

void Unit::selectNextUnitToAttack(Unit* unit, int)
{
    auto* players = dynamic_cast<kite::KTArray*>(Utility::getApplicationContext()->get("player.list"));
    // The target is looked for only through the player at index 1, so a shorter list gives no
    // target.
    auto* second = players != nullptr && players->count() > 1 ? dynamic_cast<Player*>(players->objectAtIndex(1))
                                                               : nullptr;
    Unit* target = second != nullptr ? second->getNextAttackableUnit(unit, 0) : nullptr;
    HexTile* tile = target != nullptr ? target->getTile() : nullptr;
    if (tile == nullptr || map == nullptr) {
        return;
    }
    map->runAction(map->moveCameraToTile(tile, 1.0f, true));
    if (auto* first = dynamic_cast<Unit*>(tile->getFirstUnit())) {
        first->scheduleTask(TaskData(kTaskTap));
    }
}

SerializableUnit Unit::toSerializable()
{
    SerializableUnit record;
    record.unitId = unitId;
    record.templateId = templateId;
    record.playerIndex = player != nullptr ? player->getPlayerIndex() : -1;
    record.health = currentHealth;
    record.fuel = currentFuel;
    record.actionPoints = currentActionPoints;
    auto* stock = dynamic_cast<SupplyComponent*>(supplyComp);
    record.supplyLoad = stock != nullptr ? stock->getCurrentSupplyLoad() : 0;
    record.numTransports = currentNumTransports;
    record.missionId = missionId;
    record.isFortified = isFortified;
    record.isCamouflaged = isCamouflaged;
    record.killedUnits = killedUnits;
    // A carried unit is recorded by its carrier's id with -1, -1 as position. fromSerializable
    // tells the two cases apart by the carrier id alone, where -1 means standing on the map.
    if (transportingUnit != nullptr) {
        record.carrierId = transportingUnit->getID();
        record.column = -1;
        record.row = -1;
    } else {
        record.carrierId = -1;
        record.column = getMapPositionX();
        record.row = getMapPositionY();
    }
    record.squadId = squadId;
    record.aiState = getAiState();
    if (auto* leader = dynamic_cast<ISquadLeader*>(squadLeaderComp)) {
        // Without a script tile the record keeps its default coordinates.
        if (HexTile* scriptTile = leader->getScriptTile()) {
            record.scriptTileColumn = scriptTile->getMapPositionX();
            record.scriptTileRow = scriptTile->getMapPositionY();
        }
    }
    // fromSerializable reads the list back under the same condition, so the two tests have to stay
    // alike.
    if (getAutoCamouflage()) {
        record.spottedBy = spottedByPlayers;
    }
    record.removedReinforcements = removedReinforcements;
    record.attackableByAI = attackableByAI;
    // The components add their own fields: ammunition, attacks, turns in the air.
    scheduleTask(UnitSorageTaskData(kTaskSaveState, &record));
    // The task above carries a pointer to the local record, so handlers have to fill it during
    // that call. The player comes after it, when the record is complete.
    if (player != nullptr) {
        player->viewRecord(record);
    }
    return record;
}

void Unit::fromSerializable(const SerializableUnit& record)
{
    auto* players = dynamic_cast<kite::KTArray*>(Utility::getApplicationContext()->get("player.list"));
    Player* owner = nullptr;
    // An index of -1 or one past the end leaves the owner null, which makes the unit neutral. The
    // sign is tested before the cast, because -1 as unsigned would be a huge number.
    if (players != nullptr && record.playerIndex >= 0 &&
        static_cast<unsigned int>(record.playerIndex) < players->count()) {
        owner = dynamic_cast<Player*>(players->objectAtIndex(static_cast<unsigned int>(record.playerIndex)));
    }
    // The unit changes players only when the owner differs, so an unchanged one is not entered
    // twice. It leaves the old player before joining the new one.
    if (owner != player) {
        if (player != nullptr) {
            player->removeUnit(this, false);
        }
        if (owner != nullptr) {
            owner->addUnit(this);
        }
        setPlayer(owner);
        setPreviousPlayer(owner);
        // A restored capture shows the owner of the record, not the one the building had since.
        UnitDisplay::showOwner(this, owner != nullptr ? owner->getFraction() : PLAYER_FRACTION_NEUTRAL);
    }
    // Health and fuel come after the owner, since setCurrentFuel asks the player about allowances.
    // Both are also limited by the unit type, so the template has to be set beforehand.
    setCurrentHealth(record.health);
    setCurrentFuel(record.fuel);
    currentActionPoints = record.actionPoints;
    currentNumTransports = record.numTransports;
    isFortified = record.isFortified;
    isCamouflaged = record.isCamouflaged;
    killedUnits = record.killedUnits;
    missionId = record.missionId;
    squadId = record.squadId;
    aiState = record.aiState;
    if (auto* stock = dynamic_cast<SupplyComponent*>(supplyComp)) {
        stock->setCurrentSupplyLoad(record.supplyLoad);
    }
    // A former leader brought back by a replay hands its script tile to the squad's leader now.
    auto* leader = dynamic_cast<ISquadLeader*>(squadLeaderComp);
    if (leader == nullptr && squadLeader != nullptr) {
        leader = dynamic_cast<ISquadLeader*>(squadLeader->getSquadLeaderComp());
    }
    // A coordinate of -1 means that no script tile was recorded, and the leader keeps the one it
    // has.
    if (leader != nullptr && map != nullptr && record.scriptTileColumn != -1 && record.scriptTileRow != -1) {
        leader->setScriptTile(map->getTile(record.scriptTileColumn, record.scriptTileRow));
    }

    // A unit moved off its tile since the record was taken no longer stands there.
    if (HexTile* previous = getTile()) {
        // Has to happen before the map position changes, because getTile looks the tile up by that
        // position.
        previous->removeUnit(this);
    }
    if (record.carrierId == -1) {
        if (map != nullptr) {
            setPosition(map->getPixelCoordinates(static_cast<float>(record.column), static_cast<float>(record.row)));
        }
        // The pixel position set above only places the drawing. getTile goes by the map position,
        // so this must come before the unit is added to its tile.
        setMapPosition(record.column, record.row);
        if (HexTile* tile = getTile()) {
            tile->addUnit(this);
        }
        // A unit that was taken off the map, as the other branch does with cargo, is attached
        // again. The fade in shows it at once unless a hidden flag is still set.
        if (getParent() == nullptr && map != nullptr) {
            map->addChild(this);
            fadeIn(0.0f);
        }
        scheduleTask(TaskData(kTaskReorder));
        transportingUnit = nullptr;
    } else {
        // Cargo is only taken off the map here. Joining it to its carrier is left to
        // TransportComponent::placeAboard, which needs the carrier's hold.
        removeFromParentAndCleanup(false);
        setMapPosition(-1, -1);
    }
    if (getAutoCamouflage()) {
        spottedByPlayers = record.spottedBy;
    }
    removedReinforcements = record.removedReinforcements;
    attackableByAI = record.attackableByAI;
    // The task takes a pointer that may be written through, so it gets a copy and the caller's
    // record stays unchanged.
    SerializableUnit copy = record;
    scheduleTask(UnitSorageTaskData(kTaskLoadState, &copy));
    // The refresh comes last, when the unit and its components hold the restored values.
    scheduleTask(TaskData(kTaskRefresh));
}

} // namespace ashvale
