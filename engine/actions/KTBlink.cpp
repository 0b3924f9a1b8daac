/*
 * Switches a node's visibility by the fraction of time passed, and puts back the visibility
 * recorded at the start when the action stops.
 */
#include "engine/actions/KTBlink.h"

#include <cmath>

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"

namespace kite {

KTBlink* KTBlink::create(float duration, unsigned int blinks)
{
    KTBlink* action = new KTBlink();
    action->initWithDuration(duration, blinks);
    action->autorelease();
    return action;
}

bool KTBlink::initWithDuration(float duration, unsigned int blinks)
{
    KTActionInterval::initWithDuration(duration);
    times = blinks;
    return true;
}

KTObject* KTBlink::copyWithZone(KTZone* zone)
{
    KTBlink* copy = ktCopyTarget<KTBlink>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(duration, times);
    return copy;
}

void KTBlink::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    originalState = node->isVisible();
}

void KTBlink::stop()
{
    // The target is still needed here, so the visibility goes back before the base class stops.
    if (target != nullptr) {
        target->setVisible(originalState);
    }
    KTActionInterval::stop();
}

void KTBlink::update(float t)
{
    // The final update leaves the node alone: stop restores its visibility. Without blinks there
    // is no slice to divide by.
    if (target == nullptr || isDone() || times == 0) {
        return;
    }
    float slice = 1.0f / times;
    // With two blinks a slice is 0.5: t = 0.6 leaves 0.1, not above 0.25, so the node is hidden; t
    // = 0.9 leaves 0.4 and shows it.
    float m = fmodf(t, slice);
    target->setVisible(m > slice / 2.0f);
}

KTActionInterval* KTBlink::reverse()
{
    return KTBlink::create(duration, times);
}

} // namespace kite
