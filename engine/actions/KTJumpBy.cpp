/*
 * Adds a row of parabolas to a straight-line move. A start records the node's position; each
 * update turns the elapsed fraction into an offset from there and hands it to ktFollowPosition
 * together with both stored positions. The jump to a position reuses this path and only works out
 * its offset at each start.
 */
#include "engine/actions/KTJumpBy.h"

#include <cmath>

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"

namespace kite {

KTJumpBy* KTJumpBy::create(float duration, const KTPoint& offset, float jumpHeight,
                           unsigned int count)
{
    KTJumpBy* action = new KTJumpBy();
    action->initWithDuration(duration, offset, jumpHeight, count);
    action->autorelease();
    return action;
}

bool KTJumpBy::initWithDuration(float duration, const KTPoint& offset, float jumpHeight,
                                unsigned int count)
{
    KTActionInterval::initWithDuration(duration);
    delta = offset;
    height = jumpHeight;
    jumps = count;
    return true;
}

KTObject* KTJumpBy::copyWithZone(KTZone* zone)
{
    KTJumpBy* copy = ktCopyTarget<KTJumpBy>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(duration, delta, height, jumps);
    return copy;
}

void KTJumpBy::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    startPosition = node->getPosition();
    previousPosition = startPosition;
}

void KTJumpBy::update(float t)
{
    if (target == nullptr) {
        return;
    }
    // The fraction restarts at 0 for each jump, and 4 * frac * (1 - frac) peaks at 1 halfway
    // through it. With 2 jumps, t = 0.25 gives frac 0.5 and the full height; t = 1 gives frac 0,
    // so the node lands on the offset itself.
    float frac = fmodf(t * jumps, 1.0f);
    float y = height * 4.0f * frac * (1.0f - frac) + delta.y * t;
    ktFollowPosition(target, startPosition, previousPosition, KTPoint(delta.x * t, y));
}

// The height keeps its sign, so the way back also jumps upwards.
KTActionInterval* KTJumpBy::reverse()
{
    return KTJumpBy::create(duration, -delta, height, jumps);
}

KTJumpTo* KTJumpTo::create(float duration, const KTPoint& position, float jumpHeight, int count)
{
    KTJumpTo* action = new KTJumpTo();
    action->initWithDuration(duration, position, jumpHeight, count);
    action->autorelease();
    return action;
}

bool KTJumpTo::initWithDuration(float duration, const KTPoint& position, float jumpHeight,
                                int count)
{
    // The offset stays zero until a start shows where the node is.
    KTJumpBy::initWithDuration(duration, KTPointZero, jumpHeight, static_cast<unsigned int>(count));
    endPosition = position;
    return true;
}

KTObject* KTJumpTo::copyWithZone(KTZone* zone)
{
    KTJumpTo* copy = ktCopyTarget<KTJumpTo>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(duration, endPosition, height, static_cast<int>(jumps));
    return copy;
}

void KTJumpTo::startWithTarget(KTNode* node)
{
    KTJumpBy::startWithTarget(node);
    // Needs the start position that the base call has just recorded.
    delta = endPosition - startPosition;
}

} // namespace kite
