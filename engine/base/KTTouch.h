#ifndef KITE_BASE_KTTOUCH_H
#define KITE_BASE_KTTOUCH_H

#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"

namespace kite {

// Opaque platform event handed along with touches; always null here.
class KTEvent;

// One finger on the screen, from its beginning to its end. Positions are kept in view
// coordinates (design units, origin top left, y down); the location getters answer GL
// coordinates (origin bottom left, y up).
class KTTouch : public KTObject {
public:
    KTTouch();

    // The id is the touch's slot index; the first call also captures the start point.
    void setTouchInfo(int id, float x, float y);

    KTPoint getLocation() const;
    KTPoint getPreviousLocation() const;
    KTPoint getStartLocation() const;
    KTPoint getDelta() const;

    KTPoint getLocationInView() const { return point; }
    KTPoint getPreviousLocationInView() const { return prevPoint; }
    KTPoint getStartLocationInView() const { return startPoint; }

    int getID() const { return id; }

private:
    int id;
    bool startPointCaptured;
    KTPoint startPoint;
    KTPoint point;
    KTPoint prevPoint;
};

} // namespace kite

#endif
