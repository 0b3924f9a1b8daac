/*
 * Carries a tapped object with both tap arguments at 0, holding one reference to it from
 * construction to destruction.
 */
#include "game/core/ObjectTaskData.h"

#include "game/core/GameObject.h"

namespace ashvale {

ObjectTaskData::ObjectTaskData(TaskIdentifier taskId, GameObject* object) : TapTaskData(taskId, 0, 0), object(object)
{
    if (object != nullptr) {
        object->retain();
    }
}

ObjectTaskData::~ObjectTaskData()
{
    if (object != nullptr) {
        object->release();
    }
}

} // namespace ashvale
