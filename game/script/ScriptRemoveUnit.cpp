/*
 * Fades a unit out and then takes it off the map, with the interface blocked meanwhile. Unlike the
 * camera task, it starts as soon as it is created. The end of the fade and an early finish both go
 * through instantFinish(), which does its work only once.
 */
#include "game/script/ScriptRemoveUnit.h"

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "game/core/Context.h"
#include "game/core/LambdaAction.h"
#include "game/core/TaskData.h"
#include "game/core/TaskIdentifier.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/units/Unit.h"
#include "game/units/UnitFactory.h"

namespace ashvale {

ScriptRemoveUnit::ScriptRemoveUnit(kite::KTObject* owner, SingleIdCallback ownerCallback, const std::string& name,
                                   int handle)
    : AbstractScriptTask(owner, name, handle)
    , callback(ownerCallback)
    , unit(nullptr)
    , unitId(0)
    , fade(nullptr)
{
    holdCurrentMap();
}

ScriptRemoveUnit::~ScriptRemoveUnit()
{
    // A unit is set only when initialisation found one, and from then on the block is held until
    // the task finishes. An unfinished task therefore has one block to give back.
    if (unit != nullptr) {
        if (!finished) {
            // The fade must not call a task that is gone.
            unit->stopAction(fade);
            Utility::decrementBlockCount();
        }
        unit->release();
    }
    if (fade != nullptr) {
        fade->release();
    }
}

ScriptRemoveUnit* ScriptRemoveUnit::createWithUnitTarget(int id, kite::KTObject* owner, SingleIdCallback ownerCallback,
                                                         const std::string& name, int handle)
{
    auto* task = new ScriptRemoveUnit(owner, ownerCallback, name, handle);
    return created(task, task->initWithUnitTarget(id));
}

bool ScriptRemoveUnit::initWithUnitTarget(int id)
{
    unit = Unit::getUnitByID(id);
    if (unit == nullptr) {
        return false;
    }
    // Keeps the object valid after removeUnit() until the destructor releases it.
    unit->retain();
    unitId = id;
    Utility::incrementBlockCount();
    if (unit->getContext()->get("active.selection") == unit) {
        unit->scheduleTask(TaskData(kTaskTap));
    }
    unit->setIsHiddenByScript(true, kFadeDuration);
    // The delay equals the fade time passed above; if the two differed, the unit would go in
    // mid-fade or linger unseen.
    fade = kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(kFadeDuration),
                                                  ostrevia::LambdaAction::create([this]() { instantFinish(); }));
    fade->retain();
    unit->runAction(fade);
    return true;
}

void ScriptRemoveUnit::instantFinish()
{
    if (!markFinished()) {
        return;
    }
    // On an early finish this keeps the delayed call from coming later.
    unit->stopAction(fade);
    // The cargo dies with its transporter.
    if (unit->getTransportComp() != nullptr) {
        for (Unit* carried : unit->getLoadedUnits()) {
            carried->setCurrentHealth(0);
            UnitFactory::sharedInstance()->destroyUnit(carried);
        }
    }
    UnitFactory::sharedInstance()->removeUnit(unit);
    // The markers are reset after the removal, so that they no longer take the unit into account.
    if (map != nullptr) {
        map->resetMarkers(true, false);
    }
    Utility::decrementBlockCount();
    // The owner is called last, when the unit is gone and the block lifted, and gets the id noted
    // at the start.
    callOwner(callback, unitId);
}

} // namespace ashvale
