/*
 * Hands keys and menu messages to registered delegates, each wrapped in a handler object in one
 * array. A dispatch settles its listeners first, then sets the lock and calls them; addDelegate
 * and removeDelegate calls made meanwhile are queued until the outermost dispatch ends. The lock
 * and the list of current listeners also decide what letsThrough answers, so dispatch sets and
 * restores them together. Controller records are kept separately and take no part in this.
 */
#include "engine/base/KTKeypadDispatcher.h"

#include <algorithm>

#include "engine/base/KTArray.h"
#include "engine/base/KTKeypadHandler.h"

namespace kite {

namespace {

KTKeypadHandler* handlerAt(KTArray* handlers, unsigned int index)
{
    return static_cast<KTKeypadHandler*>(handlers->objectAtIndex(index));
}

KTKeypadHandler* findHandler(KTArray* handlers, KTKeypadDelegate* delegate)
{
    for (unsigned int i = 0; i < handlers->count(); ++i) {
        KTKeypadHandler* handler = handlerAt(handlers, i);
        if (!handler) {
            break;
        }
        if (handler->getDelegate() == delegate) {
            return handler;
        }
    }
    return nullptr;
}

} // namespace

// The controller list starts with one zeroed record, so getFirstControllerInfo has something to
// return before the first report. The retain on the delegate array is paired with the release in
// the destructor.
KTKeypadDispatcher::KTKeypadDispatcher()
    : delegates(KTArray::create()), locked(false), toAdd(false), toRemove(false), dispatchEvents(true),
      handlersToAdd(ktCArrayNew(8)), handlersToRemove(ktCArrayNew(8)), controllerInfo(1, KTControllerInformation{})
{
    delegates->retain();
}

KTKeypadDispatcher::~KTKeypadDispatcher()
{
    delegates->release();
    ktCArrayFree(handlersToAdd);
    ktCArrayFree(handlersToRemove);
}

void KTKeypadDispatcher::addDelegate(KTKeypadDelegate* delegate)
{
    if (!delegate) {
        return;
    }
    if (locked) {
        ktCArrayAppendValueWithResize(handlersToAdd, delegate);
        toAdd = true;
    } else {
        forceAddDelegate(delegate);
    }
}

// During a dispatch the delegate stays registered and, if it is among the settled listeners, still
// hears the current message.
void KTKeypadDispatcher::removeDelegate(KTKeypadDelegate* delegate)
{
    if (!delegate) {
        return;
    }
    if (locked) {
        ktCArrayAppendValueWithResize(handlersToRemove, delegate);
        toRemove = true;
    } else {
        forceRemoveDelegate(delegate);
    }
}

void KTKeypadDispatcher::forceAddDelegate(KTKeypadDelegate* delegate)
{
    // A delegate gets one handler at most; adding it again changes nothing.
    if (!findHandler(delegates, delegate)) {
        delegates->addObject(KTKeypadHandler::handlerWithDelegate(delegate));
    }
}

void KTKeypadDispatcher::forceRemoveDelegate(KTKeypadDelegate* delegate)
{
    if (KTKeypadHandler* handler = findHandler(delegates, delegate)) {
        delegates->removeObject(handler);
    }
}

bool KTKeypadDispatcher::hasDelegate(KTKeypadDelegate* delegate) const
{
    return delegate != nullptr && findHandler(delegates, delegate) != nullptr;
}

template <typename Fn>
void KTKeypadDispatcher::dispatch(Fn fn)
{
    // This must be filled before hearing is moved away below, because in a nested dispatch
    // letsThrough reads it. If A and B hear a key and A sends another, that one can reach only A
    // and B, even if the filter has changed since.
    std::vector<KTKeypadDelegate*> listeners;
    for (unsigned int i = 0; i < delegates->count(); ++i) {
        KTKeypadHandler* handler = handlerAt(delegates, i);
        if (!handler) {
            break;
        }
        if (letsThrough(handler->getDelegate())) {
            listeners.push_back(handler->getDelegate());
        }
    }
    // Nested dispatches (a delegate sending a key of its own) keep the outer one's listeners.
    std::vector<KTKeypadDelegate*> outer = std::move(hearing);
    const bool wasLocked = locked;
    hearing = listeners;
    locked = true;
    // Walks the local list, since a nested dispatch moves hearing out and puts its own in place.
    for (KTKeypadDelegate* delegate : listeners) {
        fn(delegate);
    }
    // Restores the earlier value instead of clearing it: after a nested dispatch the lock stays
    // on, and the queued changes wait for the outer one.
    locked = wasLocked;
    hearing = std::move(outer);
    if (locked) {
        return;
    }

    // A delegate queued for both removal and addition ends up registered, with a new handler.
    if (toRemove) {
        toRemove = false;
        for (unsigned int i = 0; i < handlersToRemove->count; ++i) {
            forceRemoveDelegate(static_cast<KTKeypadDelegate*>(handlersToRemove->items[i]));
        }
        ktCArrayRemoveAllValues(handlersToRemove);
    }
    if (toAdd) {
        toAdd = false;
        for (unsigned int i = 0; i < handlersToAdd->count; ++i) {
            forceAddDelegate(static_cast<KTKeypadDelegate*>(handlersToAdd->items[i]));
        }
        ktCArrayRemoveAllValues(handlersToAdd);
    }
}

bool KTKeypadDispatcher::letsThrough(KTKeypadDelegate* delegate) const
{
    // While a message is being handed out the settled list answers, not the filter, so a filter
    // set by a callback counts from the next outermost dispatch.
    if (locked) {
        return std::find(hearing.begin(), hearing.end(), delegate) != hearing.end();
    }
    return !delegateFilter || delegateFilter(delegate);
}

// Not subject to dispatchEvents. The result is true even if no delegate heard the message.
bool KTKeypadDispatcher::dispatchKeypadMSG(ktKeypadMSGType type)
{
    dispatch([type](KTKeypadDelegate* delegate) {
        if (type == kTypeBackClicked) {
            delegate->keyBackClicked();
        } else if (type == kTypeMenuClicked) {
            delegate->keyMenuClicked();
        }
    });
    return true;
}

bool KTKeypadDispatcher::dispatchKeypadDown(ktKeypadCode code)
{
    if (dispatchEvents) {
        dispatch([code](KTKeypadDelegate* delegate) { delegate->ktKeyDown(code); });
    }
    return true;
}

bool KTKeypadDispatcher::dispatchKeypadUp(ktKeypadCode code)
{
    if (dispatchEvents) {
        dispatch([code](KTKeypadDelegate* delegate) { delegate->ktKeyUp(code); });
    }
    return true;
}

void KTKeypadDispatcher::updateControllerInformation(const KTControllerInformation& info)
{
    for (KTControllerInformation& record : controllerInfo) {
        // The first report fills the initial free record. If that was controller 7, a report from
        // 9 is appended and the next one from 7 overwrites the first record.
        if (record.controllerId == 0 || record.controllerId == info.controllerId) {
            record = info;
            return;
        }
    }
    // Growing the vector can move its records, so references to single records must not be kept
    // across updates.
    controllerInfo.push_back(info);
}

} // namespace kite
