#ifndef ASHVALE_CORE_IUNITMARKER_H
#define ASHVALE_CORE_IUNITMARKER_H

#include "engine/base/KTGeometry.h"

namespace ashvale {

class NodeContainer;

// What the map reads of a unit's marker (its "hud" component): where the marker and its
// action-target icons draw, for the map's hit test, and the marker's bobbing, which the path
// cost marker follows.
class IUnitMarker {
public:
    virtual ~IUnitMarker() = default;
    virtual NodeContainer* getContainer() const = 0;
    virtual NodeContainer* getIconContainer() const = 0;
    virtual float getUpDownAnimCurrentDeltaY() const = 0;
    virtual bool containsWindowPoint(const kite::KTPoint& point) const = 0;
    virtual bool targetIconContainsWindowPoint(const kite::KTPoint& point) const = 0;
};

} // namespace ashvale

#endif
