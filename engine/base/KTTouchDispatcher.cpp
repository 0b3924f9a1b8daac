/*
 * Passes each batch of touches through two handler lists ordered by priority, and holds back
 * additions and removals while a batch is under way. The four phase callbacks check the dispatch
 * switch and hand over to touches, which runs the claiming handlers touch by touch and then gives
 * the remaining set to the standard handlers. Registration calls act at once when unlocked and are
 * otherwise queued, and touches applies the queues after it unlocks. The force methods edit the
 * lists without looking at the lock.
 */
#include "engine/base/KTTouchDispatcher.h"

#include <algorithm>

#include "engine/base/KTArray.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchHandler.h"

namespace kite {

namespace {

// Calls fn on each handler in array order; a null entry ends the walk.
template <typename Fn>
void forEachHandler(KTArray* handlers, Fn fn)
{
    // The callback returns false to stop early, as when a search has found its handler or a touch
    // has been swallowed.
    for (unsigned int i = 0; i < handlers->count(); ++i) {
        auto* handler = static_cast<KTTouchHandler*>(handlers->objectAtIndex(i));
        if (!handler || !fn(handler)) {
            break;
        }
    }
}

} // namespace

KTTouchDispatcher::KTTouchDispatcher()
    : targetedHandlers(nullptr), standardHandlers(nullptr), locked(false), toAdd(false), toRemove(false),
      handlersToAdd(nullptr), handlersToRemove(nullptr), toQuit(false), dispatchEvents(true),
      multiTouchEnabled(true), handlerHelperData{KTTOUCHBEGAN, KTTOUCHMOVED, KTTOUCHENDED, KTTOUCHCANCELLED}
{
}

KTTouchDispatcher::~KTTouchDispatcher()
{
    // The lists are null until init has run, so an object that was never initialised can still be
    // destroyed.
    if (targetedHandlers) {
        targetedHandlers->release();
    }
    if (standardHandlers) {
        standardHandlers->release();
    }
    if (handlersToAdd) {
        handlersToAdd->release();
    }
    if (handlersToRemove) {
        ktCArrayFree(handlersToRemove);
    }
}

bool KTTouchDispatcher::init()
{
    dispatchEvents = true;
    multiTouchEnabled = true;
    // The other methods use these lists without a null check, so init must come before any
    // registration or dispatch. The references taken here are given up in the destructor.
    targetedHandlers = new KTArray(8);
    standardHandlers = new KTArray(4);
    handlersToAdd = new KTArray(8);
    handlersToRemove = ktCArrayNew(8);
    toRemove = false;
    toAdd = false;
    toQuit = false;
    locked = false;
    return true;
}

void KTTouchDispatcher::forceAddHandler(KTTouchHandler* handler, KTArray* handlers)
{
    unsigned int position = 0;
    bool duplicate = false;
    forEachHandler(handlers, [&](KTTouchHandler* existing) {
        // Counts the handlers of lower priority, which in a sorted list is the index of the first
        // equal or higher one. Adding 5 to priorities 0, 5, 5, 10 gives position 1, so the
        // newcomer goes ahead of its equals.
        if (existing->getPriority() < handler->getPriority()) {
            ++position;
        }
        if (existing->getDelegate() == handler->getDelegate()) {
            duplicate = true;
            return false;
        }
        return true;
    });
    // A delegate appears at most once in a list; a second registration is ignored and the first
    // keeps its priority. The check covers this list only, so one delegate may be in both.
    if (!duplicate) {
        handlers->insertObject(handler, position);
    }
}

void KTTouchDispatcher::addHandler(KTTouchHandler* handler, KTArray* handlers)
{
    if (!locked) {
        forceAddHandler(handler, handlers);
        return;
    }
    // A delegate removed and added again within one dispatch keeps its old handler.
    if (ktCArrayContainsValue(handlersToRemove, handler->getDelegate())) {
        // The new handler is discarded, along with its priority. toRemove may stay set, which then
        // costs only a pass over an empty queue.
        ktCArrayRemoveValue(handlersToRemove, handler->getDelegate());
        return;
    }
    handlersToAdd->addObject(handler);
    toAdd = true;
}

void KTTouchDispatcher::addStandardDelegate(KTTouchDelegate* delegate, int priority)
{
    addHandler(KTStandardTouchHandler::handlerWithDelegate(delegate, priority), standardHandlers);
}

void KTTouchDispatcher::addTargetedDelegate(KTTouchDelegate* delegate, int priority, bool swallowsTouches)
{
    addHandler(KTTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches), targetedHandlers);
}

void KTTouchDispatcher::forceRemoveDelegate(KTTouchDelegate* delegate)
{
    // Both lists are searched because a delegate may be registered in each, and one match per list
    // is enough since forceAddHandler refuses duplicates.
    if (KTTouchHandler* handler = findHandler(standardHandlers, delegate)) {
        standardHandlers->removeObject(handler);
    }
    if (KTTouchHandler* handler = findHandler(targetedHandlers, delegate)) {
        targetedHandlers->removeObject(handler);
    }
}

void KTTouchDispatcher::removeDelegate(KTTouchDelegate* delegate)
{
    if (!delegate) {
        return;
    }
    if (!locked) {
        forceRemoveDelegate(delegate);
        return;
    }
    // A handler still waiting to be added is simply dropped.
    if (KTTouchHandler* pending = findHandler(handlersToAdd, delegate)) {
        handlersToAdd->removeObject(pending);
        return;
    }
    // The handler stays in its list until the dispatch ends, so the delegate can still be called
    // during the rest of it.
    ktCArrayAppendValueWithResize(handlersToRemove, delegate);
    toRemove = true;
}

void KTTouchDispatcher::forceRemoveAllDelegates()
{
    standardHandlers->removeAllObjects();
    targetedHandlers->removeAllObjects();
}

void KTTouchDispatcher::removeAllDelegates()
{
    if (!locked) {
        forceRemoveAllDelegates();
    } else {
        toQuit = true;
    }
}

KTTouchHandler* KTTouchDispatcher::findHandler(KTTouchDelegate* delegate)
{
    // The claiming list is searched first, so for a delegate in both lists setPriority changes
    // only its claiming handler.
    if (KTTouchHandler* handler = findHandler(targetedHandlers, delegate)) {
        return handler;
    }
    return findHandler(standardHandlers, delegate);
}

KTTouchHandler* KTTouchDispatcher::findHandler(KTArray* handlers, KTTouchDelegate* delegate)
{
    KTTouchHandler* found = nullptr;
    forEachHandler(handlers, [&](KTTouchHandler* handler) {
        if (handler->getDelegate() == delegate) {
            found = handler;
            return false;
        }
        return true;
    });
    return found;
}

void KTTouchDispatcher::rearrangeHandlers(KTArray* handlers)
{
    // Handlers of equal priority may change places here, as std::sort keeps no order among equals.
    std::sort(handlers->begin(), handlers->end(), [](KTObject* a, KTObject* b) {
        return static_cast<KTTouchHandler*>(a)->getPriority() < static_cast<KTTouchHandler*>(b)->getPriority();
    });
}

void KTTouchDispatcher::setPriority(int priority, KTTouchDelegate* delegate)
{
    KTTouchHandler* handler = findHandler(delegate);
    if (!handler || handler->getPriority() == priority) {
        return;
    }
    handler->setPriority(priority);
    // findHandler does not tell which list the handler came from, so both are sorted.
    rearrangeHandlers(targetedHandlers);
    rearrangeHandlers(standardHandlers);
}

void KTTouchDispatcher::touches(KTSet* touchSet, KTEvent* event, unsigned int index)
{
    // From here on, additions and removals made by callbacks are only queued, which keeps the
    // lists walked below, and the two counts, unchanged.
    locked = true;
    const unsigned int targetedCount = targetedHandlers->count();
    const unsigned int standardCount = standardHandlers->count();
    const int type = handlerHelperData[index];

    // The working set is what the standard handlers get; only an owned copy loses swallowed touches.
    KTSet* working = touchSet;
    bool ownsWorking = false;
    if (multiTouchEnabled) {
        // A copy is needed only when both kinds of handler exist. Without claiming handlers
        // nothing is swallowed, and without standard handlers nobody reads the set. The caller's
        // set is never altered, so the loop over it below is not disturbed by removals.
        if (targetedCount && standardCount) {
            working = touchSet->mutableCopy();
            ownsWorking = true;
        }
    } else {
        // Holds the slot 0 touch, or nothing when the batch lacks it, in which case the standard
        // handlers are skipped.
        working = new KTSet();
        ownsWorking = true;
        for (KTObject* object : *touchSet) {
            if (static_cast<KTTouch*>(object)->getID() == 0) {
                working->addObject(object);
                break;
            }
        }
    }

    if (targetedCount) {
        for (KTObject* object : *touchSet) {
            auto* touch = static_cast<KTTouch*>(object);
            if (!multiTouchEnabled && touch->getID() != 0) {
                continue;
            }
            forEachHandler(targetedHandlers, [&](KTTouchHandler* base) {
                auto* handler = static_cast<KTTargetedTouchHandler*>(base);
                KTTouchDelegate* delegate = handler->getDelegate();
                KTSet* claimed = handler->getClaimedTouches();
                bool taken = false;
                if (type == KTTOUCHBEGAN) {
                    if (delegate->ktTouchBegan(touch, event)) {
                        // The claim outlives this dispatch: later phases look the touch up in this
                        // set instead of asking the delegate again.
                        claimed->addObject(touch);
                        taken = true;
                    }
                } else if (claimed->containsObject(touch)) {
                    taken = true;
                    switch (type) {
                    case KTTOUCHMOVED:
                        delegate->ktTouchMoved(touch, event);
                        break;
                    case KTTOUCHENDED:
                        delegate->ktTouchEnded(touch, event);
                        // Ends the claim once the delegate has been told. Without this, the same
                        // touch object used again would still count as claimed.
                        claimed->removeObject(touch);
                        break;
                    case KTTOUCHCANCELLED:
                        delegate->ktTouchCancelled(touch, event);
                        claimed->removeObject(touch);
                        break;
                    default:
                        break;
                    }
                }
                // A claim alone does not stop the walk, so several handlers can claim one touch.
                // If the first handler claims without swallowing and the second claims and
                // swallows, the third is not asked and the standard handlers do not get the touch.
                if (taken && handler->isSwallowsTouches()) {
                    // When the set is not owned here there are no standard handlers, so leaving
                    // the touch in it has no effect.
                    if (ownsWorking) {
                        working->removeObject(touch);
                    }
                    return false;
                }
                return true;
            });
        }
    }

    // Standard handlers cannot claim or swallow: each one receives the same set.
    if (standardCount && working->count() > 0) {
        forEachHandler(standardHandlers, [&](KTTouchHandler* handler) {
            KTTouchDelegate* delegate = handler->getDelegate();
            switch (type) {
            case KTTOUCHBEGAN:
                delegate->ktTouchesBegan(working, event);
                break;
            case KTTOUCHMOVED:
                delegate->ktTouchesMoved(working, event);
                break;
            case KTTOUCHENDED:
                delegate->ktTouchesEnded(working, event);
                break;
            case KTTOUCHCANCELLED:
                delegate->ktTouchesCancelled(working, event);
                break;
            default:
                break;
            }
            return true;
        });
    }

    if (ownsWorking) {
        working->release();
    }
    // Must come after the last callback, since changes made once this is cleared edit the lists
    // directly.
    locked = false;

    // A delegate is never in both queues, because adding first looks for a queued removal and
    // removing first looks for a queued addition.
    if (toRemove) {
        toRemove = false;
        for (unsigned int i = 0; i < handlersToRemove->count; ++i) {
            forceRemoveDelegate(static_cast<KTTouchDelegate*>(handlersToRemove->items[i]));
        }
        ktCArrayRemoveAllValues(handlersToRemove);
    }
    if (toAdd) {
        toAdd = false;
        forEachHandler(handlersToAdd, [this](KTTouchHandler* handler) {
            // One queue holds both kinds of handler, so the handler's own type picks its list.
            forceAddHandler(handler, dynamic_cast<KTTargetedTouchHandler*>(handler) ? targetedHandlers
                                                                                    : standardHandlers);
            return true;
        });
        handlersToAdd->removeAllObjects();
    }
    // Runs last, so a removeAllDelegates made during the dispatch also clears the handlers queued
    // in it, whatever the order of the calls.
    if (toQuit) {
        toQuit = false;
        forceRemoveAllDelegates();
    }
}

void KTTouchDispatcher::touchesBegan(KTSet* touchSet, KTEvent* event)
{
    // With dispatching off, touches are dropped rather than kept for later.
    if (dispatchEvents) {
        touches(touchSet, event, KTTOUCHBEGAN);
    }
}

void KTTouchDispatcher::touchesMoved(KTSet* touchSet, KTEvent* event)
{
    if (dispatchEvents) {
        touches(touchSet, event, KTTOUCHMOVED);
    }
}

void KTTouchDispatcher::touchesEnded(KTSet* touchSet, KTEvent* event)
{
    if (dispatchEvents) {
        touches(touchSet, event, KTTOUCHENDED);
    }
}

void KTTouchDispatcher::touchesCancelled(KTSet* touchSet, KTEvent* event)
{
    if (dispatchEvents) {
        touches(touchSet, event, KTTOUCHCANCELLED);
    }
}

} // namespace kite
