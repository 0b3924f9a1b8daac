/*
 * Passes the tapped column and row to the base as its two integer arguments.
 */
#include "game/core/TapTaskData.h"

namespace ashvale {

TapTaskData::TapTaskData(TaskIdentifier taskId, int column, int row) : TaskData(taskId, column, row) {}

} // namespace ashvale
