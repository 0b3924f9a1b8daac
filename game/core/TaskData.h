#ifndef ASHVALE_CORE_TASKDATA_H
#define ASHVALE_CORE_TASKDATA_H

#include <cstdint>

#include "game/core/TaskIdentifier.h"

namespace ashvale {

// A task for one game object: its number and two 32-bit argument words. Most tasks carry ints;
// the touch, zoom, gold and HUD-fade tasks carry single-precision floats in the same words.
// Records are built on the sender's stack; handlers must not keep them.
class TaskData {
public:
    explicit TaskData(TaskIdentifier taskId);
    TaskData(TaskIdentifier taskId, int arg1, int arg2);
    TaskData(TaskIdentifier taskId, float arg1, float arg2);
    virtual ~TaskData();

    TaskIdentifier getTaskId() const { return taskId; }
    int getArg1() const { return arg1; }
    int getArg2() const { return arg2; }
    // The argument words read as floats (their bit patterns).
    float getFloatArg1() const;
    float getFloatArg2() const;

private:
    TaskIdentifier taskId;
    int32_t arg1;
    int32_t arg2;
};

} // namespace ashvale

#endif
