/*
 * Creates point records through a factory that fills in ratio and offset, leaves the child null
 * and autoreleases the object, so a caller that keeps one must retain it.
 */
#include "engine/render/KTPointObject.h"

namespace kite {

KTPointObject::KTPointObject() : ratio(), offset(), child(nullptr) {}

KTPointObject* KTPointObject::pointWithKTPoint(const KTPoint& ratio, const KTPoint& offset)
{
    auto* object = new KTPointObject();
    object->initWithKTPoint(ratio, offset);
    object->autorelease();
    return object;
}

bool KTPointObject::initWithKTPoint(const KTPoint& newRatio, const KTPoint& newOffset)
{
    ratio = newRatio;
    offset = newOffset;
    child = nullptr;
    return true;
}

} // namespace kite
