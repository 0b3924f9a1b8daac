/*
 * Ties a keypad delegate's lifetime to its registration: the handler holds one reference to a
 * delegate that is also a KTObject, from setDelegate until a replacement or its own destruction.
 */
#include "engine/base/KTKeypadHandler.h"

#include "engine/base/KTKeypadDelegate.h"

namespace kite {

KTKeypadHandler::~KTKeypadHandler()
{
    if (auto* object = dynamic_cast<KTObject*>(delegate)) {
        object->release();
    }
}

KTKeypadHandler* KTKeypadHandler::handlerWithDelegate(KTKeypadDelegate* delegate)
{
    auto* handler = new KTKeypadHandler();
    handler->initWithDelegate(delegate);
    handler->autorelease();
    return handler;
}

bool KTKeypadHandler::initWithDelegate(KTKeypadDelegate* keypadDelegate)
{
    setDelegate(keypadDelegate);
    return true;
}

void KTKeypadHandler::setDelegate(KTKeypadDelegate* keypadDelegate)
{
    // The new delegate is retained before the old one is released, so setting the same object
    // again cannot destroy it in between.
    if (auto* object = dynamic_cast<KTObject*>(keypadDelegate)) {
        object->retain();
    }
    if (auto* object = dynamic_cast<KTObject*>(delegate)) {
        object->release();
    }
    delegate = keypadDelegate;
}

} // namespace kite
