/*
 * Keeps an aircraft's remaining turns in the air and its landed state, and turns them into fuel
 * warnings, landings and take-offs. Tasks of the owning unit arrive in handleTask, which looks for
 * the nearest free landing tile, weighs its distance against the action points left and schedules
 * further tasks on the same unit. The landing and take-off tasks it schedules come back to this
 * handler, which then changes the landed flag and the layer. Turns are spent apart from this, in
 * reduceTurnsLeft, and loading derives the landed flag from the tile.
 */
#include "game/units/AirplaneComponent.h"

#include "game/core/TaskData.h"
#include "game/core/UnitSorageTaskData.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/model/PathFinder.h"
#include "game/model/UnitRules.h"
#include "game/units/Player.h"
#include "game/units/AirplaneAnimation.h"
#include "game/model/SerializableUnit.h"
#include "game/units/SupplyComponent.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// Start value of the search: since a tile must be nearer than this to be chosen, it also stands
// for "none found".
const int kNoAirfield = 500;
const int kLandingMarker = 25;

// Null for a task of any other class, so that saving and loading skip it.
SerializableUnit* recordOf(const TaskData& task)
{
    const auto* storage = dynamic_cast<const UnitSorageTaskData*>(&task);
    return storage != nullptr ? storage->getSerializableUnit() : nullptr;
}

bool isAircraft(IMapUnit* unit)
{
    auto* other = dynamic_cast<Unit*>(unit);
    return other != nullptr && other->getAirplaneComp() != nullptr;
}

} // namespace

AirplaneComponent::AirplaneComponent()
    : owner(nullptr), nearestFriendlyAirfield(nullptr), turnsLeft(1), airfieldDistance(0), landed(true),
      isAlreadyWarned(false), map(nullptr)
{
}

AirplaneComponent::~AirplaneComponent()
{
    if (map != nullptr) {
        map->release();
    }
}

AirplaneComponent* AirplaneComponent::createAirplaneComponentForUnit(Unit* unit, int priority, const char* name)
{
    auto* component = new AirplaneComponent();
    if (!component->initAirplaneComponentForUnit(unit, priority, name)) {
        component->release();
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool AirplaneComponent::initAirplaneComponentForUnit(Unit* unit, int priority, const char* name)
{
    // The map is retained and the handlers are added only after the base class has accepted the
    // unit; the destructor copes with a map that was never set.
    if (unit == nullptr || !Component::initForObject(unit, priority, name)) {
        return false;
    }
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    owner = unit;
    // Each of these tasks has its case in handleTask; a new case there needs its task added here.
    for (TaskIdentifier task : {kTaskSelected, kTaskMovementStarted, kTaskEnteredTile, kTaskMovementFinished,
                                kTaskRefresh, kTaskAirplaneLands, kTaskAirplaneTakesOff, kTaskSaveState,
                                kTaskLoadState}) {
        owner->addTaskHandler(task, this);
    }
    return true;
}

void AirplaneComponent::land()
{
    landed = true;
    owner->setLayer(5);
}

void AirplaneComponent::takeOff()
{
    landed = false;
    owner->setLayer(7);
}

int AirplaneComponent::getMaxTurns()
{
    // The type's fuel counts an aircraft's turns in the air.
    return owner->getMaxFuel();
}

void AirplaneComponent::reduceTurnsLeft(int turns)
{
    Player* side = owner->getPlayer();
    // Tested before any turn is spent, so a side with computer allowances is refilled and returns
    // without a warning or a crash mark.
    if (side != nullptr && side->hasComputerAllowances()) {
        fillTurnsLeft();
        return;
    }
    if (!landed) {
        turnsLeft -= turns;
    }
    // Checked for landed aircraft too, although they spend nothing above. A marked aircraft gets
    // no further warning here.
    if (UnitRules::outOfFlyingTime(owner)) {
        if (side != nullptr) {
            side->markUnitForSelfdestroy(owner);
        }
        return;
    }
    if (!landed && (isPointOfNoReturn() || turnsLeft == 0)) {
        sendTask(kTaskShowFuelWarning);
        isAlreadyWarned = true;
    }
}

// Goes through the supply bases of the owner's side and measures from the owner's position to each
// of their landing tiles.
HexTile* AirplaneComponent::findNearestFreeLandingTile(int* distance) const
{
    int best = kNoAirfield;
    HexTile* found = nullptr;
    for (const auto& entry : Unit::getUnitList()) {
        Unit* base = entry.second;
        auto* stock = base != nullptr ? dynamic_cast<SupplyComponent*>(base->getSupplyComp()) : nullptr;
        if (stock == nullptr || base->getPlayer() != owner->getPlayer() || !base->isBase()) {
            continue;
        }
        for (HexTile* tile : stock->getLandingTiles()) {
            IMapUnit* first = tile->getFirstUnit();
            // Only the first unit on a tile counts: a base or an aircraft blocks it, any other
            // unit leaves it free.
            if (first != nullptr && (first->isBase() || isAircraft(first))) {
                continue;
            }
            const int d = PathFinder::getDistance(owner->getMapPositionX(), owner->getMapPositionY(),
                                                  tile->getMapPositionX(), tile->getMapPositionY());
            // A strict comparison, so of equally distant tiles the first one met wins.
            if (d < best) {
                best = d;
                found = tile;
            }
        }
    }
    *distance = best;
    return found;
}

HexTile* AirplaneComponent::recalculateNearestFriendlyAirfield()
{
    int distance = 0;
    HexTile* found = findNearestFreeLandingTile(&distance);
    // Without a free tile the earlier one stays stored, while the caller gets null.
    if (found != nullptr) {
        nearestFriendlyAirfield = found;
    }
    return found;
}

int AirplaneComponent::recalculateNearestFriendlyAirfieldDistance()
{
    int distance = 0;
    findNearestFreeLandingTile(&distance);
    airfieldDistance = distance + 1;
    return airfieldDistance;
}

// Compares the distance plus 1 with all action points left. With 1 turn left, 6 points a turn and
// 2 points now, the reach is 8: a tile 7 hexes away gives 8 and counts as past the point, one 6
// hexes away gives 7 and does not.
bool AirplaneComponent::isPointOfNoReturn()
{
    const int distance = recalculateNearestFriendlyAirfieldDistance();
    return distance >= turnsLeft * owner->getMaxActionPoints() + owner->getCurrentActionPoints();
}

bool AirplaneComponent::shouldWarn()
{
    // Needs a tile stored by an earlier selection or finished move; until then there is no
    // warning.
    if (nearestFriendlyAirfield == nullptr) {
        return false;
    }
    const int distance = recalculateNearestFriendlyAirfieldDistance();
    // Leaves out the current action points. With 2 turns of 6 points the limit is 12: a tile 13
    // hexes away gives 14 - 2 = 12 and warns, one 12 hexes away gives 11 and does not.
    return distance - 2 >= turnsLeft * owner->getMaxActionPoints();
}

void AirplaneComponent::warn()
{
    sendTask(kTaskShowFuelWarning);
    isAlreadyWarned = true;
}

void AirplaneComponent::resetWarnings()
{
    isAlreadyWarned = false;
    sendTask(owner->checkForAlert() ? kTaskShowFuelWarning : kTaskClearFuelWarning);
}

void AirplaneComponent::onSave(SerializableUnit* record)
{
    record->turnsLeft = turnsLeft;
}

void AirplaneComponent::onLoad(SerializableUnit* record)
{
    turnsLeft = record->turnsLeft;
    HexTile* tile = map != nullptr ? map->getTile(record->column, record->row) : nullptr;
    // The landed state is not read from the record but follows from the tile at the recorded
    // position; without a map or tile the aircraft counts as airborne.
    landed = tile != nullptr && tile->isFriendlyAirfield(owner);
    owner->setLayer(landed ? 5 : 7);
    if (auto* animation = dynamic_cast<AirplaneAnimation*>(owner->getComponent("airplane_animation"))) {
        // Sets the look at once, with no landing or take-off task scheduled for a loaded aircraft.
        animation->setLandedInstantly(landed);
    }
}

void AirplaneComponent::checkWarning()
{
    if (owner->isInReplay()) {
        return;
    }
    // If the distance gives no warning but the unit still has an alert, neither task is sent and
    // the display stays as it is.
    if (shouldWarn()) {
        sendTask(kTaskShowFuelWarning);
    } else if (!owner->checkForAlert()) {
        sendTask(kTaskClearFuelWarning);
    }
}

void AirplaneComponent::sendTask(int task)
{
    owner->scheduleTask(TaskData(task));
}

void AirplaneComponent::handleTask(const TaskData& task)
{
    switch (task.getTaskId()) {
    case kTaskSaveState:
        if (SerializableUnit* record = recordOf(task)) {
            onSave(record);
        }
        break;
    case kTaskLoadState:
        if (SerializableUnit* record = recordOf(task)) {
            onLoad(record);
        }
        break;
    case kTaskSelected:
        recalculateNearestFriendlyAirfield();
        break;
    case kTaskMovementStarted: {
        HexTile* tile = owner->getTile();
        // Any side's airfield will do here, whereas landing below asks for a friendly one.
        if (tile != nullptr && tile->isAirfield() && landed) {
            sendTask(kTaskAirplaneTakesOff);
        }
        break;
    }
    case kTaskMovementFinished: {
        // Comes before the warning check, because shouldWarn stays silent until a landing tile is
        // stored.
        recalculateNearestFriendlyAirfield();
        HexTile* tile = owner->getTile();
        if (tile != nullptr && tile->isFriendlyAirfield(owner) && !landed) {
            sendTask(kTaskAirplaneLands);
        } else {
            checkWarning();
        }
        break;
    }
    case kTaskEnteredTile:
        checkWarning();
        break;
    case kTaskRefresh:
        if (!landed && !owner->isInReplay()) {
            checkWarning();
        }
        break;
    case kTaskAirplaneLands:
        resetWarnings();
        if (HexTile* tile = owner->getTile()) {
            tile->deselect(kLandingMarker);
        }
        land();
        break;
    case kTaskAirplaneTakesOff:
        takeOff();
        break;
    default:
        break;
    }
}

} // namespace ashvale
