/*
 * Ties a touch delegate to a priority and holds a reference on it for as long as the handler keeps
 * it. Each factory constructs a handler, runs initWithDelegate and returns it autoreleased, so a
 * caller that wants to keep it must retain it. The delegate's reference is taken and swapped in
 * setDelegate and given up in the destructor. The targeted kind also owns the set of touches it
 * has claimed.
 */
#include "engine/base/KTTouchHandler.h"

#include "engine/base/KTSet.h"
#include "engine/base/KTTouchDelegate.h"

namespace kite {

namespace {

// A cross-cast: it gives null for a null delegate and for one that is not a KTObject, and such
// delegates are stored without reference counting.
KTObject* objectOf(KTTouchDelegate* delegate)
{
    return dynamic_cast<KTObject*>(delegate);
}

} // namespace

KTTouchHandler::KTTouchHandler() : delegate(nullptr), priority(0), enabledSelectors(0) {}

KTTouchHandler::~KTTouchHandler()
{
    if (KTObject* object = objectOf(delegate)) {
        object->release();
    }
}

KTTouchHandler* KTTouchHandler::handlerWithDelegate(KTTouchDelegate* delegate, int priority)
{
    auto* handler = new KTTouchHandler();
    if (handler->initWithDelegate(delegate, priority)) {
        handler->autorelease();
        return handler;
    }
    handler->release();
    return nullptr;
}

bool KTTouchHandler::initWithDelegate(KTTouchDelegate* touchDelegate, int handlerPriority)
{
    setDelegate(touchDelegate);
    priority = handlerPriority;
    enabledSelectors = 0;
    return true;
}

void KTTouchHandler::setDelegate(KTTouchDelegate* touchDelegate)
{
    // The new delegate is retained before the old one is released. If both are the same object,
    // the other order could drop its last reference and destroy it.
    if (KTObject* object = objectOf(touchDelegate)) {
        object->retain();
    }
    if (KTObject* object = objectOf(delegate)) {
        object->release();
    }
    delegate = touchDelegate;
}

KTStandardTouchHandler* KTStandardTouchHandler::handlerWithDelegate(KTTouchDelegate* delegate, int priority)
{
    auto* handler = new KTStandardTouchHandler();
    handler->initWithDelegate(delegate, priority);
    handler->autorelease();
    return handler;
}

KTTargetedTouchHandler::KTTargetedTouchHandler() : swallowsTouches(false), claimedTouches(nullptr) {}

KTTargetedTouchHandler::~KTTargetedTouchHandler()
{
    // Still null if initWithDelegate never got as far as creating the set.
    if (claimedTouches) {
        claimedTouches->release();
    }
}

KTTargetedTouchHandler* KTTargetedTouchHandler::handlerWithDelegate(KTTouchDelegate* delegate, int priority,
                                                                    bool swallows)
{
    auto* handler = new KTTargetedTouchHandler();
    if (handler->initWithDelegate(delegate, priority, swallows)) {
        handler->autorelease();
        return handler;
    }
    handler->release();
    return nullptr;
}

bool KTTargetedTouchHandler::initWithDelegate(KTTouchDelegate* delegate, int priority, bool swallows)
{
    if (!KTTouchHandler::initWithDelegate(delegate, priority)) {
        return false;
    }
    claimedTouches = new KTSet();
    swallowsTouches = swallows;
    return true;
}

} // namespace kite
