#ifndef ASHVALE_CORE_UNITSORAGETASKDATA_H
#define ASHVALE_CORE_UNITSORAGETASKDATA_H

#include "game/core/TaskData.h"

namespace ashvale {

class SerializableUnit;

// Saving (task 4) or restoring (task 5) component state: the components write into or read
// from the unit's save record, which the sender owns.
class UnitSorageTaskData : public TaskData {
public:
    UnitSorageTaskData(TaskIdentifier taskId, SerializableUnit* serializableUnit);

    SerializableUnit* getSerializableUnit() const { return serializableUnit; }

private:
    SerializableUnit* serializableUnit;
};

} // namespace ashvale

#endif
