/*
 * Builds units from the type table and ends them again. createPoolUnitWithUnitTemplate makes the
 * part that needs no player or position, either ahead of time for the spawn pool or on demand.
 * createPlayerUnitWithUnitTemplate then gives such a unit its ID, place and player, adds the
 * components its type calls for and announces it. createPlayerUnitsWithUnitTemplate does this for
 * a group, looking for a tile or a carrier for each unit. destroyUnit and removeUnit both finish
 * in endUnit and differ in the event sent and in who clears the tile.
 */
#include "game/units/UnitFactory.h"

#include <algorithm>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/KTLog.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/TaskData.h"
#include "game/model/UnitData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/core/UnitDisplay.h"
#include "game/units/CalculateFireRange.h"
#include "game/units/CalculateSightRange.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/InteractionRange.h"
#include "game/model/PathFinder.h"
#include "game/units/HandleNewMapSelection.h"
#include "game/units/AirplaneAnimation.h"
#include "game/units/AirplaneComponent.h"
#include "game/units/BomberAttack.h"
#include "game/units/BuyComponent.h"
#include "game/units/DeathAnimation.h"
#include "game/units/DeathSound.h"
#include "game/units/InfantryDeath.h"
#include "game/units/ReorderComponent.h"
#include "game/units/SingleSpriteComponent.h"
#include "game/units/SupplyComponent.h"
#include "game/units/TransportComponent.h"
#include "game/units/Unit.h"
#include "game/units/UnitAttack.h"
#include "game/units/UnitAttackable.h"
#include "game/units/UnitCamouflage.h"
#include "game/units/UnitCaptor.h"
#include "game/units/UnitDeath.h"
#include "game/units/UnitFortify.h"
#include "game/units/UnitMovement.h"
#include "game/units/UnitSelection.h"
#include "game/units/UnitSpawnPool.h"
#include "game/units/UnitSupplier.h"
#include "game/units/UnitSupplyable.h"
#include "game/units/UnitTransportable.h"
#include "game/units/UnitTransporter.h"

namespace ashvale {

UnitFactory::UnitFactory() : spawnPool(UnitSpawnPool::create())
{
    // The factory keeps its own reference to the pool for as long as it lives; the destructor
    // returns it.
    spawnPool->retain();
}

UnitFactory::~UnitFactory()
{
    spawnPool->release();
}

UnitFactory* UnitFactory::sharedInstance()
{
    // Built on the first call and shared by every later one, so all callers draw on the same spawn
    // pool.
    static UnitFactory instance;
    return &instance;
}

// Returns a unit that carries the reference from its creation, which the caller must release or
// hand on. An unknown type or a failed init gives nullptr. The unit has no player, ID or ability
// components yet; createPlayerUnitWithUnitTemplate adds those, which is what lets one pooled unit
// serve any side.
Unit* UnitFactory::createPoolUnitWithUnitTemplate(int typeId)
{
    // Valid types run from 0 to sUnitDataSize - 1: with a table of 40 types, 39 passes and 40 is
    // logged and refused.
    if (sUnitData == nullptr || typeId < 0 || typeId >= sUnitDataSize) {
        kite::KTLog("Error: %s", ("no unit type " + std::to_string(typeId)).c_str());
        return nullptr;
    }
    auto* unit = new Unit();
    if (!unit->init()) {
        unit->release();
        return nullptr;
    }
    const UnitData& data = sUnitData[typeId];
    Context* context = unit->getContext();
    context->setString(Context::CONTEXT_KEY_MOVEMENT_SOUND, data.soundMove.c_str());
    context->setString(Context::CONTEXT_KEY_ATTACK_SOUND, data.soundAttack.c_str());
    context->setString(Context::CONTEXT_KEY_IMPACT_SOUND, data.soundImpact.c_str());
    context->setString(Context::CONTEXT_KEY_INFANTRY_IMPACT_SOUND, data.soundImpactInfantry.c_str());
    context->setString(Context::CONTEXT_KEY_ATTACK_ANIMATION, data.combat.attackAnimation.c_str());
    context->setString(Context::CONTEXT_KEY_DEATH_SOUND, data.soundDeath.c_str());
    context->setInt("unit.interactionmode", -1);

    unit->setPlayer(nullptr);
    // The type and the maximum action points go in before the fill calls, so that the limits are
    // in place when the values are filled.
    unit->setTemplateID(typeId);
    unit->setMaxActionPoints(data.maxActionPoints);
    unit->fillActionPoints();
    unit->fillFuel();
    unit->fillHealth();
    unit->setGoldDropRate();
    // The map turns by 10 degrees; units stand upright on it.
    unit->setRotation(-10.0f);

    SingleSpriteComponent* drawable =
        SingleSpriteComponent::createComponentForObject(unit, 0, "drawable", data.spriteName.c_str());
    unit->addComponent(drawable);
    unit->setPrimaryDrawable(drawable);
    unit->addComponent(Component::createComponentForObject<CalculateSightRange>(unit, -1, nullptr));
    unit->addComponent(Component::createComponentForObject<UnitSupplyable>(unit, 0, nullptr));
    // Buildings get no UnitMovement and lie on layer 2, while everything else can move and lies on
    // layer 5.
    if (data.category != UNIT_CATEGORY_BUILDING) {
        unit->setLayer(5);
        unit->addComponent(Component::createComponentForObject<UnitMovement>(unit, 0, nullptr));
    } else {
        unit->setLayer(2);
    }
    unit->sortImpactSpots();
    return unit;
}

// Returns an autoreleased unit, or nullptr if the type is unknown or init fails. The caller does
// not release it, and must retain it to keep it for longer.
Unit* UnitFactory::createPlayerUnitWithUnitTemplate(int unitId, int typeId, int playerIndex, int column, int row,
                                                    int squadId, int aiState)
{
    // A pooled unit comes with the pool's reference, a fresh one with its creation's.
    Unit* unit = spawnPool->getAndRemove(typeId);
    if (unit == nullptr) {
        unit = createPoolUnitWithUnitTemplate(typeId);
    }
    if (unit == nullptr) {
        return nullptr;
    }
    unit->autorelease();

    unit->enableEvents();
    // The position must be set before addAbilityComponents: a base measures its distance to
    // airfields from it, and an airplane looks at its tile to decide whether it starts landed.
    unit->setMapPosition(column, row);
    unit->setID(unitId);
    unit->setSquadId(squadId);
    unit->setAiState(aiState);
    Unit::addUnitToUnitList(unit, unitId);
    // An index of -1 assigns no player, and neither does one outside the list: with two players, 0
    // and 1 are assigned and 2 is skipped without an error.
    if (playerIndex != -1) {
        auto* players = dynamic_cast<kite::KTArray*>(Utility::getApplicationContext()->get("player.list"));
        if (players != nullptr && playerIndex >= 0 && static_cast<unsigned int>(playerIndex) < players->count()) {
            unit->setPlayer(dynamic_cast<Player*>(players->objectAtIndex(static_cast<unsigned int>(playerIndex))));
        }
    }
    addAbilityComponents(unit);

    // Announced only now, so that handlers of the task and listeners to the event meet a unit with
    // its ID, player and components in place.
    unit->scheduleTask(TaskData(kTaskUnitCreated));
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventUnitCreated, column, row, unit));
    return unit;
}

// Components by the unit type's flags, in the order that sets their priorities' ties.
void UnitFactory::addAbilityComponents(Unit* unit)
{
    const UnitData& data = unit->getUnitData();
    // Only a building with a supply load counts as a base here and gets the buy component and the
    // flag. Another unit with a supply load still gets the stock from addFeatureSupply.
    const bool isBase = data.maxSupplyLoad != 0 && data.category == UNIT_CATEGORY_BUILDING;
    // A type without ammunition gets neither an interaction range nor an attack component.
    if (data.combat.maxAmmunition != 0) {
        unit->addComponent(Component::createComponentForObject<InteractionRange>(unit, 1, nullptr));
        addFeatureAttack(unit, data.combat);
    }
    if (data.maxSupplyLoad != 0) {
        addFeatureSupply(unit);
    }
    if (data.maxTransportLoad != 0) {
        addFeatureTransporter(unit);
    }
    if (data.isTransportable) {
        addFeatureTransportable(unit);
    }
    if (isBase) {
        addFeatureBuy(unit);
    }
    if (data.category == UNIT_CATEGORY_AIRPLANES) {
        // Landed on an airfield, airborne elsewhere; the look follows without animating.
        if (AirplaneComponent* airplane = AirplaneComponent::createAirplaneComponentForUnit(unit, 0, "airplane")) {
            unit->addComponent(airplane);
            unit->setAirplaneComp(airplane);
            airplane->fillTurnsLeft();
            // A unit created without a tile, as when it goes straight into a carrier, takes the
            // airborne branch.
            HexTile* tile = unit->getTile();
            if (tile != nullptr && tile->isAirfield()) {
                airplane->land();
            } else {
                airplane->takeOff();
            }
            if (AirplaneAnimation* animation =
                    AirplaneAnimation::createComponentForAirplane(unit, data.spriteName, 2, "airplane_animation")) {
                unit->addComponent(animation);
                // Must follow land or takeOff, since it copies the state they have just set.
                animation->setLandedInstantly(airplane->isLanded());
            }
        }
    }
    unit->addComponent(UnitDisplay::createGoldAnimation(unit));
    unit->addComponent(UnitDisplay::createMarker(unit));
    addFeatureAttackable(unit);
    unit->addComponent(Component::createComponentForObject<DeathSound>(unit, 0, nullptr));
    unit->addComponent(Component::createComponentForObject<UnitDeath>(unit, 0, nullptr));
    // The death animation is one or the other: infantry has its own, built from the sprite name,
    // and all other categories share DeathAnimation.
    if (data.category == UNIT_CATEGORY_INFANTRY) {
        unit->addComponent(InfantryDeath::createForUnit(unit, data.spriteName, 2, nullptr));
    } else {
        unit->addComponent(Component::createComponentForObject<DeathAnimation>(unit, 0, nullptr));
    }
    unit->addComponent(Component::createComponentForObject<UnitSelection>(unit, 0, nullptr));
    unit->addComponent(Component::createComponentForObject<HandleNewMapSelection>(unit, 1, nullptr));
    if (data.canCapture) {
        addFeatureCapture(unit);
    }
    if (isBase) {
        unit->addComponent(UnitDisplay::createFlag(unit));
    }
    if (data.canFortify) {
        addFeatureFortify(unit);
    }
    if (data.canCamouflage || data.autoCamouflage) {
        addFeatureCamouflage(unit, data.spriteName);
    }
    unit->addComponent(ReorderComponent::createComponentForUnit(unit, 0, nullptr));
}

void UnitFactory::addFeatureAttack(Unit* unit, const CombatUnitData& combat)
{
    // The mode picks exactly one attack component, so a unit never has both BomberAttack and
    // UnitAttack.
    if (unit->getAttackMode() == 2) {
        unit->addComponent(Component::createComponentForObject<BomberAttack>(unit, 0, nullptr));
    } else {
        unit->addComponent(Component::createComponentForObject<UnitAttack>(unit, 0, nullptr));
    }
    // A firing range of 0 leaves out CalculateFireRange, though the unit still has its attack
    // component.
    if (combat.firingRange >= 1) {
        unit->addComponent(Component::createComponentForObject<CalculateFireRange>(unit, 0, nullptr));
    }
}

void UnitFactory::addFeatureCamouflage(Unit* unit, const std::string& spriteName)
{
    unit->addComponent(UnitCamouflage::createCamouflageComponent(unit, spriteName, 2, "camouflage"));
}

// Creates the stock, attaches it and fills it. If the stock cannot be created the unit gets no
// UnitSupplier either, since that would have nothing to give out.
void UnitFactory::addFeatureSupply(Unit* unit)
{
    SupplyComponent* stock = SupplyComponent::createSupplyComponentForUnit(unit, 0, "supply");
    if (stock == nullptr) {
        return;
    }
    unit->addComponent(stock);
    unit->setSupplyComp(stock);
    stock->fillSupplyLoad();
    HexMap* map = HexMap::currentMap;
    // A base scans the whole map once, at creation, and registers the airfield tiles near it for
    // landing. An airfield at distance 2 is added and one at distance 3 is not. Tiles that become
    // airfields later are not picked up here.
    if (unit->isBase() && map != nullptr) {
        for (int x = 0; x < map->getMapWidth(); ++x) {
            for (int y = 0; y < map->getMapHeight(); ++y) {
                HexTile* tile = map->getTile(x, y);
                if (tile != nullptr && tile->isAirfield() &&
                    PathFinder::getDistance(unit->getMapPositionX(), unit->getMapPositionY(), x, y) <= 2) {
                    stock->addLandingTile(tile);
                }
            }
        }
    }
    unit->addComponent(Component::createComponentForObject<UnitSupplier>(unit, 0, nullptr));
}

// The hold is attached and registered on the unit before UnitTransporter is created. Later,
// hasRoom reads it through getTransportComp, so a unit without a hold never counts as a carrier.
void UnitFactory::addFeatureTransporter(Unit* unit)
{
    TransportComponent* hold = TransportComponent::createTransportComponentForUnit(unit, 0, "transport");
    if (hold == nullptr) {
        return;
    }
    unit->addComponent(hold);
    unit->setTransportComp(hold);
    unit->addComponent(Component::createComponentForObject<UnitTransporter>(unit, 0, "transporter"));
}

void UnitFactory::addFeatureTransportable(Unit* unit)
{
    unit->addComponent(Component::createComponentForObject<UnitTransportable>(unit, 0, "transportable"));
}

void UnitFactory::addFeatureBuy(Unit* unit)
{
    unit->addComponent(BuyComponent::createBuyComponent(unit, 0, "buy"));
}

void UnitFactory::addFeatureAttackable(Unit* unit)
{
    unit->addComponent(Component::createComponentForObject<UnitAttackable>(unit, 0, nullptr));
}

void UnitFactory::addFeatureCapture(Unit* unit)
{
    unit->addComponent(Component::createComponentForObject<UnitCaptor>(unit, 0, "capture_captor"));
}

void UnitFactory::addFeatureFortify(Unit* unit)
{
    unit->addComponent(Component::createComponentForObject<UnitFortify>(unit, 0, "fortify"));
}

// Fills the pool ahead of time, so that later spawns of this type skip the building of the common
// part. A count of 3 adds three units; a type that cannot be built adds none, and a count of 0 or
// less does nothing.
void UnitFactory::prepareNewUnits(int typeId, int count)
{
    for (int i = 0; i < count; ++i) {
        Unit* unit = createPoolUnitWithUnitTemplate(typeId);
        if (unit != nullptr) {
            // The pool's reference becomes the only one: the unit is free.
            spawnPool->add(unit);
            unit->release();
        }
    }
}

// A carrier with room takes a spawned unit aboard; a full one counts as an occupied tile.
static bool hasRoom(Unit* carrier)
{
    auto* hold = carrier != nullptr ? dynamic_cast<TransportComponent*>(carrier->getTransportComp()) : nullptr;
    return hold != nullptr && hold->hasSpace();
}

// Returns the wanted tile if it can take the unit, otherwise a free tile at the smallest radius
// that has one, or nullptr if there is no map or no fitting tile. typeId must already be a valid
// index, because the table is read here without a check; createPlayerUnitsWithUnitTemplate makes
// sure of that.
HexTile* UnitFactory::findSpawnTile(int typeId, int column, int row) const
{
    HexMap* map = HexMap::currentMap;
    if (map == nullptr) {
        return nullptr;
    }
    const bool transportable = sUnitData[typeId].isTransportable;
    if (HexTile* wanted = map->getTile(column, row)) {
        auto* first = dynamic_cast<Unit*>(wanted->getFirstUnit());
        // Two ways to accept the wanted tile: a transportable unit may board a carrier with room
        // there, whatever the tile's cost, or the tile is empty and its cost for this type is not
        // negative. A negative cost rules a tile out.
        if ((transportable && hasRoom(first)) ||
            (!wanted->hasUnits() && wanted->getCost(typeId) >= 0)) {
            return wanted;
        }
    }
    // Past this radius every tile of the map has been looked at.
    const int maxRadius = map->getMapWidth() + map->getMapHeight();
    for (int radius = 1; radius <= maxRadius; ++radius) {
        HexTile* found = nullptr;
        PathFinder::forEachTileInRange(column, row, radius, [&](int x, int y) {
            // The walk over the range cannot be broken off, so once a tile is found the remaining
            // calls return at once and the first match stands.
            if (found != nullptr) {
                return;
            }
            HexTile* tile = map->getTile(x, y);
            // Away from the wanted tile only empty tiles count; a carrier with room further out is
            // not boarded.
            if (tile != nullptr && !tile->hasUnits() && tile->getCost(typeId) >= 0) {
                found = tile;
            }
        });
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

// Creates up to count units around the given tile and returns those that were made, so the result
// may be shorter than count. An unknown type gives an empty list.
std::vector<Unit*> UnitFactory::createPlayerUnitsWithUnitTemplate(int count, int typeId, int playerIndex, int column,
                                                                  int row, int squadId, int aiState)
{
    std::vector<Unit*> created;
    if (sUnitData == nullptr || typeId < 0 || typeId >= sUnitDataSize) {
        return created;
    }
    for (int i = 0; i < count; ++i) {
        // Searched anew for each unit, because the one before may have taken the tile or the last
        // place in the carrier. With two places left in a carrier on the wanted tile, the first
        // two of three transportable units board it and the third gets a free tile nearby.
        HexTile* tile = findSpawnTile(typeId, column, row);
        if (tile == nullptr) {
            kite::KTLog("Warning: %s", ("no free tile for unit type " + std::to_string(typeId)).c_str());
            // If one unit finds no place, the next of the same type would not either, so the loop
            // ends here; a unit that merely fails to be created is skipped instead.
            break;
        }
        auto* carrier = dynamic_cast<Unit*>(tile->getFirstUnit());
        // findSpawnTile returns an occupied tile only for boarding, and only at the wanted
        // position, so a carrier with room there means that the unit goes aboard.
        const bool intoCarrier = tile->getMapPositionX() == column && tile->getMapPositionY() == row &&
                                 hasRoom(carrier);
        Unit* unit = nullptr;
        if (intoCarrier) {
            // Created at -1, -1 because a carried unit does not stand on a tile of its own;
            // placeAboard then puts it into the carrier.
            unit = createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), typeId, playerIndex, -1, -1, squadId,
                                                    aiState);
            if (unit != nullptr) {
                TransportComponent::placeAboard(unit, carrier);
            }
        } else {
            unit = createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), typeId, playerIndex,
                                                    tile->getMapPositionX(), tile->getMapPositionY(), squadId, aiState);
        }
        if (unit == nullptr) {
            continue;
        }
        // Hidden at once, then shown with 0.5 if the tile is clear of fog or it is the unit's own
        // turn. For a unit put aboard, the carrier's tile decides.
        unit->setIsHiddenByFogOfWar(true, 0.0f);
        if (!tile->getHasFogOfWar() || unit->getIsMyTurn()) {
            unit->setIsHiddenByFogOfWar(false, 0.5f);
        }
        unit->scheduleTask(TaskData(kTaskRefresh));
        unit->scheduleTask(TaskData(kTaskHudFadeOut, 0.0f, 0.0f));
        created.push_back(unit);
    }
    return created;
}

// The shared end of a unit. Its place in the unit list is cleared first, so handlers of the task
// and the event no longer find it by ID, though the message still carries the unit itself. A
// caller that needs the unit afterwards should hold a reference, as UnitDeath::scheduleSelfDestroy
// does.
void UnitFactory::endUnit(Unit* unit, int event)
{
    Unit::nullUnitInUnitList(unit->getID());
    unit->scheduleTask(TaskData(kTaskUnitRemoved));
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(event, 0, 0, unit));
    // Turned on whatever its state was, so that touch input does not stay blocked after the unit
    // is gone.
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->setDispatchEvents(true);
}

// Does not take the unit off its tile, so the caller must do that first, as UnitDeath does with
// leaveMap. Null is ignored.
void UnitFactory::destroyUnit(Unit* unit)
{
    if (unit != nullptr) {
        endUnit(unit, kGameEventUnitDestroyed);
    }
}

// Takes the unit off the map without a death: it clears the tile itself, skips units that have
// none, and sends the removed event in place of the destroyed one. Cargo is not dealt with here.
void UnitFactory::removeUnit(Unit* unit)
{
    if (unit == nullptr) {
        return;
    }
    if (HexTile* tile = unit->getTile()) {
        tile->removeUnit(unit);
    }
    endUnit(unit, kGameEventUnitRemoved);
}

} // namespace ashvale
