/*
 * Turns touches on a unit into selecting, unselecting and tasks for its other components. The
 * selected flag of each unit and the context's "active.selection" are changed together, so that
 * one object at a time holds the selection. A tap on an unselected unit is first offered to the
 * current holder, and this unit is selected only if that leaves the entry empty. Interaction
 * buttons give their orders through UnitOrders.
 */
#include "game/units/UnitSelection.h"
#include "game/units/UnitOrders.h"

#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/ObjectTaskData.h"
#include "game/core/TapTaskData.h"
#include "game/core/TaskData.h"
#include "game/model/UnitCategory.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/TouchTimer.h"
#include "game/map/Path.h"
#include "game/units/Unit.h"

namespace ashvale {

UnitSelection::UnitSelection() : unit(nullptr), selected(false) {}

bool UnitSelection::initForObject(GameObject* object, int priority, const char* identifier)
{
    unit = dynamic_cast<Unit*>(object);
    // The base is not initialised for an object that is no unit. Handlers are added only after
    // both checks, so handleTask() can use the unit without testing it.
    if (unit == nullptr || !Component::initForObject(object, priority, identifier)) {
        unit = nullptr;
        return false;
    }
    for (TaskIdentifier task : {kTaskTap, kTaskLongPress, kTaskTouchReleased, kTaskTileTappedWhileSelected,
                                kTaskCargoLoadingFinished, kTaskInteractionButton, kTaskInteractionModeLeft}) {
        unit->addTaskHandler(task, this);
    }
    return true;
}

void UnitSelection::handleTask(const TaskData& task)
{
    // The methods called from here use the context without a check of their own and depend on this
    // return.
    Context* context = unit->getContext();
    if (context == nullptr) {
        return;
    }
    switch (task.getTaskId()) {
    case kTaskTap:
        handleTap();
        break;
    case kTaskLongPress:
        if (!Utility::isUnitVisisble(unit)) {
            break;
        }
        // An already selected unit is not tapped, since that would unselect it. The flag is tested
        // again afterwards because the tap may have gone to the current selection as a target,
        // leaving this unit unselected.
        if (!selected) {
            handleTap();
        }
        if (selected) {
            unit->scheduleTask(TaskData(kTaskSelectedLongPress));
        }
        // The rest of the touch, its release, comes to the unit.
        TouchTimer::sharedInstance()->registerDelegatedTouchReceiver(unit);
        break;
    case kTaskTouchReleased:
        if (selected) {
            unit->scheduleTask(TaskData(kTaskSelectedLongPressReleased));
        }
        break;
    case kTaskTileTappedWhileSelected:
        if (selected) {
            unit->scheduleTask(TapTaskData(kTaskTileTapped, task.getArg1(), task.getArg2()));
        }
        break;
    case kTaskCargoLoadingFinished:
        // Goes through the normal tap so that any other selection is dealt with first. The test of
        // the flag matters, as a tap on a selected unit would unselect it.
        if (unit->getIsMyTurn() && !selected && context->getInt("cutscene.mode") != 1) {
            unit->scheduleTask(TaskData(kTaskTap));
        }
        break;
    case kTaskInteractionButton:
        // The active button's tag, kept here until the match's display keeps it itself.
        context->setInt("unit.interactionmode", task.getArg1());
        // Tag 1 orders camouflage and tag 0 fortifying; other tags only store the mode and clear
        // the marked path.
        if (task.getArg1() == 1 || task.getArg1() == 0) {
            // The button's order, paid at the door.
            UnitOrders::give(UnitOrders::of(task.getArg1() == 1 ? Order::kCamouflage : Order::kFortify, unit->getID()));
        }
        unmarkPath();
        break;
    case kTaskInteractionModeLeft:
        context->setInt("unit.interactionmode", -1);
        unmarkPath();
        break;
    default:
        break;
    }
}

void UnitSelection::handleTap()
{
    if (selected) {
        unselect();
        return;
    }
    Context* context = unit->getContext();
    auto* current = dynamic_cast<GameObject*>(context->get("active.selection"));
    if (current != nullptr && current->getContext() != nullptr) {
        // The selected object's components may take this unit as their target.
        const ObjectTaskData offer(kTaskObjectTapped, unit);
        current->scheduleTask(offer);
        // The offer is a named local so that its taken mark can be read back. The context is
        // checked again because handling the offer may have removed the selected object from play.
        if (!offer.isTaken() && current->getContext() != nullptr) {
            if (isDestinationFor(current)) {
                // The selected unit's map selection moves it beside the building or, out of
                // reach, gives up the selection.
                current->scheduleTask(TaskData(kTaskTileTappedWhileSelected, unit->getMapPositionX(),
                                               unit->getMapPositionY()));
            } else {
                // With unit A selected and B tapped, A receives this tap, finds itself selected
                // and clears the entry, so B can be selected below.
                current->scheduleTask(TaskData(kTaskTap));
            }
        }
    }
    // The entry is read afresh, since the tasks above may have emptied it. If the holder took the
    // offer and stays selected, this unit is left alone.
    if (context->get("active.selection") == nullptr) {
        select();
    }
}

// Another side's building, tapped while a unit that moves is selected, is where that unit is to go:
// a tap on it reaches the unit as a tap on the building's tile.
bool UnitSelection::isDestinationFor(GameObject* selection) const
{
    // A selection that is no unit gives false. A building of the mover's own player also does, so
    // tapping it passes the selection on in the usual way.
    auto* mover = dynamic_cast<Unit*>(selection);
    return mover != nullptr && unit->getCategory() == UNIT_CATEGORY_BUILDING &&
           mover->getCategory() != UNIT_CATEGORY_BUILDING && unit->getPlayer() != mover->getPlayer();
}

// Flag and context are set before the task and the messages go out, so their receivers already
// find the new selection.
void UnitSelection::select()
{
    selected = true;
    unit->getContext()->modify("active.selection", unit);
    unit->scheduleTask(TaskData(kTaskSelected));
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->sendMessage(UnitMessage(kGameEventUnitSelected, 0, 0, unit));
    dispatcher->sendMessage(UnitMessage(kGameEventSelectionChanged, 0, 0, unit));
}

// Empties the entry without checking who holds it, so it may be called only while this unit is the
// selection. The final message carries a null unit to say that nothing is selected.
void UnitSelection::unselect()
{
    selected = false;
    unit->getContext()->modify("active.selection", nullptr);
    unit->scheduleTask(TaskData(kTaskUnselected));
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->sendMessage(UnitMessage(kGameEventUnitUnselected, 0, 0, unit));
    dispatcher->sendMessage(UnitMessage(kGameEventSelectionChanged, 0, 0, nullptr));
}

void UnitSelection::unmarkPath()
{
    // Only the marking is removed; the path itself stays in the context. An empty entry makes the
    // cast null and nothing happens.
    if (auto* path = dynamic_cast<Path*>(unit->getContext()->get("unit.path"))) {
        path->unmarkPath();
    }
}

} // namespace ashvale
