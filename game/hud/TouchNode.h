#ifndef ASHVALE_HUD_TOUCHNODE_H
#define ASHVALE_HUD_TOUCHNODE_H

#include "engine/base/KTNode.h"
#include "engine/base/KTTouchDelegate.h"

namespace ashvale {

class TouchNode;

using SEL_TouchNodeHandler = void (kite::KTObject::*)(TouchNode*);

// An invisible rectangle that, while in the running scene and visible, takes every touch beginning
// inside it, so nothing behind receives it, and calls back at the beginning or at the end.
class TouchNode : public kite::KTNode, public kite::KTTargetedTouchDelegate
{
public:
    static TouchNode* create(float width, float height, kite::KTObject* target, SEL_TouchNodeHandler callback);
    bool init(float width, float height, kite::KTObject* target, SEL_TouchNodeHandler callback);

    void onEnter() override;
    void onExit() override;

    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchCancelled(kite::KTTouch* touch, kite::KTEvent* event) override;

    // Takes effect the next time the node enters the scene.
    int getTouchPriority() const { return touchPriority; }
    void setTouchPriority(int priority) { touchPriority = priority; }
    bool getCallAtTouchEnd() const { return callAtTouchEnd; }
    void setCallAtTouchEnd(bool atEnd) { callAtTouchEnd = atEnd; }

    bool isTouchForMe(kite::KTTouch* touch);

private:
    using kite::KTNode::init;

    void callBack();

    kite::KTObject* target = nullptr;
    SEL_TouchNodeHandler callback = nullptr;
    int touchPriority = 0;
    bool callAtTouchEnd = false;
};

} // namespace ashvale

#endif
