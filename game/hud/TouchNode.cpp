/*
 * Turns a touch on the node's rectangle into one call of a stored member function. Between onEnter
 * and onExit the node is registered with the touch dispatcher, which asks ktTouchBegan whether the
 * node takes a touch. callAtTouchEnd decides whether the call comes right then or from
 * ktTouchEnded.
 */
#include "game/hud/TouchNode.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDispatcher.h"

namespace ashvale {

TouchNode* TouchNode::create(float width, float height, kite::KTObject* target, SEL_TouchNodeHandler callback)
{
    auto* node = new TouchNode();
    node->init(width, height, target, callback);
    node->autorelease();
    return node;
}

bool TouchNode::init(float width, float height, kite::KTObject* callTarget, SEL_TouchNodeHandler handler)
{
    // Kept as a bare pointer without a retain here, so the target has to outlive the node's
    // touches.
    target = callTarget;
    callback = handler;
    setContentSize(kite::KTSize(width, height));
    return true;
}

void TouchNode::onEnter()
{
    kite::KTNode::onEnter();
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority, true);
}

void TouchNode::onExit()
{
    kite::KTNode::onExit();
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
}

bool TouchNode::isTouchForMe(kite::KTTouch* touch)
{
    if (!isVisible()) {
        return false;
    }
    // In node space the rectangle starts at (0, 0), wherever the node stands and however it is
    // scaled.
    const kite::KTPoint location =
        convertToNodeSpace(kite::KTDirector::sharedDirector()->convertToGL(touch->getLocationInView()));
    const kite::KTSize size = getContentSize();
    return kite::KTRect(0.0f, 0.0f, size.width, size.height).containsPoint(location);
}

void TouchNode::callBack()
{
    if (target != nullptr && callback != nullptr) {
        (target->*callback)(this);
    }
}

bool TouchNode::ktTouchBegan(kite::KTTouch* touch, kite::KTEvent*)
{
    const bool mine = isTouchForMe(touch);
    if (mine && !callAtTouchEnd) {
        callBack();
    }
    return mine;
}

void TouchNode::ktTouchMoved(kite::KTTouch*, kite::KTEvent*)
{
}

void TouchNode::ktTouchEnded(kite::KTTouch* touch, kite::KTEvent*)
{
    // Tested again at the end: on a 40 x 40 node, a finger lifted at (50, 10) calls nothing.
    if (callAtTouchEnd && isTouchForMe(touch)) {
        callBack();
    }
}

void TouchNode::ktTouchCancelled(kite::KTTouch*, kite::KTEvent*)
{
}

} // namespace ashvale
