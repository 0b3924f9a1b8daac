/*
 * Carries a scripted unit order from its start to the owner's callback. A subclass holds its
 * units, registers the event it waits for and gives the order; later messages arrive in
 * handleEvent, which decides whether they end the task. That path and instantFinish meet in end,
 * and markFinished guards both so that the closing steps run once. The units stay retained until
 * the destructor, so the pointers compared with those in messages remain valid.
 */
#include "game/script/ScriptUnitTask.h"

#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/TaskData.h"
#include "game/core/TaskIdentifier.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/map/HexMap.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

const int kEventPriority = 100;

} // namespace

ScriptUnitTask::ScriptUnitTask(kite::KTObject* owner, SingleIdCallback callback, const std::string& name, int handle)
    : ScriptUnitTask(owner, callback, nullptr, name, handle)
{
}

ScriptUnitTask::ScriptUnitTask(kite::KTObject* owner, PairIdCallback callback, const std::string& name, int handle)
    : ScriptUnitTask(owner, nullptr, callback, name, handle)
{
}

// One of the two callbacks is null, depending on which protected constructor was used; end picks
// by that.
ScriptUnitTask::ScriptUnitTask(kite::KTObject* owner, SingleIdCallback single, PairIdCallback pair,
                               const std::string& name, int handle)
    : AbstractScriptTask(owner, name, handle)
    , actingUnit(nullptr)
    , secondUnit(nullptr)
    , singleCallback(single)
    , pairCallback(pair)
    , actingId(0)
    , secondId(0)
{
    holdCurrentMap();
}

ScriptUnitTask::~ScriptUnitTask()
{
    // Matters for a task dropped before its end, since end has already unregistered the others;
    // the dispatcher itself may be gone by then.
    if (GameEventDispatcher::isAvailable()) {
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
    for (Unit* unit : {actingUnit, secondUnit}) {
        if (unit != nullptr) {
            unit->release();
        }
    }
}

void ScriptUnitTask::holdUnits(Unit* acting, Unit* second)
{
    // Call once, with a non-null acting unit: the destructor gives back one reference per pointer.
    // secondId stays 0 for a one-unit task.
    actingUnit = acting;
    secondUnit = second;
    actingUnit->retain();
    actingId = actingUnit->getID();
    if (secondUnit != nullptr) {
        secondUnit->retain();
        secondId = secondUnit->getID();
    }
}

void ScriptUnitTask::listenFor(GameEvent endEvent)
{
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->registerEventReceiver(this, endEvent, kEventPriority);
    dispatcher->registerEventReceiver(this, kGameEventUnitDestroyed, kEventPriority);
}

bool ScriptUnitTask::namesUnits(const Message& message) const
{
    const auto* pair = dynamic_cast<const UnitInteractionMessage*>(&message);
    return pair != nullptr && pair->getActiveUnit() == actingUnit && pair->getPassiveUnit() == secondUnit;
}

void ScriptUnitTask::handleEvent(const Message& message)
{
    if (finished) {
        return;
    }
    bool ends = false;
    if (message.getEventID() == kGameEventUnitDestroyed) {
        const auto* destroyed = dynamic_cast<const UnitMessage*>(&message);
        // A one-unit task has a null secondUnit, which a message without a unit would match but
        // for the null check.
        ends = destroyed != nullptr && destroyed->getUnit() != nullptr &&
               (destroyed->getUnit() == actingUnit || destroyed->getUnit() == secondUnit);
    } else {
        ends = isEndMessage(message);
    }
    if (ends && markFinished()) {
        end();
    }
}

void ScriptUnitTask::instantFinish()
{
    if (finished) {
        return;
    }
    // The skip may end the order at once, and the owner releases the task when it ends.
    retain();
    actingUnit->scheduleTask(TaskData(kTaskFinishInstantly));
    if (secondUnit != nullptr) {
        secondUnit->scheduleTask(TaskData(kTaskFinishInstantly));
    }
    // False when the skip already brought the end message and handleEvent closed the task.
    if (markFinished()) {
        end();
    }
    release();
}

void ScriptUnitTask::end()
{
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    cleanUp();
    if (map != nullptr) {
        map->resetMarkers(true, clearsTargetMarkers());
    }
    // The callback comes last because the owner may release the task in it; no member is touched
    // afterwards.
    if (pairCallback != nullptr) {
        callOwner(pairCallback, actingId, secondId);
    } else {
        callOwner(singleCallback, actingId);
    }
}

} // namespace ashvale
