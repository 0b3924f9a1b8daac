/*
 * Plays the passenger's part in a transport: it offers the units that can be boarded and moves its
 * own unit off the map and back. Candidates in reach are collected on selection, after movement
 * and on mode changes, and a tap on one goes to the base class, which runs the cycle and calls
 * loadUnit, loadingFinished, unloadUnit and unloadingFinished in turn. endPosition links the
 * animation with the skip: it holds the place where the unit has to end up if the slide is cut
 * short. The candidates are retained while listed and released by clearTargets.
 */
#include "game/units/UnitTransportable.h"

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTRGBAImpl.h"
#include "engine/base/KTScheduler.h"
#include "game/core/BaseVisualComponent.h"
#include "game/model/CombatRules.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/ObjectTaskData.h"
#include "game/core/TaskData.h"
#include "game/model/UnitData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/model/PathFinder.h"
#include "game/units/AbstractAttack.h"
#include "game/units/HeldSound.h"
#include "game/units/TransportComponent.h"
#include "game/units/Unit.h"

namespace ashvale {

UnitTransportable::UnitTransportable() : soundPlayer(nullptr) {}

UnitTransportable::~UnitTransportable()
{
    // Has to be called at this level: in the base destructor the virtual clearTargets no longer
    // reaches this class, and the candidates would stay retained.
    removeComponent();
}

bool UnitTransportable::initForObject(GameObject* object, int priority, const char* identifier)
{
    auto* owner = dynamic_cast<Unit*>(object);
    if (owner == nullptr || !owner->getIsTransportable() ||
        !UnitTransport::initForObject(object, priority, identifier)) {
        return false;
    }
    // Created after the base has accepted the owner, so a failed start leaves no sound object
    // behind.
    soundPlayer = new HeldSound();
    return true;
}

void UnitTransportable::removeComponent()
{
    if (soundPlayer != nullptr) {
        soundPlayer->drop();
        soundPlayer->release();
        soundPlayer = nullptr;
    }
    UnitTransport::removeComponent();
}

// Writes 1 when a carrier that has an owner is in reach, otherwise 0. The search runs as a mere
// check, so it marks nothing and leaves the candidate list alone.
void UnitTransportable::updateTargetsKey()
{
    unit->getContext()->setInt("unit.mobile.transporter.targets", calculateTransporterTargets(false, true) ? 1 : 0);
}

void UnitTransportable::handleTask(const TaskData& task)
{
    // The base goes first because it clears the old targets on selection, at the end of a movement
    // and on leaving a mode, while the search below just adds to the list.
    UnitTransport::handleTask(task);
    switch (task.getTaskId()) {
    case kTaskSelected:
        updateTargetsKey();
        calculateTransporterTargets(true, false);
        break;
    case kTaskObjectTapped: {
        const auto* tapped = dynamic_cast<const ObjectTaskData*>(&task);
        // A tap that another handler has taken is left alone, and take marks this one as used for
        // the handlers that follow.
        if (tapped != nullptr && !tapped->isTaken() &&
            handleLoadTargetSelection(dynamic_cast<Unit*>(tapped->getObject()), boardCandidates)) {
            tapped->take();
        }
        break;
    }
    case kTaskMovementFinished:
        // On -1 the base goes on to board if a load is under way, so no new targets are offered.
        if (task.getArg1() == -1) {
            break;
        }
        if (inLoadingMode) {
            // Loading mode offers carriers that have an owner. Outside it the ownerless targets
            // are offered, and the key is refreshed because position and points have changed.
            calculateTransporterTargets(false, false);
        } else if (unit->getContext()->getInt("unit.interactionmode") != 3) {
            updateTargetsKey();
            calculateTransporterTargets(true, false);
        }
        break;
    case kTaskFinishInstantly:
        // Sent by the base skip after the cycle's finishing method, when endPosition is already up
        // to date.
        if (task.getArg1() == 1) {
            unit->stopAllActions();
            unit->setPosition(endPosition);
        }
        if (soundPlayer != nullptr) {
            stopSound(soundPlayer->getPlayer());
        }
        break;
    case kTaskInteractionButton:
        if (task.getArg1() == 2) {
            // The search waits for the scheduler and so runs after the handlers of the button task
            // have returned.
            kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
                static_cast<kite::SEL_SCHEDULE>(&UnitTransportable::scheduleCalculateTransporterTargets), this, 0.0f,
                false);
        }
        break;
    case kTaskInteractionModeLeft:
        calculateTransporterTargets(true, false);
        break;
    default:
        break;
    }
}

void UnitTransportable::scheduleCalculateTransporterTargets(float)
{
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&UnitTransportable::scheduleCalculateTransporterTargets), this);
    calculateTransporterTargets(false, false);
}

void UnitTransportable::clearTargets()
{
    std::vector<Unit*> units;
    // The list is emptied before any task goes out, so a handler that comes back here finds
    // nothing to release twice.
    units.swap(boardCandidates);
    for (Unit* candidate : units) {
        // The chosen target is left to the base, which clears its mark and sends the message; its
        // second reference keeps it alive past the release below.
        if (candidate != chosenUnitTarget) {
            candidate->scheduleTask(TaskData(kTaskClearTransportMarkers, 0, 0));
        }
        candidate->release();
    }
    UnitTransport::clearTargets();
}

bool UnitTransportable::canOccupy(Unit* target) const
{
    // A building without room aboard is never offered: a neutral depot or factory has no hold and
    // is taken by capture instead.
    return target->getPlayer() == nullptr && unit->isBoardTarget(target);
}

// Looks for boarding targets in reach: ownerless ones with occupyMode, owned ones without it. With
// checkOnly it just answers whether there is one; otherwise each find is retained, listed and
// marked.
bool UnitTransportable::calculateTransporterTargets(bool occupyMode, bool checkOnly)
{
    if (!unit->getIsMyTurn() || map == nullptr) {
        return false;
    }
    // The unit stops next to its target, so the target may lie one tile beyond its points: with 3
    // points the search goes out to 4.
    const int range = unit->getCurrentActionPoints() + 1;
    bool found = false;
    bool done = false;
    PathFinder::forEachTileInRange(unit->getMapPositionX(), unit->getMapPositionY(), range, [&](int x, int y) {
        // The walk over the tiles is not broken off; once done is set, the remaining tiles are
        // passed over without a map lookup.
        HexTile* tile = done ? nullptr : map->getTile(x, y);
        auto* target = tile != nullptr ? dynamic_cast<Unit*>(tile->getFirstUnit()) : nullptr;
        if (target == nullptr || target == unit || target->getIsHidden()) {
            return;
        }
        if ((target->getPlayer() == nullptr) != occupyMode || !unit->isBoardTarget(target)) {
            return;
        }
        Path* path = Path::createPathToTargetUnit(unit, target);
        // Points are compared with the path's cost but fuel with its size: a path of size 4 is
        // refused with 3 fuel, however cheap it is.
        if (path == nullptr || !path->getHasPath() || path->getPathCost() > unit->getCurrentActionPoints() ||
            (unit->consumesFuel() && unit->getCurrentFuel() < path->getPathSize())) {
            return;
        }
        found = true;
        if (checkOnly) {
            done = true;
            return;
        }
        target->retain();
        boardCandidates.push_back(target);
        target->scheduleTask(TaskData(kTaskShowTransportMarkers, 0, 0));
    });
    return found;
}

bool UnitTransportable::checkForAttackableUnits()
{
    if (Utility::getApplicationContext()->get("active.player") != unit->getPlayer() || !unit->getCanOccupy()) {
        return false;
    }
    // True needs one ownerless target that the unit could both attack and board from where it
    // stands.
    for (HexTile* tile : unit->getFireTilesFrom(unit->getMapPositionX(), unit->getMapPositionY(), true)) {
        auto* target = dynamic_cast<Unit*>(tile->getFirstUnit());
        // A building it could occupy that it may attack instead.
        if (target != nullptr && unit->mayAttack(target) && canOccupy(target)) {
            return true;
        }
    }
    return false;
}

void UnitTransportable::slideTo(kite::KTPoint position, float duration)
{
    // Stored before the slide starts, so that a skip at any moment knows where to put the unit.
    endPosition = position;
    unit->runAction(kite::KTEaseSineInOut::create(kite::KTMoveTo::create(duration, position)));
}

float UnitTransportable::loadUnit(bool visible, Unit* carrier)
{
    const float duration = 0.3f * animationSpeed();
    // The tile is looked up while the unit still has its map position, which becomes (-1, -1)
    // right after.
    if (HexTile* tile = unit->getTile()) {
        tile->removeUnit(unit);
    }
    unit->setMapPosition(-1, -1);
    unit->setIsHiddenInTransporter(true, visible ? duration : 0.0f);
    unit->setTransportingUnit(carrier);
    if (unit->getIsFortified()) {
        unit->scheduleTask(TaskData(kTaskLeaveFortification, 1, 0));
    }
    if (unit->getIsCamouflaged()) {
        unit->scheduleTask(TaskData(kTaskLeaveCamouflage, 1, 0));
    }
    unit->scheduleTask(TaskData(kTaskRefresh));
    // Set for an unseen load as well, because a skip moves the unit to endPosition even when no
    // slide has run.
    endPosition = carrier->getPosition();
    if (!visible) {
        return 0.0f;
    }
    // Boarding an occupiable carrier, such as a building, makes no loading sound.
    if (!carrier->getIsOccupiable()) {
        playSound(unit->getCategory() == UNIT_CATEGORY_INFANTRY ? "load_inf" : "load_artillery");
    }
    slideTo(carrier->getPosition(), duration);
    return duration;
}

void UnitTransportable::loadingFinished()
{
    // The unit leaves the scene but goes on existing as cargo; unloadUnit adds it to the map again
    // when it finds no parent.
    unit->removeFromParentAndCleanup(false);
}

float UnitTransportable::unloadUnit(bool visible, Unit* carrier, HexTile* tile)
{
    const int x = tile->getMapPositionX();
    const int y = tile->getMapPositionY();
    HexMap* onMap = map != nullptr ? map : tile->getMap();
    if (unit->getParent() == nullptr && onMap != nullptr) {
        onMap->addChild(unit);
    }
    tile->addUnit(unit);
    unit->setMapPosition(x, y);
    const kite::KTPoint tilePosition =
        onMap != nullptr ? onMap->getPixelCoordinates(static_cast<float>(x), static_cast<float>(y)) : unit->getPosition();
    // The unit is put on its tile first, so an unseen unload is complete without a slide; a seen
    // one moves it back to the carrier further down.
    unit->setPosition(tilePosition);
    unit->scheduleTask(TaskData(kTaskReorder));
    unit->setTransportingUnit(nullptr);
    // The picture starts fully transparent, ready to appear over the duration passed to
    // setIsHiddenInTransporter.
    if (BaseVisualComponent* drawable = unit->getPrimaryDrawable()) {
        if (auto* colour = dynamic_cast<kite::KTRGBAProtocol*>(drawable->getDrawable())) {
            colour->setOpacity(0);
        }
    }
    // An occupiable carrier loses its owner when the unit leaves, which makes it a target for
    // occupyMode again.
    if (carrier->getIsOccupiable()) {
        carrier->setPlayer(nullptr);
    }
    // Points and attacks drop to 0, so getting off ends what the unit can do with them for now.
    unit->setCurrentActionPoints(0);
    if (auto* weapon = dynamic_cast<AbstractAttack*>(unit->getCombatComp())) {
        weapon->setCurrentNumAttacks(0);
    }
    unit->increaseNumTransports();
    unit->scheduleTask(TaskData(kTaskRefresh));
    const float duration = 0.3f * animationSpeed();
    unit->setIsHiddenInTransporter(false, duration);
    unit->setIsHiddenByFogOfWar(tile->getHasFogOfWar(), duration);
    endPosition = tilePosition;
    if (!visible) {
        return 0.0f;
    }
    if (!carrier->getIsOccupiable()) {
        playSound(unit->getCategory() == UNIT_CATEGORY_INFANTRY ? "unload_inf" : "unload_artillery");
    }
    unit->setPosition(carrier->getPosition());
    slideTo(tilePosition, duration);
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventUnitUnloaded, -1, -1, unit));
    return duration;
}

void UnitTransportable::unloadingFinished()
{
    // Worked out again from the map position, so that a skip, which sends its task after this
    // call, puts the unit on the tile it now stands on.
    if (map != nullptr && unit->getTile() != nullptr) {
        endPosition = map->getPixelCoordinates(static_cast<float>(unit->getMapPositionX()),
                                               static_cast<float>(unit->getMapPositionY()));
    }
}

void UnitTransportable::playSound(const char* name)
{
    // Without a sound object, before a successful start or after removal, the request is ignored.
    if (soundPlayer != nullptr) {
        soundPlayer->play(name);
    }
}

void UnitTransportable::stopSound(qvutil::AudioPlayer* player)
{
    if (soundPlayer != nullptr) {
        soundPlayer->stop(player);
    }
}

} // namespace ashvale
