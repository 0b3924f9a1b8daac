#include "game/core/ZoomTaskData.h"

namespace ashvale {

ZoomTaskData::ZoomTaskData(TaskIdentifier taskId, float zoomFactor, float centerX, float centerY)
    : TaskData(taskId, zoomFactor, centerX), centerY(centerY)
{
}

} // namespace ashvale
