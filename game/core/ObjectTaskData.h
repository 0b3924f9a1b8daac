#ifndef ASHVALE_CORE_OBJECTTASKDATA_H
#define ASHVALE_CORE_OBJECTTASKDATA_H

#include "game/core/TapTaskData.h"

namespace ashvale {

class GameObject;

// A tap on another game object (task 30), offered to the selected unit; keeps the object alive
// while the record lives.
class ObjectTaskData : public TapTaskData {
public:
    ObjectTaskData(TaskIdentifier taskId, GameObject* object);
    ~ObjectTaskData() override;

    ObjectTaskData(const ObjectTaskData&) = delete;
    ObjectTaskData& operator=(const ObjectTaskData&) = delete;

    GameObject* getObject() const { return object; }

private:
    GameObject* object;
};

} // namespace ashvale

#endif
