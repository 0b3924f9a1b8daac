/*
 * Scales a node linearly on each axis from the scale it has at the start. A start stores that
 * scale and the difference to cover, and the shared update only interpolates between them.
 * Multiplying by factors uses the same fields and update, but replaces the difference after the
 * base start.
 */
#include "engine/actions/KTScaleTo.h"

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"

namespace kite {

namespace {

// The type parameter makes the object of the class asked for, while both classes share the one
// initWithDuration.
template <typename T>
T* createScale(float duration, float scaleX, float scaleY)
{
    T* action = new T();
    action->initWithDuration(duration, scaleX, scaleY);
    action->autorelease();
    return action;
}

} // namespace

KTScaleTo::KTScaleTo()
    : startScaleX(0.0f), startScaleY(0.0f), endScaleX(0.0f), endScaleY(0.0f), deltaX(0.0f),
      deltaY(0.0f)
{
}

KTScaleTo* KTScaleTo::create(float duration, float scale)
{
    return createScale<KTScaleTo>(duration, scale, scale);
}

KTScaleTo* KTScaleTo::create(float duration, float scaleX, float scaleY)
{
    return createScale<KTScaleTo>(duration, scaleX, scaleY);
}

bool KTScaleTo::initWithDuration(float duration, float scale)
{
    return initWithDuration(duration, scale, scale);
}

bool KTScaleTo::initWithDuration(float duration, float scaleX, float scaleY)
{
    KTActionInterval::initWithDuration(duration);
    endScaleX = scaleX;
    endScaleY = scaleY;
    return true;
}

KTObject* KTScaleTo::copyWithZone(KTZone* zone)
{
    KTScaleTo* copy = ktCopyTarget<KTScaleTo>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(duration, endScaleX, endScaleY);
    return copy;
}

void KTScaleTo::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    startScaleX = node->getScaleX();
    startScaleY = node->getScaleY();
    deltaX = endScaleX - startScaleX;
    deltaY = endScaleY - startScaleY;
}

void KTScaleTo::update(float t)
{
    if (target != nullptr) {
        target->setScaleX(startScaleX + deltaX * t);
        target->setScaleY(startScaleY + deltaY * t);
    }
}

KTScaleBy* KTScaleBy::create(float duration, float scale)
{
    return createScale<KTScaleBy>(duration, scale, scale);
}

KTScaleBy* KTScaleBy::create(float duration, float scaleX, float scaleY)
{
    return createScale<KTScaleBy>(duration, scaleX, scaleY);
}

KTObject* KTScaleBy::copyWithZone(KTZone* zone)
{
    // The object is made here and passed down in the zone, so that the base method fills in a
    // KTScaleBy instead of creating a KTScaleTo.
    KTScaleBy* copy = ktCopyTarget<KTScaleBy>(zone);
    KTZone copyZone(copy);
    return KTScaleTo::copyWithZone(&copyZone);
}

void KTScaleBy::startWithTarget(KTNode* node)
{
    KTScaleTo::startWithTarget(node);
    // The end scale is a factor here: a start scale of 2 and a factor of 3 give a difference of 4
    // and end at 6. The base call must come first because it reads the start scale and sets
    // differences that these lines replace.
    deltaX = startScaleX * endScaleX - startScaleX;
    deltaY = startScaleY * endScaleY - startScaleY;
}

// Uses the reciprocal factors, so 4 is undone by 0.25; neither factor may be zero.
KTActionInterval* KTScaleBy::reverse()
{
    return KTScaleBy::create(duration, 1.0f / endScaleX, 1.0f / endScaleY);
}

} // namespace kite
