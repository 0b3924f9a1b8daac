/*
 * Moves a node along a straight line by scaling an offset with the elapsed fraction. The start
 * position and the previous position are set together at each start and then passed to
 * ktFollowPosition by each update. The move to a position shares that update and differs in where
 * its offset comes from.
 */
#include "engine/actions/KTMoveBy.h"

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"

namespace kite {

KTMoveBy* KTMoveBy::create(float duration, const KTPoint& delta)
{
    KTMoveBy* action = new KTMoveBy();
    action->initWithDuration(duration, delta);
    action->autorelease();
    return action;
}

bool KTMoveBy::initWithDuration(float duration, const KTPoint& delta)
{
    KTActionInterval::initWithDuration(duration);
    positionDelta = delta;
    return true;
}

KTObject* KTMoveBy::copyWithZone(KTZone* zone)
{
    KTMoveBy* copy = ktCopyTarget<KTMoveBy>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    // Only the settings are handed over; the copy records its own positions when it is started.
    copy->initWithDuration(duration, positionDelta);
    return copy;
}

void KTMoveBy::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    startPosition = node->getPosition();
    previousPosition = startPosition;
}

void KTMoveBy::update(float t)
{
    if (target != nullptr) {
        ktFollowPosition(target, startPosition, previousPosition, positionDelta * t);
    }
}

// Returns a new action and leaves this one as it was; a move to a position also gets a plain move
// by an offset back.
KTActionInterval* KTMoveBy::reverse()
{
    return KTMoveBy::create(duration, -positionDelta);
}

KTMoveTo* KTMoveTo::create(float duration, const KTPoint& position)
{
    KTMoveTo* action = new KTMoveTo();
    action->initWithDuration(duration, position);
    action->autorelease();
    return action;
}

bool KTMoveTo::initWithDuration(float duration, const KTPoint& position)
{
    KTActionInterval::initWithDuration(duration);
    endPosition = position;
    return true;
}

KTObject* KTMoveTo::copyWithZone(KTZone* zone)
{
    KTMoveTo* copy = ktCopyTarget<KTMoveTo>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(duration, endPosition);
    return copy;
}

void KTMoveTo::startWithTarget(KTNode* node)
{
    KTMoveBy::startWithTarget(node);
    // Worked out anew at each start: from (10, 0) to (30, 0) the offset is (20, 0), and a second
    // round starting at (30, 0) has a zero offset.
    positionDelta = endPosition - node->getPosition();
}

} // namespace kite
