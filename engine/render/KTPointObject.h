/*
 * Declares a small holder that ties two points to a bare node pointer; the factory sets the
 * points, and the node is attached afterwards through setChild.
 */
#ifndef KITE_RENDER_KTPOINTOBJECT_H
#define KITE_RENDER_KTPOINTOBJECT_H

#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"

namespace kite {

class KTNode;

// A parallax child's scroll ratio and offset. The child is the parallax node's to own.
class KTPointObject : public KTObject {
public:
    KTPointObject();

    static KTPointObject* pointWithKTPoint(const KTPoint& ratio, const KTPoint& offset);
    bool initWithKTPoint(const KTPoint& ratio, const KTPoint& offset);

    virtual const KTPoint& getRatio() const { return ratio; }
    virtual void setRatio(const KTPoint& value) { ratio = value; }
    virtual const KTPoint& getOffset() const { return offset; }
    virtual void setOffset(const KTPoint& value) { offset = value; }
    virtual KTNode* getChild() const { return child; }
    // Stores the pointer without retaining it, so it must not be read through once the node is
    // destroyed.
    virtual void setChild(KTNode* value) { child = value; }

private:
    KTPoint ratio;
    KTPoint offset;
    KTNode* child;
};

} // namespace kite

#endif
