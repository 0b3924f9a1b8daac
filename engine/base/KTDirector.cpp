/*
 * Owns the shared director, which holds the scheduler and the action manager that the scheduler
 * updates each frame. The first sharedDirector call creates all three, and purgeDirector stops the
 * scheduled work before giving up the director's reference. The setters swap either helper while
 * keeping the reference counts balanced.
 */
#include "engine/base/KTDirector.h"

#include "engine/actions/KTActionManager.h"
#include "engine/base/KTScheduler.h"

namespace kite {

unsigned long g_uNumberOfDraws = 0;

namespace {
KTDirector* s_sharedDirector = nullptr;
}

KTDirector* KTDirector::sharedDirector()
{
    if (!s_sharedDirector) {
        s_sharedDirector = new KTDirector();
        // Runs after the pointer is stored, so a sharedDirector call made during init gets this
        // instance instead of creating another.
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

// Lets callers test for a scheduler without creating the director as a side effect.
bool KTDirector::isSchedulerAvailable()
{
    return s_sharedDirector && s_sharedDirector->getScheduler();
}

KTDirector::KTDirector()
    : scheduler(nullptr), actionManager(nullptr), winSizeInPoints(), contentScaleFactor(1.0f)
{
}

KTDirector::~KTDirector()
{
    if (scheduler) {
        scheduler->release();
    }
    if (actionManager) {
        actionManager->release();
    }
    // Only the shared instance clears the pointer; destroying another director leaves it alone.
    if (s_sharedDirector == this) {
        s_sharedDirector = nullptr;
    }
}

bool KTDirector::init()
{
    winSizeInPoints = KTSize();
    contentScaleFactor = 1.0f;
    scheduler = new KTScheduler();
    actionManager = new KTActionManager();
    // Actions step before every other per-frame update.
    scheduler->scheduleUpdateForTarget(actionManager, kKTPrioritySystem, false);
    return true;
}

void KTDirector::purgeDirector()
{
    scheduler->unscheduleAll();
    // May destroy this object, so no member may be used afterwards.
    release();
}

void KTDirector::setScheduler(KTScheduler* newScheduler)
{
    if (scheduler == newScheduler) {
        return;
    }
    // The new scheduler is retained before the old one is released, in case the old one holds the
    // last other reference to it.
    if (newScheduler) {
        newScheduler->retain();
    }
    if (scheduler) {
        scheduler->release();
    }
    scheduler = newScheduler;
}

void KTDirector::setActionManager(KTActionManager* newActionManager)
{
    if (actionManager == newActionManager) {
        return;
    }
    if (newActionManager) {
        newActionManager->retain();
    }
    if (actionManager) {
        actionManager->release();
    }
    actionManager = newActionManager;
}

void KTDirector::setContentScaleFactor(float scaleFactor)
{
    if (scaleFactor != contentScaleFactor) {
        contentScaleFactor = scaleFactor;
    }
}

} // namespace kite
