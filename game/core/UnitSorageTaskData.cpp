/*
 * Carries a borrowed save record through a task; nothing here frees it.
 */
#include "game/core/UnitSorageTaskData.h"

namespace ashvale {

UnitSorageTaskData::UnitSorageTaskData(TaskIdentifier taskId, SerializableUnit* serializableUnit)
    : TaskData(taskId), serializableUnit(serializableUnit)
{
}

} // namespace ashvale
