/*
 * Fans mouse events out to registered delegates in two passes, first the claiming handlers (or the
 * one holding the capture), then the standard ones. Each event sets the lock, calls the delegates,
 * clears the lock and runs syncHandlerList, which applies the registrations and removals queued
 * meanwhile. The handler sets hold raw pointers that each carry one reference, taken when a
 * handler is added and given back when it is dropped. The capture lasts until the pressed count is
 * back at zero, unless its handler is removed first.
 */
#include "engine/base/KTMouseDispatcher.h"

#include <algorithm>

#include "engine/base/KTMouseHandler.h"

namespace kite {

namespace {

// Releases and takes out the first handler of the delegate; answers it (or null).
KTMouseHandler* dropFirstHandlerOf(std::set<KTMouseHandler*>& handlers, KTMouseDelegate* delegate)
{
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        KTMouseHandler* handler = *it;
        if (handler->getDelegate() == delegate) {
            handlers.erase(it);
            // This may destroy the handler, so callers may compare the returned pointer but not
            // follow it.
            handler->release();
            return handler;
        }
    }
    return nullptr;
}

void releaseAll(std::set<KTMouseHandler*>& handlers)
{
    for (KTMouseHandler* handler : handlers) {
        handler->release();
    }
    handlers.clear();
}

// The handlers as they are now, kept alive while they are called: a callback may remove them.
std::vector<KTMouseHandler*> snapshot(const std::set<KTMouseHandler*>& handlers)
{
    std::vector<KTMouseHandler*> copy(handlers.begin(), handlers.end());
    for (KTMouseHandler* handler : copy) {
        handler->retain();
    }
    return copy;
}

void releaseSnapshot(std::vector<KTMouseHandler*>& handlers)
{
    for (KTMouseHandler* handler : handlers) {
        handler->release();
    }
}

} // namespace

KTMouseDispatcher::~KTMouseDispatcher()
{
    removeAllDelegates();
    // removeAllDelegates covers the registered sets only; handlers still waiting to be added carry
    // references of their own.
    releaseAll(targetedHandlersToAdd);
    releaseAll(standardHandlersToAdd);
}

bool KTMouseDispatcher::init()
{
    return true;
}

void KTMouseDispatcher::addStandardDelegate(KTMouseDelegate* delegate, int priority)
{
    if (!delegate) {
        return;
    }
    KTMouseHandler* handler = KTMouseHandler::handlerWithDelegate(delegate, priority, false);
    // The factory hands out an autoreleased handler and the set stores a bare pointer, so the
    // dispatcher needs this reference of its own.
    handler->retain();
    if (locked) {
        auto pending = std::find(delegatesToRemove.begin(), delegatesToRemove.end(), delegate);
        if (pending != delegatesToRemove.end()) {
            delegatesToRemove.erase(pending);
        }
        standardHandlersToAdd.insert(handler);
    } else {
        standardHandlers.insert(handler);
    }
}

void KTMouseDispatcher::addTargetedDelegate(KTMouseDelegate* delegate, int priority, bool swallows)
{
    if (!delegate) {
        return;
    }
    KTMouseHandler* handler = KTMouseHandler::handlerWithDelegate(delegate, priority, swallows);
    handler->retain();
    if (locked) {
        auto pending = std::find(delegatesToRemove.begin(), delegatesToRemove.end(), delegate);
        if (pending != delegatesToRemove.end()) {
            delegatesToRemove.erase(pending);
        }
        targetedHandlersToAdd.insert(handler);
    } else {
        targetedHandlers.insert(handler);
    }
}

void KTMouseDispatcher::removeDelegate(KTMouseDelegate* delegate)
{
    if (!delegate) {
        return;
    }
    if (!locked) {
        doRemoveHandler(delegate);
        return;
    }
    // A registration that is still waiting goes at once, while an active one is queued. The
    // delegate can therefore still receive the event now being delivered.
    dropFirstHandlerOf(standardHandlersToAdd, delegate);
    dropFirstHandlerOf(targetedHandlersToAdd, delegate);
    delegatesToRemove.push_back(delegate);
}

void KTMouseDispatcher::doRemoveHandler(KTMouseDelegate* delegate)
{
    // Takes out at most one handler of each kind, so a delegate registered twice as standard keeps
    // its second registration.
    dropFirstHandlerOf(standardHandlers, delegate);
    if (KTMouseHandler* removed = dropFirstHandlerOf(targetedHandlers, delegate)) {
        if (removed == capturedHandler) {
            capturedHandler = nullptr;
        }
    }
}

void KTMouseDispatcher::removeAllDelegates()
{
    // Takes effect at once, even from a callback: the references held by the running dispatch keep
    // the handlers alive until its loop ends.
    releaseAll(standardHandlers);
    releaseAll(targetedHandlers);
    capturedHandler = nullptr;
}

void KTMouseDispatcher::syncHandlerList()
{
    // The references move along with the pointers, which is why the waiting sets are cleared
    // without a release.
    targetedHandlers.insert(targetedHandlersToAdd.begin(), targetedHandlersToAdd.end());
    targetedHandlersToAdd.clear();
    standardHandlers.insert(standardHandlersToAdd.begin(), standardHandlersToAdd.end());
    standardHandlersToAdd.clear();
    std::vector<KTMouseDelegate*> removals;
    // The queue is emptied before the removals run, so nothing they set off can change the list
    // being walked.
    removals.swap(delegatesToRemove);
    for (KTMouseDelegate* delegate : removals) {
        doRemoveHandler(delegate);
    }
}

template <typename Fn>
void KTMouseDispatcher::deliver(Fn fn)
{
    if (capturedHandler) {
        // A callback may reset capturedHandler, so the call works on a retained local copy.
        KTMouseHandler* captured = capturedHandler;
        captured->retain();
        fn(captured->getDelegate());
        captured->release();
    } else {
        std::vector<KTMouseHandler*> targeted = snapshot(targetedHandlers);
        for (KTMouseHandler* handler : targeted) {
            fn(handler->getDelegate());
        }
        releaseSnapshot(targeted);
    }
    // Taken only after the claiming pass: if a callback there removed all delegates, no standard
    // one is called any more.
    std::vector<KTMouseHandler*> standard = snapshot(standardHandlers);
    for (KTMouseHandler* handler : standard) {
        fn(handler->getDelegate());
    }
    releaseSnapshot(standard);
}

bool KTMouseDispatcher::ktMouseButtonPressed(int button, float x, float y)
{
    // Counts buttons, not presses of one button: left then right gives 2, releasing left gives 1
    // and keeps the capture, releasing right gives 0 and ends it.
    ++pressedButtons;
    locked = true;
    if (capturedHandler) {
        KTMouseHandler* captured = capturedHandler;
        captured->retain();
        // During a capture the answer is ignored: a further press neither moves the capture nor
        // ends it.
        captured->getDelegate()->ktMouseButtonPressed(button, x, y);
        captured->release();
    } else {
        std::vector<KTMouseHandler*> targeted = snapshot(targetedHandlers);
        for (KTMouseHandler* handler : targeted) {
            if (handler->getDelegate()->ktMouseButtonPressed(button, x, y)) {
                // Only a handler still registered can hold the capture.
                if (targetedHandlers.count(handler)) {
                    capturedHandler = handler;
                }
                // An accepted press stops here for the claiming handlers, whatever their swallow
                // setting; the standard ones below still get it.
                break;
            }
        }
        releaseSnapshot(targeted);
    }
    std::vector<KTMouseHandler*> standard = snapshot(standardHandlers);
    for (KTMouseHandler* handler : standard) {
        handler->getDelegate()->ktMouseButtonPressed(button, x, y);
    }
    releaseSnapshot(standard);
    locked = false;
    syncHandlerList();
    return false;
}

void KTMouseDispatcher::ktMouseButtonReleased(int button, float x, float y)
{
    locked = true;
    // Delivered before the count drops, so the release that ends the capture still reaches the
    // handler that holds it.
    deliver([&](KTMouseDelegate* delegate) { delegate->ktMouseButtonReleased(button, x, y); });
    --pressedButtons;
    if (pressedButtons == 0) {
        capturedHandler = nullptr;
    }
    locked = false;
    syncHandlerList();
}

void KTMouseDispatcher::ktMouseWheelMoved(int delta)
{
    locked = true;
    deliver([&](KTMouseDelegate* delegate) { delegate->ktMouseWheelMoved(delta); });
    locked = false;
    syncHandlerList();
}

void KTMouseDispatcher::ktMouseMoved(float x, float y)
{
    locked = true;
    deliver([&](KTMouseDelegate* delegate) { delegate->ktMouseMoved(x, y); });
    locked = false;
    syncHandlerList();
}

} // namespace kite
