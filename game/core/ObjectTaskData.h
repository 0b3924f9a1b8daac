#ifndef ASHVALE_CORE_OBJECTTASKDATA_H
#define ASHVALE_CORE_OBJECTTASKDATA_H

#include "game/core/TaskData.h"

namespace ashvale {

class GameObject;

// A task about another game object (the tapped object of task 30); keeps it alive while the
// record lives.
class ObjectTaskData : public TaskData {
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
