/*
 * Scrolls a node against the movement of another so that the other stays in view. initWithTarget
 * turns the boundary rectangle into limits for the target's position, and step applies them to the
 * position that would centre the followed node. The followed node is retained until it is replaced
 * or the action is destroyed.
 */
#include "engine/actions/KTFollow.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTNode.h"
#include "engine/base/KTPointExtension.h"

namespace kite {

KTFollow::KTFollow()
    : followedNode(nullptr), boundarySet(false), boundaryFullyCovered(false), leftBoundary(0.0f),
      rightBoundary(0.0f), topBoundary(0.0f), bottomBoundary(0.0f)
{
}

KTFollow::~KTFollow()
{
    if (followedNode) {
        followedNode->release();
    }
}

KTFollow* KTFollow::create(KTNode* followed, const KTRect& rect)
{
    KTFollow* follow = new KTFollow();
    follow->initWithTarget(followed, rect);
    follow->autorelease();
    return follow;
}

bool KTFollow::initWithTarget(KTNode* followed, const KTRect& rect)
{
    // Retained before the old node is released, in case both are the same.
    followed->retain();
    if (followedNode) {
        followedNode->release();
    }
    followedNode = followed;
    boundarySet = !rect.equals(KTRect());
    boundaryFullyCovered = false;

    const KTSize& winSize = KTDirector::sharedDirector()->getWinSize();
    fullScreenSize = KTPoint(winSize.width, winSize.height);
    halfScreenSize = fullScreenSize * 0.5f;

    if (boundarySet) {
        // The limits are positions of the target, hence the negation. On a screen 480 wide, a
        // rectangle from 0 to 1000 lets x run from -520 to 0, so a followed node at 100 asks for
        // 140 and gets 0.
        leftBoundary = -((rect.origin.x + rect.size.width) - fullScreenSize.x);
        rightBoundary = -rect.origin.x;
        topBoundary = -rect.origin.y;
        bottomBoundary = -((rect.origin.y + rect.size.height) - fullScreenSize.y);
        // A boundary smaller than the screen keeps its centre at the screen's centre.
        if (rightBoundary < leftBoundary) {
            // A width of 200 on that screen gives 280 and 0, which both become 140, so the
            // rectangle spans 140 to 340.
            rightBoundary = leftBoundary = (leftBoundary + rightBoundary) / 2;
        }
        if (topBoundary < bottomBoundary) {
            topBoundary = bottomBoundary = (topBoundary + bottomBoundary) / 2;
        }
        // When both axes are down to one value, step leaves the target where it stands.
        if (topBoundary == bottomBoundary && leftBoundary == rightBoundary) {
            boundaryFullyCovered = true;
        }
    }
    return true;
}

KTObject* KTFollow::copyWithZone(KTZone* zone)
{
    KTZone* newZone = nullptr;
    KTFollow* copy = nullptr;
    // An object supplied in the zone is filled in; otherwise a new one is made with a temporary
    // zone, deleted at the end. newZone stays null in the first case, which delete ignores.
    if (zone && zone->copyObject) {
        copy = static_cast<KTFollow*>(zone->copyObject);
    } else {
        copy = new KTFollow();
        zone = newZone = new KTZone(copy);
    }
    KTAction::copyWithZone(zone);
    followedNode->retain();
    if (copy->followedNode) {
        copy->followedNode->release();
    }
    copy->followedNode = followedNode;
    copy->boundarySet = boundarySet;
    copy->boundaryFullyCovered = boundaryFullyCovered;
    copy->halfScreenSize = halfScreenSize;
    copy->fullScreenSize = fullScreenSize;
    copy->leftBoundary = leftBoundary;
    copy->rightBoundary = rightBoundary;
    copy->topBoundary = topBoundary;
    copy->bottomBoundary = bottomBoundary;
    delete newZone;
    return copy;
}

void KTFollow::step(float)
{
    if (!boundarySet) {
        // On a 480 by 320 screen, a followed node at (300, 100) puts the target at (-60, 60).
        target->setPosition(halfScreenSize - followedNode->getPosition());
        return;
    }
    if (boundaryFullyCovered) {
        return;
    }
    const KTPoint wanted = halfScreenSize - followedNode->getPosition();
    target->setPosition(KTPoint(clampf(wanted.x, leftBoundary, rightBoundary),
                                clampf(wanted.y, bottomBoundary, topBoundary)));
}

// There is no duration; the action ends once the followed node is no longer running.
bool KTFollow::isDone()
{
    return !followedNode->isRunning();
}

void KTFollow::stop()
{
    target = nullptr;
}

} // namespace kite
