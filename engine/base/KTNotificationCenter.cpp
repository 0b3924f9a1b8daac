/*
 * Keeps a list of observers, each tying a target to a name, and calls the matching ones when that
 * name is posted. Registration first looks up the target and name, so a pair already listed is
 * left as it is. Native observers run a member function, while script observers carry a non-zero
 * handler and go through the script engine; both kinds share one list. Posting walks a copy of
 * that list, while lookups and removals walk the live one.
 */
#include "engine/base/KTNotificationCenter.h"

#include <cstring>

#include "engine/base/KTArray.h"
#include "engine/base/KTScriptSupport.h"

namespace kite {

namespace {

KTNotificationCenter* s_sharedNotifCenter = nullptr;

// A null name matches nothing, not even an observer whose null name the constructor stored as an
// empty string.
bool sameName(const KTNotificationObserver* observer, const char* name)
{
    return name && std::strcmp(observer->getName(), name) == 0;
}

// Calls fn on each observer in registration order until fn answers false; a null entry ends it.
template <typename Fn>
void forEachObserver(KTArray* observers, Fn fn)
{
    for (unsigned int i = 0; i < observers->count(); ++i) {
        auto* observer = static_cast<KTNotificationObserver*>(observers->objectAtIndex(i));
        if (!observer || !fn(observer)) {
            break;
        }
    }
}

} // namespace

KTNotificationObserver::KTNotificationObserver(KTObject* observerTarget, SEL_CallFuncO observerSelector,
                                               const char* observerName, KTObject* observerObject)
    : target(observerTarget), selector(observerSelector), name(observerName ? observerName : ""),
      object(observerObject), handler(0)
{
}

void KTNotificationObserver::performSelector(KTObject* sender)
{
    // Script observers are built with a null selector, so one registered with handler 0 ends up
    // here and does nothing.
    if (!target || !selector) {
        return;
    }
    (target->*selector)(sender ? sender : object);
}

KTNotificationCenter::KTNotificationCenter() : observers(new KTArray(3)), scriptHandler(0) {}

KTNotificationCenter::~KTNotificationCenter()
{
    observers->release();
}

// Created on first use; after a purge the next call builds a new center with an empty list.
KTNotificationCenter* KTNotificationCenter::sharedNotificationCenter()
{
    if (!s_sharedNotifCenter) {
        s_sharedNotifCenter = new KTNotificationCenter();
    }
    return s_sharedNotifCenter;
}

void KTNotificationCenter::purgeNotificationCenter()
{
    if (s_sharedNotifCenter) {
        s_sharedNotifCenter->release();
        s_sharedNotifCenter = nullptr;
    }
}

// Compares target and name only, so the callers that add observers drop a second registration of
// the same pair even if its selector or sender differs.
KTNotificationObserver* KTNotificationCenter::findObserver(KTObject* target, const char* name) const
{
    KTNotificationObserver* found = nullptr;
    forEachObserver(observers, [&](KTNotificationObserver* observer) {
        if (observer->getTarget() == target && sameName(observer, name)) {
            found = observer;
            return false;
        }
        return true;
    });
    return found;
}

bool KTNotificationCenter::observerExisted(KTObject* target, const char* name)
{
    return findObserver(target, name) != nullptr;
}

void KTNotificationCenter::appendObserver(KTNotificationObserver* observer)
{
    observers->addObject(observer);
    // The array keeps its own reference, so the creation reference is given up here and removal
    // from the array can destroy the observer.
    observer->release();
}

void KTNotificationCenter::addObserver(KTObject* target, SEL_CallFuncO selector, const char* name, KTObject* object)
{
    if (observerExisted(target, name)) {
        return;
    }
    appendObserver(new KTNotificationObserver(target, selector, name, object));
}

void KTNotificationCenter::removeObserver(KTObject* target, const char* name)
{
    if (KTNotificationObserver* observer = findObserver(target, name)) {
        observers->removeObject(observer);
    }
}

int KTNotificationCenter::removeAllObservers(KTObject* target)
{
    // Matches are gathered first because removing during the walk would shift later entries down
    // and make the index skip some.
    KTArray* toRemove = KTArray::create();
    forEachObserver(observers, [&](KTNotificationObserver* observer) {
        if (observer->getTarget() == target) {
            toRemove->addObject(observer);
        }
        return true;
    });
    observers->removeObjectsInArray(toRemove);
    return static_cast<int>(toRemove->count());
}

void KTNotificationCenter::registerScriptObserver(KTObject* target, int handler, const char* name)
{
    if (observerExisted(target, name)) {
        return;
    }
    auto* observer = new KTNotificationObserver(target, nullptr, name, nullptr);
    observer->setHandler(handler);
    appendObserver(observer);
}

void KTNotificationCenter::unregisterScriptObserver(KTObject* target, const char* name)
{
    removeObserver(target, name);
}

void KTNotificationCenter::postNotification(const char* name)
{
    postNotification(name, nullptr);
}

void KTNotificationCenter::postNotification(const char* name, KTObject* sender)
{
    // Observers added or removed by the calls below do not change this post.
    auto* snapshot = new KTArray(observers->count());
    // The copy holds references too, so an observer that a callback removes stays alive until the
    // snapshot is released.
    snapshot->addObjectsFromArray(observers);
    forEachObserver(snapshot, [&](KTNotificationObserver* observer) {
        if (!sameName(observer, name)) {
            return true;
        }
        // An observer bound to sender A is skipped when B posts, but hears A and a post without a
        // sender; one bound to no sender hears all three.
        if (observer->getObject() == sender || observer->getObject() == nullptr || sender == nullptr) {
            if (observer->getHandler() != 0) {
                if (KTScriptEngineProtocol* engine = KTScriptEngineManager::sharedManager()->getScriptEngine()) {
                    engine->executeNotificationEvent(this, name);
                }
            } else {
                observer->performSelector(sender);
            }
        }
        return true;
    });
    snapshot->release();
}

int KTNotificationCenter::getObserverHandlerByName(const char* name)
{
    if (!name || name[0] == '\0') {
        return -1;
    }
    int handler = -1;
    forEachObserver(observers, [&](KTNotificationObserver* observer) {
        if (sameName(observer, name)) {
            handler = observer->getHandler();
            return false;
        }
        return true;
    });
    return handler;
}

} // namespace kite
