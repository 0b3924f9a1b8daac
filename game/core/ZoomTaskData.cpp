/*
 * Builds the pinch task; the base's second argument is unused and stays zero.
 */
#include "game/core/ZoomTaskData.h"

namespace ashvale {

ZoomTaskData::ZoomTaskData(float factor, const kite::KTPoint& point)
    : TaskData(kTaskPinchZoom, factor, 0.0f), centre(point)
{
}

ZoomTaskData::~ZoomTaskData() = default;

} // namespace ashvale
