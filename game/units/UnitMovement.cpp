/*
 * Walks a unit along the path stored in its context, one tile at a time, and marks the tiles it
 * can reach. A move task is checked, startMovement takes hold of the path, and moveToTile slides
 * the unit to a tile. The slide's end calls onEnterTile, which books the tile and its costs and
 * asks shouldWalkOn whether to slide again or finish. A tile leaves the path before the unit
 * slides to it, so the path's front is the tile after currentTile. Skipping runs the same loop
 * without slides.
 */
#include "game/units/UnitMovement.h"

#include <cmath>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "framework/audio/AudioPlayer.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/map/IAirplaneComponent.h"
#include "game/core/IBannerArea.h"
#include "game/core/IUnitDeeds.h"
#include "game/core/TapTaskData.h"
#include "game/core/TaskData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/model/OrderRules.h"
#include "game/model/UnitRules.h"
#include "game/model/PathFinder.h"
#include "game/units/MapMatch.h"
#include "game/units/Player.h"
#include "game/sound/SoundFadeAction.h"
#include "game/sound/SoundSystem.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// The walk's slides run as one action with this tag, so that skipping can stop them.
const int kMoveActionTag = 3;

// A null unit counts as no aircraft, so the result of firstUnitOf can be passed in unchecked.
bool isAircraft(Unit* unit)
{
    return unit != nullptr && unit->getAirplaneComp() != nullptr;
}

bool isHiddenEnemy(Unit* unit, Unit* mover)
{
    return unit != nullptr && unit->getIsHidden() && unit->getPlayer() != mover->getPlayer();
}

// Also null when the first occupant is not a Unit.
Unit* firstUnitOf(HexTile* tile)
{
    return tile != nullptr ? dynamic_cast<Unit*>(tile->getFirstUnit()) : nullptr;
}

} // namespace

UnitMovement::UnitMovement()
    : unit(nullptr), rescueTileX(0), rescueTileY(0), movementSound(nullptr), soundFadeTime(0.0f), path(nullptr),
      currentTile(nullptr), result(0), leadsToAction(false), guarded(false), stopRequested(false),
      cameraFollowing(false), lastDirection(-1), directionChanged(false), skipping(false), sightedUnit(nullptr),
      map(nullptr)
{
}

UnitMovement::~UnitMovement()
{
    // Each field holds one reference while it is set. Finishing a walk clears the path and
    // stopSound clears the sound, so this covers a component that goes away in between.
    if (movementSound != nullptr) {
        movementSound->stop();
        movementSound->release();
    }
    if (path != nullptr) {
        path->release();
    }
    if (map != nullptr) {
        map->release();
    }
}

bool UnitMovement::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    // The map is taken once and held for the component's lifetime; a later change of
    // HexMap::currentMap does not reach it.
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    unit = dynamic_cast<Unit*>(object);
    if (unit == nullptr) {
        return false;
    }
    for (TaskIdentifier task : {kTaskFinishInstantly, kTaskStopMovement, kTaskMoveAlongPath, kTaskMovementRange,
                                kTaskSelected, kTaskUnselected, kTaskSelectedLongPress, kTaskSelectedLongPressReleased,
                                kTaskCaptureCycleEnded}) {
        unit->addTaskHandler(task, this);
    }
    // An aircraft's engine dies away slower.
    soundFadeTime = unit->getCategory() == UNIT_CATEGORY_AIRPLANES ? 0.75f : 0.25f;
    return true;
}

void UnitMovement::handleTask(const TaskData& task)
{
    // The methods below read the context without checking it, so no task gets through while the
    // unit has none.
    if (unit->getContext() == nullptr) {
        return;
    }
    switch (task.getTaskId()) {
    case kTaskMovementRange:
        // 2 computes the range without marking it, 1 shows it, 0 hides it and -1 redraws it.
        switch (task.getArg1()) {
        case 2:
            calculateMovementRange();
            break;
        case 1:
            displayMovementRange();
            break;
        case 0:
            hideMovementRange();
            break;
        case -1:
            hideMovementRange();
            displayMovementRange();
            break;
        default:
            break;
        }
        break;
    case kTaskSelected:
    case kTaskSelectedLongPressReleased:
        if (unit->getIsMyTurn()) {
            displayMovementRange();
        }
        break;
    case kTaskUnselected:
    case kTaskSelectedLongPress:
        hideMovementRange();
        break;
    case kTaskMoveAlongPath:
        if (checkStartMovement()) {
            // Argument 1 of -1 says that an action follows on arrival; argument 2 of 0 makes the
            // walk guarded, so that it can stop before its end.
            startMovement(task.getArg1() == -1, task.getArg2() == 0);
        } else {
            unit->scheduleTask(TaskData(kTaskClearSelectionTargets));
        }
        break;
    case kTaskStopMovement:
        // Nothing halts mid-slide: shouldWalkOn reads the flag at the next tile entered, and only
        // for a guarded walk.
        stopRequested = true;
        break;
    case kTaskCaptureCycleEnded:
        if (unit->getIsMyTurn()) {
            // The old markers are cleared first because the new range may no longer cover their
            // tiles.
            hideMovementRange();
            displayMovementRange();
        }
        break;
    case kTaskFinishInstantly:
        skipAnimation();
        break;
    default:
        break;
    }
}

// Finishes the walk within this call. Stopping the actions keeps the slide's callback from firing,
// then the unit is put on currentTile, the tile it was sliding to, and enters it. With skipping
// set, moveToTile calls onEnterTile directly, so the remaining tiles still get their costs, events
// and stop checks.
void UnitMovement::skipAnimation()
{
    stopSound();
    if (path == nullptr || currentTile == nullptr) {
        return;
    }
    unit->stopAllActions();
    skipping = true;
    unit->setPosition(currentTile->getPosition());
    onEnterTile();
    skipping = false;
}

// Decides whether the walk in the context may begin. It can have effects even when it refuses: it
// may warn the aircraft or uncover hidden enemies. The caller clears the selection targets on a
// refusal.
bool UnitMovement::checkStartMovement()
{
    Context* context = unit->getContext();
    auto* walk = context != nullptr ? dynamic_cast<Path*>(context->get("unit.path")) : nullptr;
    if (walk == nullptr || walk->getPathSize() < 1 || !walk->getHasPath()) {
        return false;
    }
    // A replayed walk was walked already: what would refuse it now (a friend on the tile where a
    // unit ahead stopped it, an aircraft warned on its first try) does not hold it back.
    if (unit->isInReplay()) {
        return true;
    }
    HexTile* first = walk->front();
    IAirplaneComponent* airplane = unit->getAirplaneComp();
    // The first try warns and refuses; once alreadyWarned reports true, the same order passes this
    // check.
    if (airplane != nullptr && first->getWarnPlane() && first->hasUnits() && !airplane->alreadyWarned()) {
        airplane->warn();
        return false;
    }
    // At least one action point is needed, and one unit of fuel if the type burns any: 3 points
    // with 0 fuel is refused. Scripted moves are exempt from both.
    if ((unit->getCurrentActionPoints() < 1 || (unit->consumesFuel() && unit->getCurrentFuel() < 1)) &&
        !unit->IsScriptMovement()) {
        return false;
    }
    const int size = walk->getPathSize();
    bool everyTileHeld = true;
    for (int i = 0; i < size && everyTileHeld; ++i) {
        everyTileHeld = walk->getTileAt(i)->hasUnits();
    }
    if (everyTileHeld) {
        // A path with no free tile to stop on ends at hidden enemies, who give themselves away.
        for (int i = 0; i < size; ++i) {
            for (IMapUnit* standing : walk->getTileAt(i)->getUnits()) {
                auto* other = dynamic_cast<Unit*>(standing);
                if (isHiddenEnemy(other, unit)) {
                    other->scheduleTask(TaskData(kTaskLeaveCamouflage));
                }
            }
        }
        return false;
    }
    // Looks for the first occupied tile whose predecessor is occupied too, and lets that one
    // decide. With tiles held, free, held, held, the third is passed over because the second is
    // free, and the fourth is judged. A camouflaged enemy there is uncovered and the walk refused;
    // otherwise the search ends.
    if (airplane != nullptr && first->hasUnits() && size >= 2) {
        for (int i = 1; i < size; ++i) {
            HexTile* tile = walk->getTileAt(i);
            Unit* other = firstUnitOf(tile);
            if (other != nullptr && walk->getTileAt(i - 1)->hasUnits()) {
                if (other->getIsHiddenByCamouflage() && other->getPlayer() != unit->getPlayer()) {
                    other->scheduleTask(TaskData(kTaskLeaveCamouflage));
                    return false;
                }
                break;
            }
        }
    }
    return true;
}

// Resets the state of the walk, works out in advance where a sighting will stop it, announces it
// and sets off for the first tile.
void UnitMovement::startMovement(bool actionFollows, bool isGuarded)
{
    cameraFollowing = false;
    leadsToAction = actionFollows;
    guarded = isGuarded;
    if (path != nullptr) {
        path->release();
        path = nullptr;
    }
    path = dynamic_cast<Path*>(unit->getContext()->get("unit.path"));
    if (path == nullptr || path->getPathSize() < 1) {
        // The field is not retained yet, so it is cleared without a release.
        path = nullptr;
        return;
    }
    path->retain();
    currentTile = unit->getTile();
    sightedUnit = nullptr;
    stopCause = kStopNone;
    stopRequested = false;
    stepsTaken = 0;
    // -1 stands for no planned stop.
    stopAfter = -1;
    // A guarded walk in its side's turn (the fog lifts for that side only then) stops where the
    // order rules stop it on sighting.
    IOrderMatch* match = MapMatch::of(map);
    if (guarded && !unit->isInReplay() && unit->getIsMyTurn() && match != nullptr) {
        // The path is copied before its first tile is popped, so the steps counted by the rules
        // and stepsTaken both start at the first tile entered.
        std::vector<Coordinate> cells;
        cells.reserve(static_cast<size_t>(path->getPathSize()));
        for (int i = 0; i < path->getPathSize(); ++i) {
            const HexTile* tile = path->getTileAt(i);
            cells.push_back(Coordinate{tile->getMapPositionX(), tile->getMapPositionY()});
        }
        IMatchPlayer* side = unit->getPlayer();
        const OrderRules::WalkStop stop =
            OrderRules::walkStop(*match, side != nullptr ? side->getPlayerIndex() : -1, unit->getID(), cells);
        // A stop at the very end needs no plan. On a path of 5, steps of 2 halts the walk once the
        // second tile is entered, while 5 leaves stopAfter at -1.
        if (stop.steps < cells.size()) {
            stopAfter = static_cast<int>(stop.steps);
            sightedUnit = dynamic_cast<Unit*>(match->unitWithId(stop.sighted));
        }
    }

    // Sent while the unit still stands on its starting tile. UnitFortify answers this task by
    // digging a fortified unit out.
    unit->scheduleTask(TaskData(kTaskMovementStarted));
    GameEventDispatcher::sharedInstance()->sendMessage(
        UnitMessage(kGameEventMovementStarted, unit->getMapPositionX(), unit->getMapPositionY(), unit));
    hideMovementRange();

    HexTile* next = path->front();
    lastDirection = currentTile != nullptr ? currentTile->getDirection(next) : -1;
    // Popped before the slide because moveToTile reads the path's front as the tile that follows.
    path->popFront();
    moveToTile(next, true);
}

// Starts the slide to a tile that has already been popped from the path. firstStep says that the
// unit sets off from rest, which shapes the easing. The unit's map position changes later, in
// onEnterTile.
void UnitMovement::moveToTile(HexTile* tile, bool firstStep)
{
    // Set at the start of the slide, since reorder works from it and skipAnimation uses it as the
    // tile to jump to.
    currentTile = tile;
    reorder(true);
    // Read before the fog update below; the camera ignores a unit that was hidden before it and
    // still is after it.
    const bool wasHidden = unit->getIsHidden();
    Context* context = unit->getContext();
    float speed = context->getFloat("animation.speed");
    if (!unit->getIsMyTurn()) {
        if (tile->getHasFogOfWar()) {
            // A unit that moves unseen through the fog takes no time on the watcher's screen.
            if (!unit->getIsVisibleForTask()) {
                speed = 0.0f;
            }
            unit->setIsHiddenByFogOfWar(true, speed * 0.3f);
        } else {
            unit->setIsHiddenByFogOfWar(false, speed * 0.3f);
        }
    }
    // The direct call replaces the slide's callback. Sound, slide and camera are left out.
    if (skipping) {
        unit->setPosition(tile->getPosition());
        onEnterTile();
        return;
    }

    playMovementSound();
    playMovementVibration();
    // A type without a speed slides at speed 1 rather than never arriving.
    const float unitSpeed = unit->getSpeed() > 0.0f ? unit->getSpeed() : 1.0f;
    // The type's speed divides the animation speed: 1.0 with a unit speed of 2 gives half a second
    // per tile, and an animation speed of 0 gives no delay.
    const float slideTime = speed / unitSpeed;
    kite::KTActionInterval* slide = kite::KTMoveTo::create(slideTime, tile->getPosition());
    HexTile* following = path != nullptr ? path->front() : nullptr;
    const int direction = following != nullptr ? tile->getDirection(following) : -1;
    // Compares the way out of this tile with the way into it. For directions 1, 1, 2 the first
    // slide eases in, the second eases out before the turn, and the last does both. After the last
    // tile the direction is -1, which differs from a real one, so the unit slows to its stop.
    directionChanged = direction != lastDirection;
    if (directionChanged && firstStep) {
        slide = kite::KTEaseSineInOut::create(slide);
    } else if (directionChanged) {
        slide = kite::KTEaseSineOut::create(slide);
    } else if (firstStep) {
        slide = kite::KTEaseSineIn::create(slide);
    }
    lastDirection = direction;
    // The callback at the end of the slide is what carries the walk on; stopping this action
    // without entering the tile would leave the walk hanging.
    kite::KTAction* step = kite::KTSequence::createWithTwoActions(
        slide, kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&UnitMovement::onEnterTile)));
    step->setTag(kMoveActionTag);
    unit->runAction(step);

    // The camera keeps the walk in view: a hidden walk and an unguarded one outside a replay
    // are not followed.
    if ((wasHidden && unit->getIsHidden()) || (!guarded && !unit->isInReplay()) || map == nullptr) {
        return;
    }
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    const float banner = IBannerArea::height();
    const kite::KTSize tileSize = tile->getContentSize();
    // Window coordinates are needed here, because the edges are those of the screen and not of the
    // map.
    const kite::KTPoint position = map->convertToWorldSpace(tile->getPosition());
    // The margin is one tile width at the sides, one and a half heights at the bottom, and one
    // height below the banner at the top. With a window 1000 wide and tiles 100 wide, x below 100
    // or above 900 is near the edge.
    const bool nearEdge = position.x < tileSize.width || position.x > window.width - tileSize.width ||
                          position.y < 1.5f * tileSize.height ||
                          position.y > window.height - banner - tileSize.height;
    // Once following has begun, later steps move the camera even when they are far from the edge.
    if (!nearEdge && !cameraFollowing) {
        return;
    }
    float cameraTime = slideTime;
    const bool outside =
        position.x < 0 || position.x > window.width || position.y < 0 || position.y > window.height;
    // The first move towards a tile still on screen takes 0.8 seconds and begins the following; a
    // tile off screen is reached in the slide's own time.
    if (!outside && !cameraFollowing) {
        cameraFollowing = true;
        cameraTime = 0.8f;
    }
    // Short slides would outrun the camera, so its time is halved when a slide takes less than a
    // third of it: 0.2 against 0.8 gives 0.4, while 0.4 against 0.8 stays at 0.8.
    const float time = slideTime < cameraTime / 3.0f ? cameraTime * 0.5f : cameraTime;
    map->runAction(map->moveCameraToTile(tile, time, true));
}

// Books the arrival: occupancy, position, costs and announcements, then the choice between another
// slide and the end. It runs from the slide's callback and, during a skip, by direct call.
void UnitMovement::onEnterTile()
{
    if (path == nullptr || currentTile == nullptr) {
        return;
    }
    const bool activePlayer = Utility::getApplicationContext()->get("active.player") != nullptr;
    IUnitDeeds* deeds = IUnitDeeds::get();
    if (deeds != nullptr && unit->getCategory() == UNIT_CATEGORY_INFANTRY &&
        deeds->countsForProfile(unit->getPlayer(), activePlayer)) {
        deeds->onUnitMoved(unit);
    }
    // Remembered before the position changes: the old tile is looked up with them, and the task
    // and event below report the tile left, not the one entered.
    const int leftX = unit->getMapPositionX();
    const int leftY = unit->getMapPositionY();
    if (map != nullptr) {
        if (HexTile* left = map->getTile(leftX, leftY)) {
            left->removeUnit(unit);
        }
    }
    unit->setMapPosition(currentTile->getMapPositionX(), currentTile->getMapPositionY());
    currentTile->addUnit(unit);
    // Counted before shouldWalkOn compares it with stopAfter.
    ++stepsTaken;
    const WalkStep step = UnitRules::step(unit, currentTile);
    unit->setCurrentActionPoints(step.actionPoints);
    if (unit->consumesFuel() && !unit->IsScriptMovement()) {
        unit->setCurrentFuel(step.fuel);
        // This only reports the empty tank; whether the walk ends is decided in shouldWalkOn.
        if (unit->getCurrentFuel() <= 0) {
            GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventOutOfFuel, 0, 0, unit));
        }
    }
    unit->scheduleTask(TaskData(kTaskRefresh));
    // Stands for "nothing has stopped the walk yet". isStoppedByUnitAhead tells a stop by the
    // result having changed from this value, so it must be reset at each tile.
    result = kResultReachedAction;
    unit->scheduleTask(TaskData(kTaskEnteredTile, leftX, leftY));
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventEnteredTile, leftX, leftY, unit));
    // The task and the event may have ended the walk (a death, a skip).
    if (path == nullptr) {
        return;
    }

    // Only looked at, not popped: the checks count path tiles with this one at index 0.
    HexTile* next = path->front();
    if (!shouldWalkOn(next)) {
        onMovementFinished();
        return;
    }
    if (map != nullptr) {
        const kite::KTPoint here = map->getTileCoordinates(unit->getPositionX(), unit->getPositionY());
        if (HexTile* tile = map->getTile(static_cast<int>(here.x), static_cast<int>(here.y))) {
            currentTile = tile;
        }
    }
    path->popFront();
    // A slide that eased out before a turn leaves the unit at rest, so the next one eases in as a
    // first step does.
    moveToTile(next, directionChanged);
}

// Decides whether to go on to next, and sets result when the answer is no. An unguarded walk ends
// only with its path; a stop request, fuel and units ahead are not consulted for it.
bool UnitMovement::shouldWalkOn(HexTile* next)
{
    if (!guarded) {
        if (next == nullptr) {
            result = kResultReached;
            return false;
        }
        return true;
    }
    if (next == nullptr) {
        result = kResultReached;
        return false;
    }
    // Tested before a stop request, so that the sighting is recorded as the cause when both apply.
    if (stopAfter >= 0 && stepsTaken >= stopAfter) {
        result = kResultStopped;
        stopCause = kStopSighting;
        if (sightedUnit != nullptr) {
            moveCameraBetween(sightedUnit);
        }
        return false;
    }
    if (stopRequested) {
        // A unit cannot stop on a tile it shares; it stops on the next one.
        if (currentTile->getUnits().size() > 1) {
            return true;
        }
        result = kResultStopped;
        return false;
    }
    // Fuel and the aircraft's warning count only when the next tile is free; an occupied one is
    // left to isStoppedByUnitAhead.
    if (!next->hasUnits()) {
        if (unit->consumesFuel() && unit->getCurrentFuel() <= 0 && !unit->IsScriptMovement()) {
            result = kResultOutOfFuel;
            return false;
        }
        IAirplaneComponent* airplane = unit->getAirplaneComp();
        if (airplane != nullptr && currentTile->getWarnPlane() && !airplane->alreadyWarned()) {
            airplane->warn();
            result = kResultPlaneWarned;
            return false;
        }
        return true;
    }
    return !isStoppedByUnitAhead(next);
}

// Judges an occupied next tile. A hidden enemy stops any walk as an ambush. Between ground units
// an enemy stops the walk and a friend is passed. Where an aircraft is involved the tiles beyond
// matter too.
bool UnitMovement::isStoppedByUnitAhead(HexTile* next)
{
    Unit* ahead = firstUnitOf(next);
    const bool enemyAhead = ahead != nullptr && ahead->getPlayer() != unit->getPlayer();
    if (isHiddenEnemy(ahead, unit)) {
        result = kResultStopped;
        stopCause = kStopAmbush;
    } else if (!isAircraft(unit) && !isAircraft(ahead)) {
        if (enemyAhead) {
            result = kResultStopped;
        }
    } else if (isAircraft(unit) && enemyAhead && path->getPathSize() >= 3) {
        // Follows the unbroken run of occupied tiles behind the next one, leaving out the path's
        // last tile. With 5 tiles left it looks at indexes 1 to 3 at most, and a free tile ends
        // the search.
        for (int i = 1; i < path->getPathSize() - 1 && path->getTileAt(i)->hasUnits(); ++i) {
            Unit* over = firstUnitOf(path->getTileAt(i));
            if (ahead->getUnCamouflageStarted()) {
                result = kResultStopped;
                break;
            }
            if (over != nullptr && over->getIsHiddenByCamouflage() && !ahead->getIsHiddenByCamouflage()) {
                over->scheduleTask(TaskData(kTaskLeaveCamouflage));
                result = kResultStopped;
                break;
            }
        }
    }
    if (isAircraft(unit) || isAircraft(ahead)) {
        // Flying over occupied tiles needs a free tile to come down on.
        bool everyTileHeld = true;
        for (int i = 0; i < path->getPathSize() && everyTileHeld; ++i) {
            everyTileHeld = path->getTileAt(i)->hasUnits();
        }
        if (everyTileHeld) {
            result = kResultStopped;
            for (int i = 0; i < path->getPathSize(); ++i) {
                // One hidden enemy is uncovered, the first along the path, whereas
                // checkStartMovement uncovers all that it finds.
                Unit* hidden = firstUnitOf(path->getTileAt(i));
                if (isHiddenEnemy(hidden, unit)) {
                    hidden->scheduleTask(TaskData(kTaskLeaveCamouflage));
                    break;
                }
            }
        }
    }
    // Works only because onEnterTile set this value before the check; the branches above change it
    // when they stop the unit.
    return result != kResultReachedAction;
}

void UnitMovement::moveCameraBetween(Unit* other)
{
    if (map == nullptr) {
        return;
    }
    // Halfway between the two: units at (100, 100) and (300, 200) give (200, 150). A middle that
    // falls on no tile leaves the camera alone.
    const kite::KTPoint middle = (unit->getPosition() + other->getPosition()) * 0.5f;
    const kite::KTPoint coordinates = map->getTileCoordinates(middle.x, middle.y);
    if (HexTile* tile = map->getTile(static_cast<int>(coordinates.x), static_cast<int>(coordinates.y))) {
        map->runAction(map->moveCameraToTile(tile, 1.0f, true));
    }
}

// Closes the walk however it ended. The path is released and cleared before the finish is
// announced, so a skip arriving afterwards finds no walk to run.
void UnitMovement::onMovementFinished()
{
    // Only a walk that reached its end can lead to its action; one stopped early keeps its own
    // result.
    if (result == kResultReached && leadsToAction) {
        result = kResultReachedAction;
    }
    if (HexTile* tile = unit->getTile()) {
        // Settles the fog state for the final tile; during the unit's own turn moveToTile does not
        // touch it.
        unit->setIsHiddenByFogOfWar(tile->getHasFogOfWar(), 0.0f);
    }
    reorder(false);
    if (unit->getIsMyTurn() && unit->getIsSelected()) {
        unit->scheduleTask(TaskData(kTaskMovementRange, 1, 0));
    }
    stopMovementSound();
    if (path != nullptr) {
        path->release();
        path = nullptr;
    }
    unit->scheduleTask(TaskData(kTaskMovementFinished, result, 0));
    GameEventDispatcher::sharedInstance()->sendMessage(
        UnitMessage(kGameEventMovementFinished, unit->getMapPositionX(), unit->getMapPositionY(), unit));
}

// Sets the drawing order for currentTile. During a slide the unit is ordered one layer higher, and
// at the end of the walk it drops back.
void UnitMovement::reorder(bool up)
{
    if (map == nullptr || currentTile == nullptr) {
        return;
    }
    const int layer = unit->getLayer();
    const int zOrder = layer + map->calculateZOrderForTile(currentTile->getMapPositionX(),
                                                            currentTile->getMapPositionY(), layer + (up ? 1 : 0));
    unit->scheduleTask(TaskData(kTaskReorder, 1, zOrder));
}

// A hidden unit is heard if the tile under it or the next one is clear of fog. A missing tile
// counts as fogged.
bool UnitMovement::canBeHeard(HexTile* next)
{
    if (!unit->getIsHidden() || map == nullptr) {
        return true;
    }
    const kite::KTPoint here = map->getTileCoordinates(unit->getPositionX(), unit->getPositionY());
    HexTile* tile = map->getTile(static_cast<int>(here.x), static_cast<int>(here.y));
    const bool inFog = tile == nullptr || tile->getHasFogOfWar();
    return !(inFog && (next == nullptr || next->getHasFogOfWar()));
}

void UnitMovement::playMovementSound()
{
    Context* context = unit->getContext();
    // Runs at every slide, but a sound already held is kept, so one player serves the whole walk.
    // A walk that starts unheard can gain its sound at a later tile.
    if (context->getFloat("animation.speed") == 0.0f || movementSound != nullptr ||
        !canBeHeard(path != nullptr ? path->front() : nullptr)) {
        return;
    }
    const std::string name = context->getString(Context::CONTEXT_KEY_MOVEMENT_SOUND);
    qvutil::AudioPlayer* player = SoundSystem::sharedInstance()->createPlayer(name.c_str());
    if (player == nullptr) {
        return;
    }
    movementSound = player;
    // Given back by stopSound, or by the destructor if the walk is cut off.
    movementSound->retain();
    movementSound->setVolume(1.0f);
    movementSound->play();
}

void UnitMovement::stopMovementSound()
{
    if (movementSound == nullptr) {
        return;
    }
    IAirplaneComponent* airplane = unit->getAirplaneComp();
    const float time = airplane != nullptr && airplane->isLanded() ? 1.2f : soundFadeTime;
    SoundSystem::sharedInstance()->runAction(SoundFadeAction::createFadeOutAction(movementSound, time, true));
    // The extra 0.1 seconds lets the fade finish before the player is stopped and released: a fade
    // of 0.25 is followed by the stop at 0.35.
    unit->runAction(kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(time + 0.1f),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&UnitMovement::stopSound))));
}

void UnitMovement::stopSound()
{
    if (movementSound == nullptr) {
        return;
    }
    qvutil::AudioPlayer* player = movementSound;
    // Cleared first, so a delayed call that comes after a skip has already stopped the sound
    // returns at once.
    movementSound = nullptr;
    player->stop();
    player->release();
}

void UnitMovement::playMovementVibration()
{
    // Devices here have no vibration: the same audibility tests decide, and nothing follows.
}

// Leaves the range in the context, where the display methods pick it up. Cells that are not
// HexTiles are dropped, which the static casts there rely on.
void UnitMovement::calculateMovementRange()
{
    kite::KTArray* range = kite::KTArray::create();
    for (HexCell* cell : PathFinder::findTilesForMovementRange(unit)) {
        if (auto* tile = dynamic_cast<HexTile*>(cell)) {
            range->addObject(tile);
        }
    }
    unit->getContext()->set("movement.range", range);
}

void UnitMovement::displayMovementRange()
{
    // Computed anew at each showing, so the markers match the unit's present points and position.
    calculateMovementRange();
    if (isAircraft(unit)) {
        displayAirplaneMovementRange();
        return;
    }
    auto* range = dynamic_cast<kite::KTArray*>(unit->getContext()->get("movement.range"));
    for (unsigned int i = 0; range != nullptr && i < range->count(); ++i) {
        static_cast<HexTile*>(range->objectAtIndex(i))->select(HexTile::kSelectMovementRange);
    }
}

void UnitMovement::hideMovementRange()
{
    if (map == nullptr) {
        return;
    }
    for (int kind : {HexTile::kSelectMovementRange, HexTile::kSelectAirRangeOrange, HexTile::kSelectAirRangeRed,
                     HexTile::kSelectLandingField}) {
        // Clears by kind over the map rather than by the stored range, which may have been
        // replaced since its tiles were marked.
        map->resetMarkers(kind);
    }
}

// Colours the range by whether the aircraft could still get from each tile to its nearest friendly
// airfield. When it has been warned, this also picks an airfield to send a human player's aircraft
// to.
void UnitMovement::displayAirplaneMovementRange()
{
    auto* range = dynamic_cast<kite::KTArray*>(unit->getContext()->get("movement.range"));
    IAirplaneComponent* airplane = unit->getAirplaneComp();
    if (range == nullptr || airplane == nullptr) {
        return;
    }
    HexTile* airfield = airplane->getNearestFriendlyAirfield();
    // With no airfield to measure from, the tiles get the plain marker.
    if (airfield == nullptr) {
        for (unsigned int i = 0; i < range->count(); ++i) {
            static_cast<HexTile*>(range->objectAtIndex(i))->select(HexTile::kSelectMovementRange);
        }
        return;
    }
    const int points = unit->getCurrentActionPoints();
    const int reachPerTurns = unit->getMaxActionPoints() * airplane->getTurnsLeft();
    const bool warned = airplane->alreadyWarned();
    bool rescueChosen = false;
    int bestDistance = 0;
    for (unsigned int i = 0; i < range->count(); ++i) {
        auto* tile = static_cast<HexTile*>(range->objectAtIndex(i));
        const bool friendly = tile->isFriendlyAirfield(unit);
        const int distance = PathFinder::getDistance(airfield->getMapPositionX(), airfield->getMapPositionY(),
                                                     tile->getMapPositionX(), tile->getMapPositionY());
        // With 6 points a turn, 2 turns left and 4 points now, the limits are 12 and 16. A
        // distance of 17 is red, 14 is orange, or red once warned, and 12 is plain. Friendly
        // airfields get the landing marker instead, in the plain zone only when clear of fog.
        if (reachPerTurns + points < distance || (warned && reachPerTurns < distance)) {
            tile->select(friendly ? HexTile::kSelectLandingField : HexTile::kSelectAirRangeRed);
        } else if (reachPerTurns < distance) {
            tile->select(friendly ? HexTile::kSelectLandingField : HexTile::kSelectAirRangeOrange);
        } else {
            tile->select(friendly && !tile->getHasFogOfWar() ? HexTile::kSelectLandingField
                                                             : HexTile::kSelectMovementRange);
            // Only free airfields in the plain zone qualify. They are compared by straight
            // distance in map coordinates from the unit: 3 columns and 4 rows away is 5.
            if (warned && friendly && !tile->hasUnits()) {
                const float dc = static_cast<float>(tile->getMapPositionX() - unit->getMapPositionX());
                const float dr = static_cast<float>(tile->getMapPositionY() - unit->getMapPositionY());
                const float straight = std::sqrt(dc * dc + dr * dr);
                if (!rescueChosen || straight < static_cast<float>(bestDistance)) {
                    rescueChosen = true;
                    rescueTileX = tile->getMapPositionX();
                    rescueTileY = tile->getMapPositionY();
                    bestDistance = static_cast<int>(straight);
                }
            }
        }
    }
    auto* owner = dynamic_cast<Player*>(unit->getPlayer());
    if (rescueChosen && owner != nullptr && !owner->getIsAI()) {
        // The order follows 0.1 seconds later, outside this drawing pass. The chosen tile waits in
        // the rescue fields, because the callback receives nothing but the elapsed time.
        kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
            static_cast<kite::SEL_SCHEDULE>(&UnitMovement::scheduleCalculateRescuePath), this, 0.1f, false);
    }
}

void UnitMovement::scheduleCalculateRescuePath(float)
{
    // The selector would repeat at its interval, so it is taken off before the tap is sent, and
    // one choice yields one tap.
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&UnitMovement::scheduleCalculateRescuePath), this);
    unit->scheduleTask(TapTaskData(kTaskTileTapped, rescueTileX, rescueTileY));
}

} // namespace ashvale
