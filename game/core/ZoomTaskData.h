#ifndef ASHVALE_CORE_ZOOMTASKDATA_H
#define ASHVALE_CORE_ZOOMTASKDATA_H

#include "engine/base/KTGeometry.h"
#include "game/core/TaskData.h"

namespace ashvale {

// One pinch step for the map (task 15): the zoom factor in the first argument word and the
// point, in GL coordinates, about which the map is scaled.
class ZoomTaskData : public TaskData {
public:
    ZoomTaskData(float factor, const kite::KTPoint& centre);
    ~ZoomTaskData() override;

    float getFactor() const { return getFloatArg1(); }
    const kite::KTPoint& getCentre() const { return centre; }

private:
    kite::KTPoint centre;
};

} // namespace ashvale

#endif
