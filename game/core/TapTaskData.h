#ifndef ASHVALE_CORE_TAPTASKDATA_H
#define ASHVALE_CORE_TAPTASKDATA_H

#include "game/core/TaskData.h"

namespace ashvale {

// A tap offered to the components of the selected unit: on a tile (kTaskTileTapped, its column and
// row) or, as an `ObjectTaskData`, on another object (kTaskObjectTapped). The handlers run in their
// priority order; the one that makes the tap its own says so with take, and the handlers after it
// and the sender read the answer from the same record (isTaken) and leave the tap alone.
class TapTaskData : public TaskData {
public:
    TapTaskData(TaskIdentifier taskId, int column, int row);

    // The answer is the record's only changing part: handlers receive the task as const.
    void take() const { taken = true; }
    bool isTaken() const { return taken; }

private:
    mutable bool taken = false;
};

} // namespace ashvale

#endif
