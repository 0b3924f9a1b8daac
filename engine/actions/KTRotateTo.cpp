/*
 * Turns a node by interpolating its x and y angles separately from the values read at the start.
 * Both kinds write absolute angles on each update, so a rotation set by others meanwhile is
 * overwritten rather than added. They differ in the turn: one derives it from a destination at
 * each start, the other takes it as given.
 */
#include "engine/actions/KTRotateTo.h"

#include <cmath>

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"

namespace kite {

namespace {

// Start angle reduced into (-360, 360) and the difference to the destination the shorter way.
void shortestTurn(float current, float destination, float& start, float& difference)
{
    // fmodf keeps the sign of its first argument, so -370 becomes -10.
    start = fmodf(current, 360.0f);
    difference = destination - start;
    // From 350 to 10 the difference is -340, which becomes 20, and the node ends at 370, the same
    // direction as 10. A full turn is added or taken off once at most, so a destination from -180
    // to 180 gives a turn of 180 degrees or less, while 0 to 720 still leaves 360.
    if (difference > 180.0f) {
        difference -= 360.0f;
    }
    if (difference < -180.0f) {
        difference += 360.0f;
    }
}

} // namespace

KTRotateTo::KTRotateTo()
    : dstAngleX(0.0f), startAngleX(0.0f), diffAngleX(0.0f), dstAngleY(0.0f), startAngleY(0.0f),
      diffAngleY(0.0f)
{
}

KTRotateTo* KTRotateTo::create(float duration, float angle)
{
    return create(duration, angle, angle);
}

KTRotateTo* KTRotateTo::create(float duration, float angleX, float angleY)
{
    KTRotateTo* action = new KTRotateTo();
    action->initWithDuration(duration, angleX, angleY);
    action->autorelease();
    return action;
}

bool KTRotateTo::initWithDuration(float duration, float angle)
{
    // Both axes get the same angle, which turns the node as a whole.
    return initWithDuration(duration, angle, angle);
}

bool KTRotateTo::initWithDuration(float duration, float angleX, float angleY)
{
    KTActionInterval::initWithDuration(duration);
    dstAngleX = angleX;
    dstAngleY = angleY;
    return true;
}

KTObject* KTRotateTo::copyWithZone(KTZone* zone)
{
    KTRotateTo* copy = ktCopyTarget<KTRotateTo>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    // The start angles and differences are left out, as the copy derives them from its own node
    // when started.
    copy->initWithDuration(duration, dstAngleX, dstAngleY);
    return copy;
}

void KTRotateTo::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    shortestTurn(node->getRotationX(), dstAngleX, startAngleX, diffAngleX);
    shortestTurn(node->getRotationY(), dstAngleY, startAngleY, diffAngleY);
}

void KTRotateTo::update(float t)
{
    if (target != nullptr) {
        target->setRotationX(startAngleX + diffAngleX * t);
        target->setRotationY(startAngleY + diffAngleY * t);
    }
}

KTRotateBy::KTRotateBy() : angleX(0.0f), startAngleX(0.0f), angleY(0.0f), startAngleY(0.0f)
{
}

KTRotateBy* KTRotateBy::create(float duration, float angle)
{
    return create(duration, angle, angle);
}

KTRotateBy* KTRotateBy::create(float duration, float deltaX, float deltaY)
{
    KTRotateBy* action = new KTRotateBy();
    action->initWithDuration(duration, deltaX, deltaY);
    action->autorelease();
    return action;
}

bool KTRotateBy::initWithDuration(float duration, float angle)
{
    return initWithDuration(duration, angle, angle);
}

bool KTRotateBy::initWithDuration(float duration, float deltaX, float deltaY)
{
    KTActionInterval::initWithDuration(duration);
    angleX = deltaX;
    angleY = deltaY;
    return true;
}

KTObject* KTRotateBy::copyWithZone(KTZone* zone)
{
    KTRotateBy* copy = ktCopyTarget<KTRotateBy>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(duration, angleX, angleY);
    return copy;
}

// The angles are taken unreduced and the turn is not shortened, so turning by 720 makes two full
// rounds.
void KTRotateBy::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    startAngleX = node->getRotationX();
    startAngleY = node->getRotationY();
}

void KTRotateBy::update(float t)
{
    if (target != nullptr) {
        target->setRotationX(startAngleX + angleX * t);
        target->setRotationY(startAngleY + angleY * t);
    }
}

// Negating the turn is enough, since the start angles are read again when the new action starts.
KTActionInterval* KTRotateBy::reverse()
{
    return KTRotateBy::create(duration, -angleX, -angleY);
}

} // namespace kite
