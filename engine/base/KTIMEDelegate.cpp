/*
 * Registers each delegate with the shared dispatcher on construction and unregisters it on
 * destruction; attach and detach requests go there and return its answer.
 */
#include "engine/base/KTIMEDelegate.h"

#include "engine/base/KTIMEDispatcher.h"

namespace kite {

KTIMEDelegate::KTIMEDelegate()
{
    KTIMEDispatcher::sharedDispatcher()->addDelegate(this);
}

KTIMEDelegate::~KTIMEDelegate()
{
    KTIMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool KTIMEDelegate::attachWithIME()
{
    return KTIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool KTIMEDelegate::detachWithIME()
{
    return KTIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

} // namespace kite
