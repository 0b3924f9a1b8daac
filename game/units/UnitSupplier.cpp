/*
 * Runs a supply from the choice of a target to its refill, driven by tasks and scheduler
 * callbacks. A second tap on a target gives an order; the supply task then names the two units,
 * which stay retained until the supply ends or is cancelled. From there control passes through an
 * optional walk, a start callback, the refill and a short wait before the closing events. A supply
 * counts as running while both units are set, and supplyLogicDone records whether the refill has
 * happened, so a skip can complete the rest without refilling twice.
 */
#include "game/units/UnitSupplier.h"
#include "game/units/UnitOrders.h"

#include "game/model/OrderRules.h"

#include <algorithm>

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/map/IAirplaneComponent.h"
#include "game/core/IUnitDeeds.h"
#include "game/core/ObjectTaskData.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/core/UnitMessage.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/model/PathFinder.h"
#include "game/model/UnitRules.h"
#include "game/units/AbstractAttack.h"
#include "game/units/SupplyComponent.h"
#include "game/units/Unit.h"
#include "game/units/UnitSupplyable.h"

namespace ashvale {

namespace {

// The pause after a refill runs as an action with this tag, so that a skip stops it.
const int kSupplyActionTag = 3;
const int kSupplyMode = 4;
// A movement end with this result means the walk made for an action got there; a supply waiting
// for its walk is cancelled by any other result.
const int kMovementReachedForAction = -1;

SupplyComponent* supplyOf(Unit* unit)
{
    return unit != nullptr ? dynamic_cast<SupplyComponent*>(unit->getSupplyComp()) : nullptr;
}

bool isAircraft(Unit* unit)
{
    return unit->getCategory() == UNIT_CATEGORY_AIRPLANES;
}

float animationSpeed(Unit* unit)
{
    return unit->getContext()->getFloat("animation.speed");
}

kite::KTScheduler* scheduler()
{
    return kite::KTDirector::sharedDirector()->getScheduler();
}

} // namespace

UnitSupplier::UnitSupplier()
    : unit(nullptr), activeUnit(nullptr), passiveUnit(nullptr), chosenTarget(nullptr), chosenPath(nullptr),
      interactionModeActive(false), movingToTarget(false), supplyLogicDone(false), map(nullptr)
{
}

UnitSupplier::~UnitSupplier()
{
    removeComponent();
}

// Fails for an object that is not a unit or has no supply component, before any handler is
// registered. Listing the targets relies on this and uses the owner's stock without a null test.
bool UnitSupplier::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    unit = dynamic_cast<Unit*>(object);
    if (unit == nullptr || supplyOf(unit) == nullptr) {
        return false;
    }
    for (TaskIdentifier task : {kTaskFinishInstantly, kTaskSupply, kTaskObjectTapped, kTaskMovementFinished,
                                kTaskMovementStarted, kTaskSelected, kTaskUnselected, kTaskInteractionButton,
                                kTaskInteractionModeLeft, kTaskClearSelectionTargets}) {
        unit->addTaskHandler(task, this);
    }
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    return true;
}

// The destructor calls this too, so it must bear a second run: by then the map pointer is null and
// the lists and held units are empty. The callbacks are unscheduled first, since they would
// otherwise call into a removed component.
void UnitSupplier::removeComponent()
{
    scheduler()->unscheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitSupplier::startSupplyCallback), this);
    scheduler()->unscheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitSupplier::scheduleCalculateSupplyTargets),
                                    this);
    clearSupplyTargets(false);
    releaseSupplyUnits();
    if (map != nullptr) {
        map->release();
        map = nullptr;
    }
}

void UnitSupplier::handleTask(const TaskData& task)
{
    Context* context = unit->getContext();
    switch (task.getTaskId()) {
    case kTaskSelected:
        context->setInt("unit.supplyable.targets", calculateSupplyTargets(true) ? 1 : 0);
        break;
    case kTaskUnselected:
        interactionModeActive = false;
        clearSupplyTargets(false);
        break;
    case kTaskObjectTapped: {
        const auto* tapped = dynamic_cast<const ObjectTaskData*>(&task);
        // A tap counts here in supply mode alone, and if no other component has taken it. It is
        // marked as taken just when it hits a listed target.
        if (interactionModeActive && tapped != nullptr && !tapped->isTaken() &&
            handleNewObjectSelection(dynamic_cast<Unit*>(tapped->getObject()))) {
            tapped->take();
        }
        break;
    }
    case kTaskClearSelectionTargets:
        dropChosenTarget();
        // A refused walk to the target never ends in a movement end: the supply cannot happen.
        if (movingToTarget) {
            movingToTarget = false;
            supplyCanceled();
        }
        break;
    case kTaskMovementStarted:
        if (interactionModeActive) {
            clearSupplyTargets(false);
        }
        break;
    case kTaskMovementFinished:
        onMovementFinished(task.getArg1());
        break;
    case kTaskSupply: {
        const auto* supplyTask = dynamic_cast<const UnitInteractionTaskData*>(&task);
        if (supplyTask == nullptr || supplyTask->getActiveUnit() == nullptr || supplyTask->getPassiveUnit() == nullptr) {
            break;
        }
        // The new units are retained before the old ones are released, because the same unit may
        // be in both pairs and could otherwise lose its last reference.
        supplyTask->getActiveUnit()->retain();
        supplyTask->getPassiveUnit()->retain();
        releaseSupplyUnits();
        activeUnit = supplyTask->getActiveUnit();
        passiveUnit = supplyTask->getPassiveUnit();
        supplyLogicDone = false;
        supplyStart();
        break;
    }
    case kTaskFinishInstantly:
        skipSupply();
        break;
    case kTaskInteractionButton:
        if (task.getArg1() == kSupplyMode) {
            handleEnableInteractionMode();
        }
        break;
    case kTaskInteractionModeLeft:
        if (task.getArg1() == kSupplyMode) {
            interactionModeActive = false;
            clearSupplyTargets(false);
            GameEventDispatcher::sharedInstance()->sendMessage(
                UnitMessage(kGameEventInteractionModeLeftByComponent, kSupplyMode, 0, unit));
        }
        break;
    default:
        break;
    }
}

Path* UnitSupplier::pathTo(Unit* target) const
{
    return Path::createPathToTargetUnit(unit, target);
}

// Gathers targets in two ways: units the owner can walk to and, for a base, units on its landing
// tiles. Check-only stops at the first match and leaves the list untouched. The full run appends
// to the list without emptying it, so old targets must be cleared before it is called again.
bool UnitSupplier::calculateSupplyTargets(bool checkOnly)
{
    SupplyComponent* stock = supplyOf(unit);
    bool found = false;
    auto mark = [this, &found](Unit* target) {
        target->retain();
        supplyTargets.push_back(target);
        target->scheduleTask(TaskData(kTaskShowSupplyMarkers, 0, 0));
        found = true;
    };
    HexMap* onMap = map != nullptr ? map : HexMap::currentMap;
    if (stock->getCanSupplyGroundUnits() && onMap != nullptr) {
        std::vector<Unit*> candidates;
        // The range is one more than the action points because the supplier stops beside its
        // target: with 3 points, units up to 4 tiles away are looked at. Empty tiles add null
        // entries, which the next loop skips.
        PathFinder::forEachTileInRange(unit->getMapPositionX(), unit->getMapPositionY(),
                                       unit->getCurrentActionPoints() + 1, [&](int x, int y) {
                                           HexTile* tile = onMap->getTile(x, y);
                                           if (tile != nullptr) {
                                               candidates.push_back(dynamic_cast<Unit*>(tile->getFirstUnit()));
                                           }
                                       });
        for (Unit* target : candidates) {
            if (target == nullptr || target->isBase() || !unit->isSupplyTarget(target)) {
                continue;
            }
            Path* path = pathTo(target);
            // Being in range does not prove reach. With 3 action points a path cost of 4 drops the
            // target, and so does a path of size 3 with 2 fuel left if the unit consumes fuel.
            if (!path->getHasPath() || path->getPathCost() > unit->getCurrentActionPoints() ||
                (unit->consumesFuel() && unit->getCurrentFuel() < path->getPathSize())) {
                continue;
            }
            if (checkOnly) {
                return true;
            }
            mark(target);
        }
    }
    if (unit->isBase() && stock->getCanSupplyAirplanes()) {
        // No path is needed here; the order rules alone decide whether the unit on the landing
        // tile can be supplied.
        for (HexTile* tile : stock->getLandingTiles()) {
            auto* target = dynamic_cast<Unit*>(tile->getFirstUnit());
            if (target == nullptr || OrderRules::supply(*unit->getOrderMatch(), unit->getSideIndex(), unit->getID(),
                                                        target->getID()) != OrderRules::Verdict::kAllowed) {
                continue;
            }
            if (checkOnly) {
                return true;
            }
            mark(target);
        }
    }
    return found;
}

// The chosen target is nulled and the list swapped out before their tasks are sent, so a handler
// that comes back here does not release the same unit twice.
void UnitSupplier::clearSupplyTargets(bool keepMarkers)
{
    if (chosenTarget != nullptr) {
        Unit* chosen = chosenTarget;
        chosenTarget = nullptr;
        chosen->scheduleTask(TaskData(kTaskClearSupplyMarkers, keepMarkers ? 1 : 0, 0));
        GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventActionTargetsCleared, 0, 0, chosen));
        chosen->release();
    }
    if (chosenPath != nullptr) {
        chosenPath->release();
        chosenPath = nullptr;
    }
    std::vector<Unit*> listed;
    listed.swap(supplyTargets);
    for (Unit* target : listed) {
        target->scheduleTask(TaskData(kTaskClearSupplyMarkers, 0, 0));
        target->release();
    }
}

// Gives up the choice but keeps the list, so the marked units can still be tapped. The path stays
// held until the next choice or a full clear.
void UnitSupplier::dropChosenTarget()
{
    if (chosenTarget == nullptr) {
        return;
    }
    Unit* chosen = chosenTarget;
    chosenTarget = nullptr;
    chosen->scheduleTask(TaskData(kTaskClearSupplyMarkers, 1, 0));
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventActionTargetsCleared, 0, 0, chosen));
    chosen->release();
}

// The first tap on a listed unit makes it the target and shows the path; the second gives the
// order. A listed unit returns true even when nothing comes of the tap, for instance when the path
// has become too dear or the supply load is 0, so the tap is still used up.
bool UnitSupplier::handleNewObjectSelection(Unit* tapped)
{
    if (tapped == nullptr || std::find(supplyTargets.begin(), supplyTargets.end(), tapped) == supplyTargets.end()) {
        return false;
    }
    if (tapped != chosenTarget) {
        if (chosenTarget != nullptr) {
            chosenTarget->scheduleTask(TaskData(kTaskClearSupplyMarkers, 1, 0));
            chosenTarget->release();
            chosenTarget = nullptr;
        }
        if (chosenPath != nullptr) {
            chosenPath->release();
            chosenPath = nullptr;
        }
        Path* path = pathTo(tapped);
        if (path->getHasPath() && path->getPathCost() <= unit->getCurrentActionPoints()) {
            path->retain();
            chosenPath = path;
            tapped->retain();
            chosenTarget = tapped;
            unit->getContext()->set("unit.path", path);
            tapped->scheduleTask(TaskData(kTaskShowSupplyMarkers, 1, 0));
            path->markPath();
            GameEventDispatcher::sharedInstance()->sendMessage(
                UnitMessage(kGameEventActionTargetsShown, 0, 0, tapped));
        } else if (unit->isBase() && isAircraft(tapped)) {
            tapped->retain();
            chosenTarget = tapped;
            tapped->scheduleTask(TaskData(kTaskShowSupplyMarkers, 1, 0));
            GameEventDispatcher::sharedInstance()->sendMessage(
                UnitMessage(kGameEventActionTargetsShown, 0, 0, tapped));
        }
    } else if (supplyOf(unit)->getCurrentSupplyLoad() > 0) {
        // Clearing drops the references of the list and the choice, so the unit is held until its
        // ID has gone into the order.
        tapped->retain();
        clearSupplyTargets(false);
        UnitOrders::give(UnitOrders::of(Order::kSupply, unit->getID(), tapped->getID()));
        tapped->release();
    }
    return true;
}

void UnitSupplier::handleEnableInteractionMode()
{
    interactionModeActive = true;
    scheduler()->scheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitSupplier::scheduleCalculateSupplyTargets),
                                  this, 0.0f, false);
}

void UnitSupplier::scheduleCalculateSupplyTargets(float)
{
    // Unscheduling itself makes the callback run once per request instead of repeating.
    scheduler()->unscheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitSupplier::scheduleCalculateSupplyTargets),
                                    this);
    unit->getContext()->setInt("unit.supplyable.targets", calculateSupplyTargets(false) ? 1 : 0);
}

// Decides between starting at once, walking first and cancelling. A path cost below 1 needs no
// walk, and a base supplies aircraft with or without a path. With a cost of 2 and 3 action points
// the supplier walks, and the supply goes on in onMovementFinished; with 1 point it is cancelled.
// The immediate start also goes through the scheduler, so a skip can still come before it.
void UnitSupplier::supplyStart()
{
    Path* path = pathTo(passiveUnit);
    const bool base = activeUnit->isBase();
    if (!path->getHasPath()) {
        if (base && isAircraft(passiveUnit)) {
            scheduler()->scheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitSupplier::startSupplyCallback), this,
                                          0.0f, false);
        } else {
            supplyCanceled();
        }
        return;
    }
    if (path->getPathCost() < 1 || (base && isAircraft(passiveUnit))) {
        scheduler()->scheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitSupplier::startSupplyCallback), this, 0.0f,
                                      false);
        return;
    }
    // A base has no legs: a target it would have to walk to is out of its reach.
    if (base || path->getPathCost() > activeUnit->getCurrentActionPoints()) {
        supplyCanceled();
        return;
    }
    activeUnit->getContext()->set("unit.path", path);
    // Set before the move task is sent, since the move may be refused or end during that call, and
    // the handling of both looks at this flag.
    movingToTarget = true;
    activeUnit->scheduleTask(TaskData(kTaskMoveAlongPath, -1, 0));
}

// The waiting supply is settled first, then targets are looked for from the new position. They are
// marked again only in supply mode and after a walk that was not made for an action.
void UnitSupplier::onMovementFinished(int result)
{
    handleMovementFinished(result == kMovementReachedForAction);
    const bool checkOnly = result == kMovementReachedForAction || !interactionModeActive;
    unit->getContext()->setInt("unit.supplyable.targets", calculateSupplyTargets(checkOnly) ? 1 : 0);
}

void UnitSupplier::handleMovementFinished(bool reached)
{
    if (!movingToTarget) {
        return;
    }
    movingToTarget = false;
    if (reached) {
        scheduler()->scheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitSupplier::startSupplyCallback), this, 0.0f,
                                      false);
    } else {
        supplyCanceled();
    }
}

void UnitSupplier::startSupplyCallback(float)
{
    scheduler()->unscheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitSupplier::startSupplyCallback), this);
    if (!isSupplying()) {
        return;
    }
    GameEventDispatcher::sharedInstance()->sendMessage(
        UnitInteractionMessage(kGameEventSupplyStarted, activeUnit, passiveUnit, 1));
    const bool activeHidden = activeUnit->getIsHidden();
    const bool passiveHidden = passiveUnit->getIsHidden();
    // If just one of the two is hidden, it is shown for the length of the supply; two hidden units
    // stay hidden. supplyFinished and supplyCanceled take this back.
    if (activeHidden != passiveHidden) {
        Unit* hidden = activeHidden ? activeUnit : passiveUnit;
        hidden->setIsVisibleForTask(true, 0.3f * animationSpeed(hidden));
    }
    activeUnit->scheduleTask(UnitInteractionTaskData(kTaskBeSupplied, activeUnit, passiveUnit));
    supply();
}

// The refill is applied at once; what follows is time for the animation. With an animation speed
// of 1 the wait is 0.1 seconds, or 1 second in a replay or cutscene, but 0 if both units are
// hidden, which takes precedence.
void UnitSupplier::supply()
{
    executePureSupplyLogic();
    const float speed = animationSpeed(activeUnit);
    float delay = 0.1f * speed;
    if (activeUnit->getIsHidden() && passiveUnit->getIsHidden()) {
        delay = 0.0f;
    } else if (IUnitDeeds::replaying() || activeUnit->getContext()->getInt("cutscene.mode") != 0) {
        delay = speed;
    }
    kite::KTAction* wait = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(delay),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&UnitSupplier::scheduleEndOfSupplyCycle)));
    wait->setTag(kSupplyActionTag);
    activeUnit->runAction(wait);
    supplyLogicDone = true;
}

// The package is worked out from both units before either changes; the target's new state and the
// supplier's remaining load come from that one result. The callers set supplyLogicDone and must
// not run this twice for one supply.
void UnitSupplier::executePureSupplyLogic()
{
    SupplyComponent* stock = supplyOf(activeUnit);
    Unit* target = passiveUnit;
    if (stock == nullptr) {
        return;
    }
    const SupplyPackage after = UnitRules::supplyPackage(activeUnit, target);
    target->applySupply(after);
    stock->setCurrentSupplyLoad(after.supplierLoad);
    activeUnit->scheduleTask(TaskData(kTaskRefresh));
    target->scheduleTask(TaskData(kTaskRefresh));
}

// Closes a supply after the wait or a skip. The local references keep both units alive while
// handlers run. The members are released after the cycle-ended tasks, so those handlers still find
// a supply running.
void UnitSupplier::scheduleEndOfSupplyCycle()
{
    if (!isSupplying()) {
        return;
    }
    Unit* supplier = activeUnit;
    Unit* target = passiveUnit;
    supplier->retain();
    target->retain();
    supplyFinished();
    target->scheduleTask(UnitInteractionTaskData(kTaskSupplyCycleEnded, supplier, target));
    supplier->scheduleTask(UnitInteractionTaskData(kTaskSupplyCycleEnded, supplier, target));
    releaseSupplyUnits();
    supplier->release();
    target->release();
}

void UnitSupplier::supplyFinished()
{
    Unit* supplier = activeUnit;
    Unit* target = passiveUnit;
    supplier->setIsVisibleForTask(false, 0.3f * animationSpeed(supplier));
    target->setIsVisibleForTask(false, 0.3f * animationSpeed(target));
    clearSupplyTargets(true);
    if (supplier->getContext()->get("active.selection") == supplier) {
        if (calculateSupplyTargets(true)) {
            supplier->getContext()->setInt("unit.supplyable.targets", 1);
            calculateSupplyTargets(false);
        } else {
            supplier->getContext()->setInt("unit.supplyable.targets", 0);
        }
    }
    // A supplier without load leaves supply mode, which also clears the targets marked just above.
    if (supplyOf(supplier)->getCurrentSupplyLoad() == 0) {
        supplier->scheduleTask(TaskData(kTaskInteractionModeLeft, kSupplyMode, 0));
    }
    GameEventDispatcher::sharedInstance()->sendAsyncMessage(
        new UnitInteractionMessage(kGameEventSupplyEnded, supplier, target, 1));
    UnitSupplyable::reportSupplied(target);
}

void UnitSupplier::supplyCanceled()
{
    Unit* supplier = activeUnit;
    Unit* target = passiveUnit;
    if (supplier == nullptr || target == nullptr) {
        return;
    }
    supplier->setIsVisibleForTask(false, 0.3f * animationSpeed(supplier));
    target->setIsVisibleForTask(false, 0.3f * animationSpeed(target));
    GameEventDispatcher::sharedInstance()->sendAsyncMessage(
        new UnitInteractionMessage(kGameEventSupplyEnded, supplier, target, 0));
    // Forgotten, so that a later skip cannot refill a unit that was never reached.
    releaseSupplyUnits();
}

// Brings a running supply to its end from whichever stage it is in: walking, waiting for the start
// callback, or waiting after the refill. The callback and the action are stopped first so that
// neither fires later, and the refill is made up for only if it has not happened yet.
void UnitSupplier::skipSupply()
{
    if (!isSupplying()) {
        return;
    }
    scheduler()->unscheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitSupplier::startSupplyCallback), this);
    activeUnit->stopActionByTag(kSupplyActionTag);
    if (!supplyLogicDone) {
        // The start never ran: announce it, so that a recorded turn shows the same supply.
        GameEventDispatcher::sharedInstance()->sendMessage(
            UnitInteractionMessage(kGameEventSupplyStarted, activeUnit, passiveUnit, 1));
        executePureSupplyLogic();
        supplyLogicDone = true;
    }
    // Cleared so that a movement end arriving later does not cancel a supply that is already done.
    movingToTarget = false;
    scheduleEndOfSupplyCycle();
}

void UnitSupplier::releaseSupplyUnits()
{
    for (Unit** held : {&activeUnit, &passiveUnit}) {
        if (*held != nullptr) {
            Unit* released = *held;
            *held = nullptr;
            released->release();
        }
    }
}

} // namespace ashvale
