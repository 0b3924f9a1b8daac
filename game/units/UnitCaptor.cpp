/*
 * Takes a capture from the choice of a building to its change of side. Selection and movement
 * tasks list and mark the targets; the first tap on one shows its path, the second gives the
 * order. kTaskCapture then opens a cycle that holds captor and building: captureStart walks there
 * if needed, startCaptureCallback announces the capture, capture starts the timed wait and
 * scheduleEndOfCaptureCycle hands the building over. waitingForMove, captureBegun and
 * finishRequested record how far the cycle is, so that kTaskFinishInstantly can shorten it from
 * where it stands.
 */
#include "game/units/UnitCaptor.h"
#include "game/units/UnitOrders.h"

#include <algorithm>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "game/core/BaseVisualComponent.h"
#include "game/model/CombatRules.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IUnitDeeds.h"
#include "game/core/ObjectTaskData.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/model/PathFinder.h"
#include "game/units/Player.h"
#include "game/units/HeldSound.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// The capture delay runs as an action with this tag, so that a skip stops it.
const int kCaptureActionTag = 3;
// The value of unit.interactionmode in which refreshTargets lists no buildings to capture.
const int kAttackMode = 3;

float animationSpeedOf(Unit* unit)
{
    return unit->getContext() != nullptr ? unit->getContext()->getFloat("animation.speed") : 0.0f;
}

// Without a context the result is -1, which differs from kAttackMode, so capture targets are still
// worked out.
int interactionModeOf(Unit* unit)
{
    return unit->getContext() != nullptr ? unit->getContext()->getInt("unit.interactionmode") : -1;
}

kite::KTScheduler* scheduler()
{
    return kite::KTDirector::sharedDirector()->getScheduler();
}

} // namespace

UnitCaptor::UnitCaptor()
    : owner(nullptr), captor(nullptr), building(nullptr), targetUnit(nullptr), targetPath(nullptr),
      waitingForMove(false), captureBegun(false), finishRequested(false), captureSound(new HeldSound()), map(nullptr)
{
}

UnitCaptor::~UnitCaptor()
{
    removeComponent();
    captureSound->release();
}

bool UnitCaptor::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    for (TaskIdentifier task : {kTaskFinishInstantly, kTaskCapture, kTaskObjectTapped, kTaskEndOfCombat,
                                kTaskMovementFinished, kTaskMovementStarted, kTaskSelected, kTaskUnselected,
                                kTaskInteractionButton, kTaskInteractionModeLeft, kTaskClearSelectionTargets}) {
        object->addTaskHandler(task, this);
    }
    owner = dynamic_cast<Unit*>(object);
    return owner != nullptr && owner->getCanCapture();
}

void UnitCaptor::removeComponent()
{
    // Comes first, so that the scheduler does not call a component that has given up its units and
    // map.
    scheduler()->unscheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitCaptor::startCaptureCallback), this);
    clearCaptureTargets();
    releaseCycleUnits();
    captureSound->drop();
    if (map != nullptr) {
        map->release();
        map = nullptr;
    }
}

void UnitCaptor::handleTask(const TaskData& task)
{
    switch (task.getTaskId()) {
    case kTaskSelected:
    case kTaskEndOfCombat:
    case kTaskInteractionModeLeft:
        clearCaptureTargets();
        // The old targets go even if the unit did not survive; only a living one gets new ones.
        if (owner->getCurrentHealth() >= 1) {
            calculateCaptureTargets(false);
        }
        break;
    case kTaskUnselected:
    case kTaskMovementStarted:
        clearCaptureTargets();
        break;
    case kTaskObjectTapped: {
        const auto* tapped = dynamic_cast<const ObjectTaskData*>(&task);
        // A tap already taken elsewhere is left alone, and one used here is marked as taken, so
        // one tap does not trigger two actions.
        if (tapped != nullptr && !tapped->isTaken() &&
            handleNewObjectSelection(dynamic_cast<Unit*>(tapped->getObject()))) {
            tapped->take();
        }
        break;
    }
    case kTaskClearSelectionTargets:
        if (targetUnit != nullptr) {
            dropTarget(1);
        }
        break;
    case kTaskMovementFinished:
        // The cycle moves on before the targets are listed again: a capture finished here has used
        // up the action points that the listing reads.
        handleMovementFinished(task.getArg1() == -1);
        refreshTargets();
        break;
    case kTaskCapture:
        if (const auto* record = dynamic_cast<const UnitInteractionTaskData*>(&task)) {
            if (record->getActiveUnit() == nullptr || record->getPassiveUnit() == nullptr) {
                break;
            }
            // Retained before the previous cycle lets go: if both cycles hold the same unit,
            // releasing first could destroy it.
            record->getActiveUnit()->retain();
            record->getPassiveUnit()->retain();
            releaseCycleUnits();
            captor = record->getActiveUnit();
            building = record->getPassiveUnit();
            captureStart();
        }
        break;
    case kTaskInteractionButton:
        if (task.getArg1() != 0 && task.getArg1() != 1) {
            clearCaptureTargets();
        }
        break;
    case kTaskFinishInstantly:
        if (captor == nullptr || building == nullptr) {
            break;
        }
        // A walk to the building still under way is skipped by the movement after this: the
        // capture follows once the walk has ended, so that its cost comes before the capture's.
        if (waitingForMove) {
            finishRequested = true;
            break;
        }
        finishInstantly();
        break;
    default:
        break;
    }
}

void UnitCaptor::refreshTargets()
{
    clearCaptureTargets();
    if (interactionModeOf(owner) != kAttackMode) {
        calculateCaptureTargets(false);
    }
}

// The release comes last, since the marker task and the message still use the unit. targetPath is
// left to the caller.
void UnitCaptor::dropTarget(int markerArgument)
{
    targetUnit->scheduleTask(TaskData(kTaskClearCaptureMarkers, markerArgument, 0));
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventActionTargetsCleared, 0, 0, targetUnit));
    targetUnit->release();
    targetUnit = nullptr;
}

void UnitCaptor::clearCaptureTargets()
{
    if (targetUnit != nullptr) {
        dropTarget(0);
    }
    if (targetPath != nullptr) {
        targetPath->release();
        targetPath = nullptr;
    }
    std::vector<Unit*> listed;
    // The member is emptied before tasks are scheduled, so a handler that leads back here finds no
    // list and releases nothing a second time.
    listed.swap(captureTargets);
    for (Unit* unit : listed) {
        unit->scheduleTask(TaskData(kTaskClearCaptureMarkers, 0, 0));
        unit->release();
    }
}

// Lists the buildings within reach, or with checkOnly returns at the first one without marking or
// keeping it. New targets are appended, so handleTask and refreshTargets clear the old ones first.
bool UnitCaptor::calculateCaptureTargets(bool checkOnly)
{
    if (!owner->getIsMyTurn() || map == nullptr) {
        return false;
    }
    const int points = owner->getCurrentActionPoints();
    std::vector<Unit*> candidates;
    // One step more than the points: with 3 points, tiles 4 steps away are looked at too. The path
    // cost checked below sets the real limit.
    PathFinder::forEachTileInRange(owner->getMapPositionX(), owner->getMapPositionY(), points + 1, [&](int x, int y) {
        HexTile* tile = map->getTile(x, y);
        if (auto* first = tile != nullptr ? dynamic_cast<Unit*>(tile->getFirstUnit()) : nullptr) {
            candidates.push_back(first);
        }
    });
    bool found = false;
    for (Unit* candidate : candidates) {
        // The side sees what it captures.
        if (candidate->getIsHidden() || !owner->isCaptureTarget(candidate)) {
            continue;
        }
        Path* path = Path::createPathToTargetUnit(owner, candidate);
        if (path == nullptr || !path->getHasPath() || path->getPathCost() > points) {
            continue;
        }
        // Points are held against the path's cost, fuel against its size: a path of size 5 is out
        // with 4 fuel, even if its cost fits.
        if (owner->consumesFuel() && path->getPathSize() > owner->getCurrentFuel()) {
            continue;
        }
        if (checkOnly) {
            return true;
        }
        candidate->retain();
        captureTargets.push_back(candidate);
        candidate->scheduleTask(TaskData(kTaskShowCaptureMarkers, 0, 0));
        found = true;
    }
    return found;
}

// Needs two taps on the same listed unit: the first stores and marks target and path, the second
// gives the order. Another listed unit replaces the choice. The result is true for a listed unit
// even without a usable path, so the tap still counts as taken.
bool UnitCaptor::handleNewObjectSelection(Unit* unit)
{
    if (unit == nullptr || std::find(captureTargets.begin(), captureTargets.end(), unit) == captureTargets.end()) {
        return false;
    }
    if (unit == targetUnit) {
        clearCaptureTargets();
        UnitOrders::give(UnitOrders::of(Order::kCapture, owner->getID(), unit->getID()));
    } else {
        if (targetUnit != nullptr) {
            targetUnit->scheduleTask(TaskData(kTaskClearCaptureMarkers, 1, 0));
            targetUnit->release();
            targetUnit = nullptr;
        }
        if (targetPath != nullptr) {
            targetPath->release();
            targetPath = nullptr;
        }
        Path* path = Path::createPathToTargetUnit(owner, unit);
        if (path != nullptr && path->getHasPath() && path->getPathCost() <= owner->getCurrentActionPoints()) {
            unit->retain();
            targetUnit = unit;
            path->retain();
            targetPath = path;
            owner->getContext()->set("unit.path", path);
            unit->scheduleTask(TaskData(kTaskShowCaptureMarkers, 1, 0));
            path->markPath();
            GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventActionTargetsShown, 0, 0, unit));
        }
    }
    return true;
}

// Checks the way again at the moment of the capture. An unreachable building cancels the cycle, a
// path cost below 1 leaves the start to the scheduler without a walk, and a higher cost walks
// first and goes on in handleMovementFinished.
void UnitCaptor::captureStart()
{
    Path* path = Path::createPathToTargetUnit(captor, building);
    if (path == nullptr || !path->getHasPath() || path->getPathCost() > captor->getCurrentActionPoints()) {
        cancelCycle();
        return;
    }
    if (path->getPathCost() < 1) {
        scheduler()->scheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitCaptor::startCaptureCallback), this, 0.0f,
                                      false);
        return;
    }
    captor->getContext()->set("unit.path", path);
    // Set before the task is scheduled, so that a walk ending at once is still recognised as this
    // cycle's.
    waitingForMove = true;
    captor->scheduleTask(TaskData(kTaskMoveAlongPath, -1, 0));
}

void UnitCaptor::cancelCycle()
{
    // The message needs captor and building, which releaseCycleUnits sets to null.
    captureCanceled();
    releaseCycleUnits();
}

void UnitCaptor::startCaptureCallback(float)
{
    // A selector with interval 0 repeats each frame, so the callback removes itself to run once.
    scheduler()->unscheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitCaptor::startCaptureCallback), this);
    if (captor == nullptr || building == nullptr) {
        return;
    }
    GameEventDispatcher::sharedInstance()->sendMessage(
        UnitInteractionMessage(kGameEventCaptureStarted, captor, building, 1));
    // When only one of the two is hidden, it is shown for the length of the capture;
    // captureFinished takes that back. If both are hidden, neither is revealed.
    if (captor->getIsHidden() && !building->getIsHidden()) {
        captor->setIsVisibleForTask(true, animationSpeedOf(captor) * 0.3f);
    } else if (!captor->getIsHidden() && building->getIsHidden()) {
        building->setIsVisibleForTask(true, animationSpeedOf(building) * 0.3f);
    }
    capture();
}

// Ignores walks outside a capture. After a completed walk, a finish request that came in meanwhile
// is carried out now; a walk broken off cancels the capture.
void UnitCaptor::handleMovementFinished(bool completed)
{
    if (!waitingForMove) {
        return;
    }
    waitingForMove = false;
    if (completed && finishRequested) {
        finishInstantly();
    } else if (completed) {
        scheduler()->scheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitCaptor::startCaptureCallback), this, 0.0f,
                                      false);
    } else {
        captureCanceled();
        clearCaptureTargets();
        releaseCycleUnits();
    }
}

void UnitCaptor::finishInstantly()
{
    finishRequested = false;
    // A start still waiting in the scheduler must not follow a capture that is ended here.
    scheduler()->unscheduleSelector(static_cast<kite::SEL_SCHEDULE>(&UnitCaptor::startCaptureCallback), this);
    // Before the timed capture has begun, its steps still have to run so that the capture is recorded.
    if (captureBegun) {
        captor->stopActionByTag(kCaptureActionTag);
    } else {
        GameEventDispatcher::sharedInstance()->sendMessage(
            UnitInteractionMessage(kGameEventCaptureStarted, captor, building, 1));
        takeBuilding();
    }
    scheduleEndOfCaptureCycle();
}

// Uses up the captor's action points and counts the capture for its player, except in a replay;
// the building changes sides only in scheduleEndOfCaptureCycle.
void UnitCaptor::takeBuilding()
{
    captor->setCurrentActionPoints(0);
    captor->scheduleTask(TaskData(kTaskRefresh));
    if (!IUnitDeeds::replaying() && captor->getPlayer() != nullptr) {
        captor->getPlayer()->increaseCapturedBuildings();
    }
}

void UnitCaptor::capture()
{
    takeBuilding();
    captureBegun = true;
    const bool bothHidden = captor->getIsHidden() && building->getIsHidden();
    // Half a second at speed 1, a quarter at 0.5; a capture in which both units are hidden takes
    // no time.
    const float delay = bothHidden ? 0.0f : animationSpeedOf(captor) * 0.5f;
    kite::KTAction* wait = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(delay),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&UnitCaptor::scheduleEndOfCaptureCycle)));
    wait->setTag(kCaptureActionTag);
    captor->runAction(wait);
    if (animationSpeedOf(owner) > 0.0f && !bothHidden) {
        playSound("occupy_base");
        BaseVisualComponent* visual = building->getPrimaryDrawable();
        if (kite::KTNode* node = visual != nullptr ? visual->getDrawable() : nullptr) {
            node->runAction(
                kite::KTSequence::createWithTwoActions(kite::KTEaseSineInOut::create(kite::KTFadeTo::create(0.5f, 128)),
                                                       kite::KTEaseSineInOut::create(kite::KTFadeTo::create(0.5f, 255))));
        }
    }
}

// The timed wait and finishInstantly both end here. The extra references keep the two units alive
// while tasks and messages run and after the cycle has given up its own.
void UnitCaptor::scheduleEndOfCaptureCycle()
{
    if (captor == nullptr || building == nullptr) {
        return;
    }
    Unit* capturing = captor;
    Unit* captured = building;
    capturing->retain();
    captured->retain();
    // The former side has to be read before setPlayer replaces it.
    Player* previous = captured->getPlayer();
    captured->setPlayer(capturing->getPlayer());
    captured->setPreviousPlayer(previous);
    captureFinished();
    captured->scheduleTask(UnitInteractionTaskData(kTaskCaptureCycleEnded, capturing, captured));
    capturing->scheduleTask(UnitInteractionTaskData(kTaskCaptureCycleEnded, capturing, captured));
    releaseCycleUnits();
    capturing->release();
    captured->release();
}

void UnitCaptor::captureFinished()
{
    for (Unit* unit : {captor, building}) {
        if (unit->getIsVisibleForTask()) {
            unit->setIsVisibleForTask(false, animationSpeedOf(unit) * 0.3f);
        }
    }
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->sendMessage(UnitMessage(kGameEventSelectionChanged, 0, 0, captor));
    // The last argument tells success from cancelling: captureCanceled sends the same event with
    // 0.
    dispatcher->sendAsyncMessage(new UnitInteractionMessage(kGameEventCaptureEnded, captor, building, 1));
    if (IUnitDeeds* deeds = IUnitDeeds::get()) {
        deeds->onUnitCaptured(captor, building);
    }
    refreshTargets();
}

void UnitCaptor::captureCanceled()
{
    GameEventDispatcher::sharedInstance()->sendAsyncMessage(
        new UnitInteractionMessage(kGameEventCaptureEnded, captor, building, 0));
}

// Narrower than its name: a unit that can be attacked but not captured does not count, and the
// first match ends the search.
bool UnitCaptor::checkForAttackableUnits()
{
    if (!owner->getIsMyTurn() || owner->getContext() == nullptr) {
        return false;
    }
    // A building it could capture that it may attack instead.
    for (HexTile* tile : owner->getFireTilesFrom(owner->getMapPositionX(), owner->getMapPositionY(), true)) {
        auto* unit = dynamic_cast<Unit*>(tile->getFirstUnit());
        if (unit != nullptr && owner->mayAttack(unit) && owner->isCaptureTarget(unit)) {
            return true;
        }
    }
    return false;
}

void UnitCaptor::playSound(const char* name)
{
    captureSound->play(name);
}

void UnitCaptor::stopSound()
{
    captureSound->stop(captureSound->getPlayer());
}

// Closes the cycle: callbacks that arrive late find null and return. Going through pointers to the
// members lets the loop set the members themselves to null.
void UnitCaptor::releaseCycleUnits()
{
    captureBegun = false;
    finishRequested = false;
    for (Unit** unit : {&captor, &building}) {
        if (*unit != nullptr) {
            (*unit)->release();
            *unit = nullptr;
        }
    }
}

} // namespace ashvale
