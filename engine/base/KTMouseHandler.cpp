/*
 * Binds a mouse delegate to its registration data and holds one reference to it while it is set,
 * provided it is also a KTObject.
 */
#include "engine/base/KTMouseHandler.h"

#include "engine/base/KTMouseDelegate.h"

namespace kite {

KTMouseHandler::~KTMouseHandler()
{
    // Clearing the delegate gives back the reference; the null replacement takes none.
    setDelegate(nullptr);
}

KTMouseHandler* KTMouseHandler::handlerWithDelegate(KTMouseDelegate* delegate, int priority, bool swallows)
{
    auto* handler = new KTMouseHandler();
    handler->initWithDelegate(delegate, priority, swallows);
    handler->autorelease();
    return handler;
}

bool KTMouseHandler::initWithDelegate(KTMouseDelegate* mouseDelegate, int handlerPriority, bool handlerSwallows)
{
    setDelegate(mouseDelegate);
    priority = handlerPriority;
    swallows = handlerSwallows;
    return true;
}

void KTMouseHandler::setDelegate(KTMouseDelegate* mouseDelegate)
{
    // Without this test, setting the same delegate again would release it first and could destroy
    // it before the retain below.
    if (mouseDelegate == delegate) {
        return;
    }
    if (auto* object = dynamic_cast<KTObject*>(delegate)) {
        object->release();
    }
    if (auto* object = dynamic_cast<KTObject*>(mouseDelegate)) {
        object->retain();
    }
    delegate = mouseDelegate;
}

} // namespace kite
