/*
 * Takes a unit out of the match along two routes. At the end of combat, a unit with no health left
 * leaves its tile and is destroyed together with its cargo. A self-destroy announces the death,
 * sets the health to 0, waits out the impact delay and then passes through scheduleSelfDestroy and
 * kTaskSelfDestructionScheduled to finishSelfDestroy. Both routes call leaveMap before
 * UnitFactory::destroyUnit, because destroyUnit does not touch the tile.
 */
#include "game/units/UnitDeath.h"

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "game/core/CombatTaskData.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/TaskData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/units/Unit.h"
#include "game/units/UnitFactory.h"

namespace ashvale {

namespace {

const int kSelfDestroyActionTag = 3;

} // namespace

UnitDeath::UnitDeath() : owner(nullptr), selfDestroying(false), map(nullptr) {}

UnitDeath::~UnitDeath()
{
    if (map != nullptr) {
        map->release();
    }
}

bool UnitDeath::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    owner = dynamic_cast<Unit*>(object);
    map = HexMap::currentMap;
    // The map is held for this component's lifetime and given back in the destructor; without a
    // current map, leaveMap just skips the tile.
    if (map != nullptr) {
        map->retain();
    }
    if (owner == nullptr) {
        return false;
    }
    for (TaskIdentifier task : {kTaskKilled, kTaskDying, kTaskEndOfCombat, kTaskDestroySelf,
                                kTaskSelfDestructionScheduled, kTaskFinishInstantly}) {
        owner->addTaskHandler(task, this);
    }
    return true;
}

void UnitDeath::handleTask(const TaskData& task)
{
    switch (task.getTaskId()) {
    case kTaskDying:
        owner->scheduleTask(TaskData(kTaskClearFuelWarning));
        break;
    case kTaskEndOfCombat:
        if (owner->getCurrentHealth() <= 0) {
            // The cargo dies with its carrier.
            std::vector<Unit*> cargo = owner->getLoadedUnits();
            leaveMap();
            for (Unit* carried : cargo) {
                carried->setCurrentHealth(0);
                UnitFactory::sharedInstance()->destroyUnit(carried);
            }
            UnitFactory::sharedInstance()->destroyUnit(owner);
        }
        break;
    case kTaskDestroySelf:
        selfDestroy();
        break;
    case kTaskSelfDestructionScheduled:
        finishSelfDestroy();
        break;
    case kTaskFinishInstantly:
        // Only a self-destroy still under way is cut short. Its wait is stopped by tag first, so
        // scheduleSelfDestroy does not run a second time when the delay ends.
        if (selfDestroying) {
            owner->stopActionByTag(kSelfDestroyActionTag);
            scheduleSelfDestroy();
        }
        break;
    default:
        break;
    }
}

// Unselected first, then off its tile.
void UnitDeath::leaveMap()
{
    if (owner->getIsSelected()) {
        owner->scheduleTask(TaskData(kTaskTap));
    }
    if (map != nullptr) {
        if (HexTile* tile = map->getTile(owner->getMapPositionX(), owner->getMapPositionY())) {
            tile->removeUnit(owner);
        }
    }
}

void UnitDeath::selfDestroy()
{
    selfDestroying = true;
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventUnitDied, 0, 0, owner));
    owner->setCurrentHealth(0);
    owner->scheduleTask(TaskData(kTaskKilled));
    owner->scheduleTask(CombatTaskData(kTaskDying, owner, owner, false, false));
    owner->scheduleTask(TaskData(kTaskClearFuelWarning));
    float delay = 0.0f;
    // A hidden unit waits 0. Otherwise the impact duration is scaled by the animation speed
    // setting: 0.5 times a duration of 2 gives a wait of 1.
    if (!owner->getIsHidden()) {
        delay = Utility::getApplicationContext()->getFloat("animation.speed") *
                owner->getContext()->getFloat(Context::CONTEXT_KEY_IMPACT_DURATION);
    }
    kite::KTAction* wait = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(delay),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&UnitDeath::scheduleSelfDestroy)));
    wait->setTag(kSelfDestroyActionTag);
    owner->runAction(wait);
}

void UnitDeath::scheduleSelfDestroy()
{
    // The task leads to finishSelfDestroy, which ends the unit, so this extra reference keeps it
    // valid for the message that follows.
    owner->retain();
    owner->scheduleTask(TaskData(kTaskSelfDestructionScheduled));
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventUnitDestroyedItself, 0, 0, owner));
    owner->release();
}

void UnitDeath::finishSelfDestroy()
{
    owner->stopAllActions();
    // A local copy, so the loop does not depend on the carrier's own list while its cargo is being
    // destroyed.
    std::vector<Unit*> cargo = owner->getLoadedUnits();
    leaveMap();
    for (Unit* carried : cargo) {
        UnitFactory::sharedInstance()->destroyUnit(carried);
    }
    selfDestroying = false;
    UnitFactory::sharedInstance()->destroyUnit(owner);
}

} // namespace ashvale
