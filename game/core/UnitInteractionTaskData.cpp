#include "game/core/UnitInteractionTaskData.h"

#include "game/units/Unit.h"

namespace ashvale {

UnitInteractionTaskData::UnitInteractionTaskData(TaskIdentifier taskId, Unit* activeUnit, Unit* passiveUnit)
    : UnitInteractionTaskData(taskId, activeUnit, passiveUnit, 0, 0)
{
}

UnitInteractionTaskData::UnitInteractionTaskData(TaskIdentifier taskId, Unit* activeUnit, Unit* passiveUnit,
                                                 int arg1, int arg2)
    : TaskData(taskId, arg1, arg2), activeUnit(activeUnit), passiveUnit(passiveUnit)
{
    if (activeUnit != nullptr) {
        activeUnit->retain();
    }
    if (passiveUnit != nullptr) {
        passiveUnit->retain();
    }
}

UnitInteractionTaskData::~UnitInteractionTaskData()
{
    if (activeUnit != nullptr) {
        activeUnit->release();
    }
    if (passiveUnit != nullptr) {
        passiveUnit->release();
    }
}

} // namespace ashvale
