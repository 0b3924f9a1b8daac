#ifndef ASHVALE_CORE_ZOOMTASKDATA_H
#define ASHVALE_CORE_ZOOMTASKDATA_H

#include "game/core/TaskData.h"

namespace ashvale {

// Pinch zoom: the zoom factor and the pinch centre's x travel as floats in the argument words,
// the centre's y in a field of its own.
class ZoomTaskData : public TaskData {
public:
    ZoomTaskData(TaskIdentifier taskId, float zoomFactor, float centerX, float centerY);

    float getZoomFactor() const { return getFloatArg1(); }
    float getCenterX() const { return getFloatArg2(); }
    float getCenterY() const { return centerY; }

private:
    float centerY;
};

} // namespace ashvale

#endif
