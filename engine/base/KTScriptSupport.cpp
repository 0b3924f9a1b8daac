/*
 * Keeps one script engine installed for the whole process and ties script function handles to
 * reference-counted entry objects. Installing an engine retains it and, while the director's
 * scheduler is available, schedules its per-frame update; removal undoes both. Entries don't store
 * the engine: on destruction they ask the manager for whichever one is installed then and hand
 * their handle back to it. Factories return autoreleased entries, so a caller that keeps one must
 * retain it.
 */
#include "engine/base/KTScriptSupport.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTTimer.h"

namespace kite {

namespace {
KTScriptEngineManager* sharedInstance = nullptr;
// Shared by entries of every kind and incremented before use, so the first entry gets id 1 and the
// second id 2.
int lastEntryId = 0;
}

KTScriptEngineManager* KTScriptEngineManager::sharedManager()
{
    if (sharedInstance == nullptr) {
        sharedInstance = new KTScriptEngineManager();
    }
    return sharedInstance;
}

void KTScriptEngineManager::purgeSharedManager()
{
    // The static pointer is cleared only after the delete. An entry destroyed while the engine is
    // being released therefore reaches this same manager, whose engine is already null, instead of
    // creating a new one.
    delete sharedInstance;
    sharedInstance = nullptr;
}

KTScriptEngineManager::~KTScriptEngineManager()
{
    removeScriptEngine();
}

// The new engine is retained before the old one goes, so setting the installed engine again
// cannot destroy it.
void KTScriptEngineManager::setScriptEngine(KTScriptEngineProtocol* engine)
{
    if (engine != nullptr) {
        engine->retain();
    }
    // Runs even when the same engine is set again: its update is unscheduled here and scheduled
    // afresh below. Passing null just removes the current engine.
    removeScriptEngine();
    scriptEngine = engine;
    if (engine != nullptr && KTDirector::isSchedulerAvailable()) {
        KTDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(engine, 0, false);
    }
}

// The pointer is cleared before the release: the engine's own destruction must not find
// itself installed and call into a half-destroyed object.
void KTScriptEngineManager::removeScriptEngine()
{
    KTScriptEngineProtocol* engine = scriptEngine;
    scriptEngine = nullptr;
    if (engine == nullptr) {
        return;
    }
    if (KTDirector::isSchedulerAvailable()) {
        KTDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(engine);
    }
    engine->release();
}

bool kt_assert_script_compatible(const char* message)
{
    KTScriptEngineProtocol* engine = KTScriptEngineManager::sharedManager()->getScriptEngine();
    return engine != nullptr && engine->handleAssert(message);
}

KTScriptHandlerEntry::KTScriptHandlerEntry(int scriptHandler)
    : handler(scriptHandler), entryId(++lastEntryId)
{
}

KTScriptHandlerEntry* KTScriptHandlerEntry::create(int handler)
{
    KTScriptHandlerEntry* entry = new KTScriptHandlerEntry(handler);
    entry->autorelease();
    return entry;
}

KTScriptHandlerEntry::~KTScriptHandlerEntry()
{
    // Handle 0 stands for no function, so there is nothing to give back. With no engine installed,
    // the handle is simply dropped.
    if (handler == 0) {
        return;
    }
    if (KTScriptEngineProtocol* engine = KTScriptEngineManager::sharedManager()->getScriptEngine()) {
        engine->removeScriptHandler(handler);
    }
    handler = 0;
}

KTTouchScriptHandlerEntry::KTTouchScriptHandlerEntry(int handler, bool isMultiTouches,
                                                     int touchPriority, bool swallows)
    : KTScriptHandlerEntry(handler),
      multiTouches(isMultiTouches),
      priority(touchPriority),
      swallowsTouches(swallows)
{
}

KTTouchScriptHandlerEntry* KTTouchScriptHandlerEntry::create(int handler, bool isMultiTouches,
                                                             int priority, bool swallowsTouches)
{
    KTTouchScriptHandlerEntry* entry =
        new KTTouchScriptHandlerEntry(handler, isMultiTouches, priority, swallowsTouches);
    entry->autorelease();
    return entry;
}

KTSchedulerScriptHandlerEntry::KTSchedulerScriptHandlerEntry(int handler, float interval, bool isPaused)
    : KTScriptHandlerEntry(handler), timer(new KTTimer()), paused(isPaused), markedForDeletion(false)
{
    // The timer gets the same handle as the base entry, but the entry alone gives it back to the
    // engine.
    timer->initWithScriptHandler(handler, interval);
}

KTSchedulerScriptHandlerEntry* KTSchedulerScriptHandlerEntry::create(int handler, float interval, bool paused)
{
    KTSchedulerScriptHandlerEntry* entry = new KTSchedulerScriptHandlerEntry(handler, interval, paused);
    entry->autorelease();
    return entry;
}

KTSchedulerScriptHandlerEntry::~KTSchedulerScriptHandlerEntry()
{
    // Drops the reference taken by new in the constructor. This body runs before the base
    // destructor, so the entry lets go of its timer before the handle is removed from the engine.
    timer->release();
}

} // namespace kite
