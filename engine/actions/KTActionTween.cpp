/*
 * Interpolates linearly between two floats and hands each result, with its key, to the target's
 * delegate interface. Starting the action computes the delta that update reads, so the start must
 * come before the first step. Copies and reversals are rebuilt from the stored key and end values.
 */
#include "engine/actions/KTActionTween.h"

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"

namespace kite {

KTActionTween* KTActionTween::create(float duration, const char* key, float from, float to)
{
    KTActionTween* action = new KTActionTween();
    action->initWithDuration(duration, key, from, to);
    action->autorelease();
    return action;
}

bool KTActionTween::initWithDuration(float duration, const char* propertyKey, float fromValue,
                                     float toValue)
{
    KTActionInterval::initWithDuration(duration);
    key = propertyKey;
    from = fromValue;
    to = toValue;
    return true;
}

KTObject* KTActionTween::copyWithZone(KTZone* zone)
{
    KTActionTween* copy = ktCopyTarget<KTActionTween>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(duration, key.c_str(), from, to);
    return copy;
}

void KTActionTween::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    delta = to - from;
}

void KTActionTween::update(float t)
{
    KTActionTweenDelegate* delegate = dynamic_cast<KTActionTweenDelegate*>(target);
    if (delegate != nullptr) {
        // Counting back from the end makes t = 1 give exactly `to`. From 2 to 10, t = 0.25 gives
        // 10 - 8 * 0.75 = 4.
        delegate->applyTweenValue(to - delta * (1.0f - t), key.c_str());
    }
}

KTActionInterval* KTActionTween::reverse()
{
    return KTActionTween::create(duration, key.c_str(), to, from);
}

} // namespace kite
