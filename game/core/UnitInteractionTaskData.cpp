/*
 * Carries two units in a task and keeps each non-null one retained for the life of the record. The
 * retains and releases must stay paired, which is also why the header forbids copying: a copy
 * would release references it never took.
 */
#include "game/core/UnitInteractionTaskData.h"

#include "game/core/GameObject.h"

namespace ashvale {

// Delegates with both arguments 0, so the retains happen once, in the longer constructor.
UnitInteractionTaskData::UnitInteractionTaskData(TaskIdentifier taskId, GameObjectPointer<Unit> activeUnit,
                                                 GameObjectPointer<Unit> passiveUnit)
    : UnitInteractionTaskData(taskId, activeUnit, passiveUnit, 0, 0)
{
}

UnitInteractionTaskData::UnitInteractionTaskData(TaskIdentifier taskId, GameObjectPointer<Unit> activeUnit,
                                                 GameObjectPointer<Unit> passiveUnit, int arg1, int arg2)
    : TaskData(taskId, arg1, arg2), activeUnit(activeUnit), passiveUnit(passiveUnit)
{
    if (GameObject* object = activeUnit.getGameObject()) {
        object->retain();
    }
    if (GameObject* object = passiveUnit.getGameObject()) {
        object->retain();
    }
}

UnitInteractionTaskData::~UnitInteractionTaskData()
{
    if (GameObject* object = activeUnit.getGameObject()) {
        object->release();
    }
    if (GameObject* object = passiveUnit.getGameObject()) {
        object->release();
    }
}

} // namespace ashvale
