/*
 * Takes a passenger aboard a carrier and puts it off again, one step at a time, with the progress
 * kept in flags and held references. kTaskLoad picks the pair, orders a walk if they are apart,
 * and passes through startLoading and beginLoad to finishedLoading; kTaskUnload passes through
 * startUnloadingCycle and startUnloading to finishedUnloading. The component that got the task
 * owns the timer action, while the components found by carrierSide and cargoSide do the animation
 * and bookkeeping. Taps are separate: a first one marks a target, a second gives an order. A skip
 * or a failed walk can cut in between steps, so the flags say which step is still due.
 */
#include "game/units/UnitTransport.h"
#include "game/units/UnitOrders.h"

#include <algorithm>

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/ktRetained.h"
#include "engine/base/KTLog.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/TargetedUnitInteractionMessage.h"
#include "game/core/TargetedUnitInteractionTaskData.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/units/TransportComponent.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// The pending end of a load or unload runs as an action with this tag, so that a skip stops it.
const int kTransportActionTag = 3;
// The marker of a chosen unload tile.
const int kChosenTileKind = HexTile::kSelectSupplyTargetInstant;
// Interaction modes arrive as the first argument of the button and mode-left tasks. Leaving mode 2
// or one of 7 to 9 is reported through leaveMode; leaving another mode just clears the targets.
const int kLoadingMode = 2;
const int kFirstUnloadMode = 7;
const int kLastUnloadMode = 9;

} // namespace

UnitTransport::UnitTransport()
    : unit(nullptr), loadingCycleActive(false), unloadingCycleActive(false), map(nullptr), transporter(nullptr),
      transported(nullptr), unloadTile(nullptr), chosenUnitTarget(nullptr), chosenTileTarget(nullptr),
      movingToTarget(false), chosenPath(nullptr), inLoadingMode(false), cycleIsLoading(false), loadLogicDone(false),
      orderingWalk(false), skipAfterWalk(false)
{
}

UnitTransport::~UnitTransport()
{
    // Virtual calls made from here stop at this class, so a derived class has to clean up in its
    // own destructor, as UnitTransportable does; this call then finds the references already null.
    removeComponent();
    // A selector still scheduled would be called on a destroyed object. This also covers selectors
    // that a derived class scheduled for itself.
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleAllForTarget(this);
}

bool UnitTransport::initForObject(GameObject* object, int priority, const char* identifier)
{
    unit = dynamic_cast<Unit*>(object);
    // On failure unit goes back to null, which removeComponent reads as nothing to clean up. The
    // unit is kept as a plain pointer, whereas the map is retained.
    if (unit == nullptr || !Component::initForObject(object, priority, identifier)) {
        unit = nullptr;
        return false;
    }
    map = unit->getMap() != nullptr ? unit->getMap() : HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    // The list serves derived classes too: kTaskObjectTapped, for one, has no case in this class
    // and is answered in UnitTransportable::handleTask.
    for (TaskIdentifier task :
         {kTaskFinishInstantly, kTaskLoad, kTaskUnload, kTaskCargoUnloadingFinished, kTaskObjectTapped,
          kTaskTileTapped, kTaskSelected, kTaskUnselected, kTaskInteractionButton, kTaskInteractionModeLeft,
          kTaskClearSelectionTargets, kTaskMovementFinished, kTaskMovementStarted}) {
        unit->addTaskHandler(task, this);
    }
    return true;
}

void UnitTransport::removeComponent()
{
    if (unit == nullptr) {
        return;
    }
    // startLoading must not fire on a later frame once the pair is released. clearTargets is
    // virtual, so a derived class gives up its candidates at this point as well.
    unscheduleOnce(static_cast<kite::SEL_SCHEDULE>(&UnitTransport::startLoading));
    clearTargets();
    kite::ktReleaseAndNull(transporter);
    kite::ktReleaseAndNull(transported);
    kite::ktReleaseAndNull(unloadTile);
    kite::ktReleaseAndNull(map);
}

UnitTransport* UnitTransport::carrierSide(Unit* unit)
{
    return unit != nullptr ? dynamic_cast<UnitTransport*>(unit->getComponent("transporter")) : nullptr;
}

UnitTransport* UnitTransport::cargoSide(Unit* unit)
{
    return unit != nullptr ? dynamic_cast<UnitTransport*>(unit->getComponent("transportable")) : nullptr;
}

// The value multiplies durations, so a larger one makes the animation slower: 0.3 seconds becomes
// 0.15 with 0.5 and 0.6 with 2.
float UnitTransport::animationSpeed()
{
    return Utility::getApplicationContext()->getFloat("animation.speed");
}

// Nothing here limits the selector to a single call; the called method has to unschedule itself
// first, as startLoading does.
void UnitTransport::scheduleOnce(kite::SEL_SCHEDULE selector)
{
    kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(selector, this, 0.0f, false);
}

void UnitTransport::unscheduleOnce(kite::SEL_SCHEDULE selector)
{
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(selector, this);
}

// The path travels through the unit's context, not with a task: kTaskMoveAlongPath carries no
// path, so this has to be set before that task is scheduled.
void UnitTransport::setUnitPath(Path* path)
{
    unit->getContext()->set("unit.path", path);
}

void UnitTransport::handleTask(const TaskData& task)
{
    switch (task.getTaskId()) {
    case kTaskFinishInstantly:
        skip();
        break;
    case kTaskLoad: {
        const auto* pair = dynamic_cast<const UnitInteractionTaskData*>(&task);
        if (pair == nullptr || pair->getActiveUnit() == nullptr || pair->getPassiveUnit() == nullptr) {
            break;
        }
        loadingCycleActive = true;
        // A skip reads this flag to learn whether beginLoad still has to run for the new pair.
        loadLogicDone = false;
        startLoadingCycle(pair->getActiveUnit(), pair->getPassiveUnit());
        // There are three outcomes. False drops the cycle, true without movingToTarget means the
        // units already touch and boarding starts within this task, and true with movingToTarget
        // orders the walk first and leaves the rest to onMovementFinished.
        if (!checkStartTransport()) {
            // Nothing started: a later skip must not board a unit out of reach.
            forgetCycle();
        } else if (!movingToTarget) {
            startLoading(0.0f);
        } else {
            // The refusal comes as kTaskClearSelectionTargets while scheduleTask is still running.
            // The flag tells it apart from an ordinary clearing of the selection, which must not
            // end a cycle.
            orderingWalk = true;
            unit->scheduleTask(TaskData(kTaskMoveAlongPath, -1, 0));
            orderingWalk = false;
        }
        break;
    }
    case kTaskUnload: {
        const auto* target = dynamic_cast<const TargetedUnitInteractionTaskData*>(&task);
        if (target != nullptr && target->getActiveUnit() != nullptr && target->getPassiveUnit() != nullptr) {
            startUnloadingCycle(target->getActiveUnit(), target->getPassiveUnit(), target->getTargetTileX(),
                                target->getTargetTileY());
        }
        break;
    }
    case kTaskSelected:
    case kTaskMovementStarted:
        // This drops the marks and the chosen path but not transporter and transported, so a
        // boarding walk that has just started keeps its cycle.
        clearTargets();
        break;
    case kTaskUnselected:
        inLoadingMode = false;
        unit->getContext()->setInt("unit.transport.inloadingmode", 0);
        clearTargets();
        break;
    case kTaskClearSelectionTargets:
        clearChoice();
        if (orderingWalk) {
            // The movement refused the walk towards the target.
            movingToTarget = false;
            forgetCycle();
        }
        break;
    case kTaskMovementFinished:
        onMovementFinished(task.getArg1());
        break;
    case kTaskInteractionButton: {
        const int mode = task.getArg1();
        if (mode == kLoadingMode) {
            inLoadingMode = true;
            unit->getContext()->setInt("unit.transport.inloadingmode", 1);
        } else if ((mode >= 3 && mode <= 6) || mode > kLastUnloadMode) {
            // Modes 7 to 9 are left out on purpose of the range test: mode 5 clears the targets,
            // mode 8 leaves the present choice standing.
            clearTargets();
        }
        break;
    }
    case kTaskInteractionModeLeft: {
        const int mode = task.getArg1();
        if (mode == kLoadingMode || (mode >= kFirstUnloadMode && mode <= kLastUnloadMode)) {
            leaveMode(mode);
        } else {
            clearTargets();
        }
        break;
    }
    default:
        break;
    }
}

// The flag, the context key and the targets are reset before the message goes out, so a listener
// that asks this component sees the mode as already left.
void UnitTransport::leaveMode(int mode)
{
    inLoadingMode = false;
    unit->getContext()->setInt("unit.transport.inloadingmode", 0);
    clearTargets();
    GameEventDispatcher::sharedInstance()->sendMessage(
        UnitMessage(kGameEventInteractionModeLeftByComponent, mode, 0, unit));
}

void UnitTransport::onMovementFinished(int result)
{
    clearTargets();
    if (!movingToTarget) {
        return;
    }
    // Both flags have to be down before skip is called below. With movingToTarget still set, skip
    // would just set skipAfterWalk again and wait for a walk that is already over.
    movingToTarget = false;
    const bool skipped = skipAfterWalk;
    skipAfterWalk = false;
    if (result == -1 && cycleIsLoading && loadingCycleActive) {
        if (skipped) {
            skip();
        } else {
            // Boarding starts from the scheduler, after the handlers of this movement task have
            // returned.
            scheduleOnce(static_cast<kite::SEL_SCHEDULE>(&UnitTransport::startLoading));
        }
    } else {
        // The walk stopped short: the units are not next to each other.
        forgetCycle();
    }
}

// Ends a load without the finishing tasks and messages. It puts nothing back, so it belongs to the
// time before the sides' loadUnit has run. The player's chosen target is not touched.
void UnitTransport::forgetCycle()
{
    loadingCycleActive = false;
    kite::ktReleaseAndNull(transporter);
    kite::ktReleaseAndNull(transported);
}

// Takes back the choice but not the offer: a derived class keeps its candidates, and chosenPath
// stays held. The marker task carries 1 here, the same value that marked the chosen target.
void UnitTransport::clearChoice()
{
    if (chosenUnitTarget != nullptr) {
        Unit* target = chosenUnitTarget;
        // The member is emptied before the task and the message, so a handler that calls back in
        // finds no target and cannot release it a second time. The local pointer carries the
        // reference until the release.
        chosenUnitTarget = nullptr;
        target->scheduleTask(TaskData(kTaskClearTransportMarkers, 1, 0));
        GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventActionTargetsCleared, 0, 0, target));
        target->release();
    }
    if (chosenTileTarget != nullptr) {
        chosenTileTarget->deselect(kChosenTileKind);
        kite::ktReleaseAndNull(chosenTileTarget);
    }
}

// Drops the choice together with its path. The marker task carries 0, as it does for plain
// candidates in UnitTransportable, whose override gives up its candidate list and then calls this
// method.
void UnitTransport::clearTargets()
{
    if (chosenUnitTarget != nullptr) {
        Unit* target = chosenUnitTarget;
        chosenUnitTarget = nullptr;
        target->scheduleTask(TaskData(kTaskClearTransportMarkers, 0, 0));
        GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventActionTargetsCleared, 0, 0, target));
        target->release();
    }
    if (chosenTileTarget != nullptr) {
        chosenTileTarget->deselect(kChosenTileKind);
        kite::ktReleaseAndNull(chosenTileTarget);
    }
    kite::ktReleaseAndNull(chosenPath);
}

void UnitTransport::startLoadingCycle(Unit* active, Unit* passive)
{
    // Either unit may be the one that got the order. A transportable active unit is the passenger,
    // even if the passive one is transportable too; otherwise the active unit is the carrier.
    Unit* carrier = active->getIsTransportable() ? passive : active;
    Unit* cargo = carrier == active ? passive : active;
    // Retain comes before release because the new pair can be the one already held, and releasing
    // first could destroy a unit that is about to be stored again.
    carrier->retain();
    cargo->retain();
    kite::ktReleaseAndNull(transporter);
    kite::ktReleaseAndNull(transported);
    transporter = carrier;
    transported = cargo;
    cycleIsLoading = true;
}

// Finds out whether the load can happen and whether a walk is needed. With 3 action points, a path
// cost of 0 boards at once, a cost of 1 to 3 sets up a walk, and a cost of 4 fails.
bool UnitTransport::checkStartTransport()
{
    movingToTarget = false;
    if (transporter == nullptr || transported == nullptr) {
        return false;
    }
    auto* hold = dynamic_cast<TransportComponent*>(transporter->getTransportComp());
    if (hold == nullptr || !hold->hasSpace()) {
        kite::KTLog("Warning: unit %d cannot take unit %d aboard", transporter->getID(), transported->getID());
        return false;
    }
    // The owner of this component does the walking, whether it carries or boards, so the path
    // starts from it and is paid from its points.
    Unit* target = unit == transporter ? transported : transporter;
    Path* path = Path::createPathToTargetUnit(unit, target);
    if (path == nullptr || !path->getHasPath()) {
        return false;
    }
    if (path->getPathCost() < 1) {
        return true;
    }
    if (path->getPathCost() > unit->getCurrentActionPoints()) {
        return false;
    }
    setUnitPath(path);
    movingToTarget = true;
    return true;
}

float UnitTransport::beginLoad(bool visible)
{
    // Room is tested a second time because a walk may lie between checkStartTransport and this
    // point, and the hold can have filled up meanwhile.
    auto* hold = dynamic_cast<TransportComponent*>(transporter->getTransportComp());
    if (hold == nullptr || !hold->hasSpace()) {
        kite::KTLog("Warning: unit %d has no room left for unit %d", transporter->getID(), transported->getID());
        return -1.0f;
    }
    transporter->scheduleTask(TaskData(kTaskCargoLoadingStarted));
    transported->scheduleTask(TaskData(kTaskTransporterLoadingStarted));
    GameEventDispatcher::sharedInstance()->sendMessage(
        UnitInteractionMessage(kGameEventLoadingStarted, transporter, transported, 1));
    // Both sides animate at the same time, so the wait is the longer time and not the sum: 0.3 and
    // 0.2 seconds give 0.3. A unit without the matching component adds nothing.
    float longest = 0.0f;
    if (UnitTransport* side = carrierSide(transporter)) {
        longest = std::max(longest, side->loadUnit(visible, transported));
    }
    if (UnitTransport* side = cargoSide(transported)) {
        longest = std::max(longest, side->loadUnit(visible, transporter));
    }
    // From here on a skip must go straight to finishedLoading; running this method again would
    // load the same passenger twice.
    loadLogicDone = true;
    return longest;
}

void UnitTransport::startLoading(float)
{
    unscheduleOnce(static_cast<kite::SEL_SCHEDULE>(&UnitTransport::startLoading));
    // The cycle may have been dropped or completed by a skip since this call was scheduled.
    if (!loadingCycleActive || transporter == nullptr || transported == nullptr) {
        return;
    }
    // One seen unit is enough for an animated load. showOneSided compares the hidden states, so it
    // comes before beginLoad, in which the passenger is hidden inside the carrier.
    const bool visible = !(transporter->getIsHidden() && transported->getIsHidden());
    showOneSided(transporter, transported);
    const float longest = beginLoad(visible);
    if (longest < 0.0f) {
        forgetCycle();
        return;
    }
    // An unseen load ends through the same action with a delay of 0, so that finishedLoading is
    // reached in the same way in both cases.
    kite::KTAction* wait = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(visible ? longest : 0.0f),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&UnitTransport::finishedLoading)));
    wait->setTag(kTransportActionTag);
    unit->runAction(wait);
}

// One unit hidden and the other seen: the hidden one shows for the time of the task.
void UnitTransport::showOneSided(Unit* carrier, Unit* cargo)
{
    // Nothing changes when both units are seen or both are hidden. The finishing methods withdraw
    // this visibility from both units, whether or not it was given here.
    const float fade = 0.3f * animationSpeed();
    if (carrier->getIsHidden() && !cargo->getIsHidden()) {
        carrier->setIsVisibleForTask(true, fade);
    } else if (!carrier->getIsHidden() && cargo->getIsHidden()) {
        cargo->setIsVisibleForTask(true, fade);
    }
}

void UnitTransport::finishedLoading()
{
    if (transporter == nullptr || transported == nullptr) {
        return;
    }
    Unit* carrier = transporter;
    Unit* cargo = transported;
    // Handlers of the calls below may replace or drop the members, so the method works on
    // references of its own until the end.
    carrier->retain();
    cargo->retain();
    const float fade = 0.3f * animationSpeed();
    carrier->setIsVisibleForTask(false, fade);
    cargo->setIsVisibleForTask(false, fade);
    if (UnitTransport* side = carrierSide(carrier)) {
        side->loadingFinished();
    }
    if (UnitTransport* side = cargoSide(cargo)) {
        side->loadingFinished();
    }
    carrier->scheduleTask(TaskData(kTaskCargoLoadingFinished));
    cargo->scheduleTask(TaskData(kTaskTransporterLoadingFinished));
    // The flag goes down before the message and before skip sends its follow-up task to the
    // passenger, so a nested skip finds no load to complete.
    loadingCycleActive = false;
    GameEventDispatcher::sharedInstance()->sendMessage(
        UnitInteractionMessage(kGameEventLoadingFinished, carrier, cargo, 1));
    kite::ktReleaseAndNull(transporter);
    kite::ktReleaseAndNull(transported);
    kite::ktReleaseAndNull(unloadTile);
    carrier->release();
    cargo->release();
}

void UnitTransport::startUnloadingCycle(Unit* carrier, Unit* cargo, int x, int y)
{
    // Nothing is changed until the tile is found, so bad coordinates leave a cycle already in hand
    // as it was.
    HexTile* tile = map != nullptr ? map->getTile(x, y) : nullptr;
    if (tile == nullptr) {
        kite::KTLog("Warning: unit %d cannot unload onto (%d, %d)", carrier->getID(), x, y);
        return;
    }
    unloadingCycleActive = true;
    carrier->retain();
    cargo->retain();
    tile->retain();
    kite::ktReleaseAndNull(transporter);
    kite::ktReleaseAndNull(transported);
    kite::ktReleaseAndNull(unloadTile);
    transporter = carrier;
    transported = cargo;
    unloadTile = tile;
    cycleIsLoading = false;
    startUnloading();
}

// Expects transporter, transported and unloadTile to be set, as startUnloadingCycle does just
// before the call.
void UnitTransport::startUnloading()
{
    transporter->scheduleTask(TaskData(kTaskCargoUnloadingStarted));
    transported->scheduleTask(TaskData(kTaskTransporterUnloadingStarted));
    const int x = unloadTile->getMapPositionX();
    const int y = unloadTile->getMapPositionY();
    GameEventDispatcher::sharedInstance()->sendMessage(
        TargetedUnitInteractionMessage(kGameEventUnloadingStarted, transporter, transported, x, y, 1));
    // With both units hidden, the tile decides: the unload is animated if the tile is free of fog.
    // This is worked out first because unloadUnit changes how the passenger is hidden.
    bool visible = true;
    if (transporter->getIsHidden() && transported->getIsHidden()) {
        visible = !unloadTile->getHasFogOfWar();
    }
    float longest = 0.0f;
    if (UnitTransport* side = carrierSide(transporter)) {
        longest = std::max(longest, side->unloadUnit(visible, transported, unloadTile));
    }
    if (UnitTransport* side = cargoSide(transported)) {
        longest = std::max(longest, side->unloadUnit(visible, transporter, unloadTile));
    }
    // Called after the sides have run, so that the passenger is judged by its hiding on the new
    // tile.
    showOneSided(transporter, transported);
    kite::KTAction* wait = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(visible ? longest : 0.0f),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&UnitTransport::finishedUnloading)));
    wait->setTag(kTransportActionTag);
    unit->runAction(wait);
}

void UnitTransport::finishedUnloading()
{
    if (transporter == nullptr || transported == nullptr || unloadTile == nullptr) {
        return;
    }
    Unit* carrier = transporter;
    Unit* cargo = transported;
    HexTile* tile = unloadTile;
    // The members are emptied at once and their references pass to the locals, which are released
    // at the end. A nested call therefore returns at the test above.
    transporter = nullptr;
    transported = nullptr;
    unloadTile = nullptr;
    const float fade = 0.3f * animationSpeed();
    carrier->setIsVisibleForTask(false, fade);
    cargo->setIsVisibleForTask(false, fade);
    if (UnitTransport* side = carrierSide(carrier)) {
        side->unloadingFinished();
    }
    if (UnitTransport* side = cargoSide(cargo)) {
        side->unloadingFinished();
    }
    carrier->scheduleTask(TaskData(kTaskCargoUnloadingFinished));
    cargo->scheduleTask(TaskData(kTaskTransporterUnloadingFinished));
    unloadingCycleActive = false;
    GameEventDispatcher::sharedInstance()->sendMessage(TargetedUnitInteractionMessage(
        kGameEventUnloadingFinished, carrier, cargo, tile->getMapPositionX(), tile->getMapPositionY(), 1));
    carrier->release();
    cargo->release();
    tile->release();
}

// Brings a running cycle to its end state within this call, unless the unit is still walking. When
// no case applies it does nothing, which is what ends the nested call caused by the
// kTaskFinishInstantly sent below.
void UnitTransport::skip()
{
    if (loadingCycleActive && movingToTarget) {
        skipAfterWalk = true;
    } else if (loadingCycleActive && transporter != nullptr && transported != nullptr) {
        unscheduleOnce(static_cast<kite::SEL_SCHEDULE>(&UnitTransport::startLoading));
        if (unit->getParent() != nullptr) {
            // A timer left running would call the finishing method later and could end the next
            // cycle too early.
            unit->stopActionByTag(kTransportActionTag);
        }
        // If the load logic has not run yet, it runs now without animation. If it has, the
        // passenger may still be sliding, and the task sent below puts it in place.
        if (!loadLogicDone && beginLoad(false) < 0.0f) {
            forgetCycle();
            return;
        }
        movingToTarget = false;
        Unit* cargo = transported;
        // The finishing method gives up the cycle's references, so the passenger is held for the
        // task that follows.
        cargo->retain();
        finishedLoading();
        // The argument 1 makes UnitTransportable stop the slide and jump to its end position; a
        // skip without it leaves the position alone.
        cargo->scheduleTask(TaskData(kTaskFinishInstantly, 1, 0));
        cargo->release();
    } else if (unloadingCycleActive && transported != nullptr) {
        unit->stopActionByTag(kTransportActionTag);
        Unit* cargo = transported;
        cargo->retain();
        finishedUnloading();
        cargo->scheduleTask(TaskData(kTaskFinishInstantly, 1, 0));
        cargo->release();
    }
}

// True means that the tap hit a candidate, not that a target is now chosen: if the path is missing
// or too dear, the old choice is gone and no new one is set.
bool UnitTransport::handleLoadTargetSelection(Unit* target, const std::vector<Unit*>& candidates)
{
    if (target == nullptr || std::find(candidates.begin(), candidates.end(), target) == candidates.end()) {
        return false;
    }
    if (target == chosenUnitTarget) {
        // clearTargets releases the chosen target and, in UnitTransportable, the candidate list as
        // well, so the target is held until its id is in the order.
        target->retain();
        clearTargets();
        UnitOrders::give(UnitOrders::of(Order::kBoard, unit->getID(), target->getID()));
        target->release();
    } else {
        if (chosenUnitTarget != nullptr) {
            Unit* old = chosenUnitTarget;
            chosenUnitTarget = nullptr;
            old->scheduleTask(TaskData(kTaskClearTransportMarkers, 1, 0));
            GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventActionTargetsCleared, 0, 0, old));
            old->release();
        }
        Path* path = Path::createPathToTargetUnit(unit, target);
        if (path != nullptr && path->getHasPath() && path->getPathCost() <= unit->getCurrentActionPoints()) {
            target->retain();
            path->retain();
            kite::ktReleaseAndNull(chosenPath);
            chosenUnitTarget = target;
            chosenPath = path;
            setUnitPath(path);
            // The value 1 marks the chosen target, while candidates are marked with 0.
            target->scheduleTask(TaskData(kTaskShowTransportMarkers, 1, 0));
            path->markPath();
            GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventActionTargetsShown, 0, 0, target));
        }
    }
    return true;
}

// Follows the same two taps as the load selection, but the mark is set on the tile itself and no
// target messages are sent.
bool UnitTransport::handleUnloadTargetSelection(Unit* cargo, HexTile* tile, const std::vector<HexTile*>& candidates)
{
    if (cargo == nullptr || tile == nullptr || std::find(candidates.begin(), candidates.end(), tile) == candidates.end()) {
        return false;
    }
    const int x = tile->getMapPositionX();
    const int y = tile->getMapPositionY();
    if (tile == chosenTileTarget) {
        // The order holds ids and coordinates, so clearing the targets afterwards takes nothing
        // from it.
        UnitOrders::give(UnitOrders::of(Order::kUnload, unit->getID(), cargo->getID(), x, y));
        clearTargets();
    } else {
        if (chosenTileTarget != nullptr) {
            chosenTileTarget->deselect(kChosenTileKind);
            kite::ktReleaseAndNull(chosenTileTarget);
        }
        Path* path = Path::createPathToTargetTile(unit, x, y, false, true, false, 1);
        // The cost may use up the points exactly: 3 passes with 3 points left, while 4 leaves no
        // tile chosen although the tap still counts as taken.
        if (path != nullptr && path->getHasPath() && path->getPathCost() <= unit->getCurrentActionPoints()) {
            tile->retain();
            path->retain();
            kite::ktReleaseAndNull(chosenPath);
            chosenTileTarget = tile;
            chosenPath = path;
            setUnitPath(path);
            tile->select(kChosenTileKind);
            path->markPath();
        }
    }
    return true;
}

} // namespace ashvale
