/*
 * Runs the purchase of a unit at a base, from the reinforcement button to the placed unit. The
 * button task stores the unit type, marks the tiles where it may arrive and turns on buy mode; the
 * next tap is then checked against those tiles, the unit table and the player's gold before an
 * order is given. The marked tiles are retained in a shared list, and clearTargets unmarks and
 * releases them whenever the purchase ends, restarts or the component goes away. Refusals are
 * shown on the HUD.
 */
#include "game/units/BuyComponent.h"
#include "game/units/UnitOrders.h"
#include "game/model/OrderRules.h"

#include <algorithm>

#include "engine/base/KTLog.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGlobalHud.h"
#include "game/core/TapTaskData.h"
#include "game/core/TaskData.h"
#include "game/model/UnitData.h"
#include "game/core/UnitMessage.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/units/IMatchScene.h"
#include "game/units/Player.h"
#include "game/sound/SoundSystem.h"
#include "game/units/SupplyComponent.h"
#include "game/units/Unit.h"
#include "game/units/UnitFactory.h"
#include "game/model/UnitUtils.h"

namespace ashvale {

namespace {

// The order matters: an icon's index here is added to the first unload marker to get its own
// marker.
const char* const kUnboardIcons[] = {"iconUnboardInfantryActive", "iconUnboardATInfantryActive",
                                     "iconUnboardArtileryActive", "iconUnboardAntiAirActive",
                                     "iconUnboardTankActive",       "iconUnboardTruckActive"};
const float kFadeInTime = 0.5f;

} // namespace

BuyComponent::BuyComponent() : owner(nullptr), chosenUnitType(0), buyMode(false) {}

BuyComponent::~BuyComponent()
{
    clearTargets();
}

BuyComponent* BuyComponent::createBuyComponent(Unit* unit, int priority, const char* name)
{
    auto* component = new BuyComponent();
    if (!component->initForObject(unit, priority, name)) {
        component->release();
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool BuyComponent::initForObject(GameObject* object, int priority, const char* name)
{
    // Set before the base class is initialised, and cleared again if that fails.
    owner = dynamic_cast<Unit*>(object);
    if (owner == nullptr || !Component::initForObject(object, priority, name)) {
        owner = nullptr;
        return false;
    }
    for (TaskIdentifier task : {kTaskTileTapped, kTaskSelected, kTaskUnselected, kTaskInteractionButton,
                                kTaskInteractionModeLeft, kTaskMovementFinished}) {
        owner->addTaskHandler(task, this);
    }
    return true;
}

void BuyComponent::removeComponent()
{
    buyMode = false;
    clearTargets();
}

// The icon "iconUnboardTankActive" has index 4 and gives the first unload marker plus 4. An
// unknown name falls back to the first marker.
int BuyComponent::getPlacementMarker(const std::string& iconName)
{
    for (int i = 0; i < 6; ++i) {
        if (iconName == kUnboardIcons[i]) {
            return HexTile::kSelectUnloadFirst + i;
        }
    }
    return HexTile::kSelectUnloadFirst;
}

void BuyComponent::handleTask(const TaskData& task)
{
    switch (task.getTaskId()) {
    case kTaskInteractionButton:
        // The first argument is the button's tag, the second the unit type. Tags outside the
        // reinforcement range are ignored and leave a running purchase alone.
        if (task.getArg1() < kFirstReinforcementTag || task.getArg1() > kLastReinforcementTag) {
            break;
        }
        // Drops the marks of an earlier choice before the type changes, so that the list holds
        // only tiles for the new one.
        clearTargets();
        chosenUnitType = task.getArg2();
        calculateAvailableTiles();
        buyMode = true;
        break;
    case kTaskTileTapped: {
        HexMap* map = owner->getMap();
        const auto* tap = dynamic_cast<const TapTaskData*>(&task);
        // A tap is marked as taken only when a unit was bought. A tap that another handler has
        // already taken ends the purchase instead.
        if (buyMode && tap != nullptr && !tap->isTaken()) {
            // The placed unit has the selection: the tap is the purchase's.
            if (handleTargetSelection(chosenUnitType,
                                      map != nullptr ? map->getTile(task.getArg1(), task.getArg2()) : nullptr)) {
                tap->take();
            }
        } else {
            buyMode = false;
            clearTargets();
        }
        break;
    }
    case kTaskUnselected:
    case kTaskMovementFinished:
    case kTaskInteractionModeLeft:
        buyMode = false;
        clearTargets();
        break;
    case kTaskSelected:
        clearTargets();
        break;
    default:
        break;
    }
}

bool BuyComponent::suppliesAirplanes(Unit* base)
{
    auto* supply = dynamic_cast<SupplyComponent*>(base->getSupplyComp());
    return supply != nullptr && supply->getCanSupplyAirplanes();
}

std::vector<HexTile*> BuyComponent::findPlacementTiles(Unit* base, int unitType)
{
    std::vector<HexTile*> tiles;
    HexMap* map = base->getMap();
    if (map == nullptr) {
        return tiles;
    }
    // The order rules decide which places are allowed; cells that are not tiles of the map are
    // dropped.
    for (HexCell* cell : OrderRules::placesToBuy(map->getGrid(), base, unitType)) {
        if (auto* tile = dynamic_cast<HexTile*>(cell)) {
            tiles.push_back(tile);
        }
    }
    return tiles;
}

void BuyComponent::calculateAvailableTiles()
{
    int marker = HexTile::kSelectLandingField;
    // A base that supplies airplanes marks landing fields whatever the type. For other bases the
    // type's icon picks the marker, and the range check keeps an unknown type from reading outside
    // the table.
    if (!suppliesAirplanes(owner)) {
        marker = chosenUnitType >= 0 && chosenUnitType < sUnitDataSize
                     ? getPlacementMarker(sUnitData[chosenUnitType].unboardIcon)
                     : HexTile::kSelectUnloadFirst;
    }
    for (HexTile* tile : findPlacementTiles(owner, chosenUnitType)) {
        // Paired with the release in clearTargets, which is why tiles enter and leave the list
        // only through these two methods.
        tile->retain();
        targets.push_back(tile);
        tile->select(marker);
    }
}

void BuyComponent::clearTargets()
{
    for (HexTile* tile : targets) {
        tile->deselect(HexTile::kSelectLandingField);
        // The marker in use is not stored, so every kind that calculateAvailableTiles can set is
        // removed.
        for (int kind = HexTile::kSelectUnloadFirst; kind <= HexTile::kSelectUnloadLast; ++kind) {
            tile->deselect(kind);
        }
        tile->release();
    }
    targets.clear();
}

void BuyComponent::refuse(const char* textKey)
{
    // Without a HUD on screen the refusal passes silently.
    if (IGlobalHud* hud = IGlobalHud::shown()) {
        hud->showRefusal(textKey);
    }
}

// Returns true only when the unit stands on the map. The checks run from the tile to the type to
// the price, because the price is looked up by a type that must be in the table.
bool BuyComponent::handleTargetSelection(int unitType, HexTile* tile)
{
    if (tile == nullptr || std::find(targets.begin(), targets.end(), tile) == targets.end()) {
        // The purchase ends unpaid with the base's selection; the player learns where units arrive.
        refuse("T_SUBTITLE_REINFORCEMENT_TILE");
        return false;
    }
    Player* player = owner->getPlayer();
    // A type the unit table lacks has no price and no unit to place: nothing is charged.
    if (unitType < 0 || unitType >= sUnitDataSize) {
        kite::KTLog("Error: BuyComponent: unit type %d is not in the unit table", unitType);
        refuse("T_SUBTITLE_REINFORCEMENT_FAILED");
        return false;
    }
    const int price = UnitUtils::getPrice(unitType);
    // The gold may have gone since the purchase began.
    if (player != nullptr && player->getCombinedGold() < price) {
        refuse("T_POPUP_OUT_OF_GOLD_PURCHASEZERO");
        buyMode = false;
        clearTargets();
        return false;
    }
    clearTargets();
    const int column = tile->getMapPositionX();
    const int row = tile->getMapPositionY();
    // The door asks the order rules, makes the unit and pays for it once it stands on the map.
    Order order = UnitOrders::of(Order::kBuy, Unit::getNextUnitID(), -1, column, row);
    order.unitType = unitType;
    order.side = player != nullptr ? player->getPlayerIndex() : -1;
    const OrderGiving giving = player != nullptr && player->getIsAI() ? OrderGiving::computer() : OrderGiving();
    // The order carries the new unit's id, so the unit can be fetched by it afterwards. A refused
    // order and a unit that cannot be found both end as a failed purchase.
    Unit* unit = UnitOrders::give(order, giving) ? Unit::getUnitByID(order.unitId) : nullptr;
    if (unit == nullptr) {
        buyMode = false;
        refuse("T_SUBTITLE_REINFORCEMENT_FAILED");
        return false;
    }
    // The purchase is over; the taps below hand the selection to the new unit.
    buyMode = false;
    const bool infantry = unit->getCategory() == UNIT_CATEGORY_INFANTRY;
    // Other units are first hidden at once so that the next call can fade them in over half a
    // second; infantry appears immediately and gets its own task below.
    if (!infantry) {
        unit->setIsHiddenByFogOfWar(true, 0.0f);
    }
    unit->setIsHiddenByFogOfWar(false, infantry ? 0.0f : kFadeInTime);
    unit->scheduleTask(TaskData(kTaskRefresh));
    if (IGlobalHud::shown() != nullptr) {
        if (IMatchScene* scene = IMatchScene::running()) {
            scene->setControlerActive(false);
        }
    }
    SoundSystem::sharedInstance()->playSound("kaching");
    // The base gets the tap on the new unit's tile first, then the unit gets its own tap.
    owner->scheduleTask(TaskData(kTaskTileTappedWhileSelected, column, row));
    unit->scheduleTask(TaskData(kTaskTap));
    if (infantry) {
        unit->scheduleTask(TaskData(kTaskInfantryPlaced));
    }
    // Sent last, with the price paid, when the unit is placed and its tasks are scheduled.
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventUnitBought, price, 0, unit));
    return true;
}

} // namespace ashvale
