/*
 * Calls targets once per frame or through interval timers, and drives script timers. Per-frame
 * updates sit in three lists (negative, zero and positive priority) with a hash table to find them
 * by target; timers sit in a second table, grouped by target. Each table entry holds its own
 * reference to the target. update runs the three lists in order, then the timers, then the script
 * entries, and last frees the updates unscheduled on the way. Since callbacks may schedule and
 * unschedule during that walk, removal is deferred through updateHashLocked, currentTarget and the
 * salvaged flags.
 */
#include "engine/base/KTScheduler.h"

#include <uthash.h>
#include <utlist.h>

#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTScriptSupport.h"
#include "engine/base/KTSet.h"

namespace kite {

// One per-frame update in one of the three priority lists.
struct ktSchedulerListEntry {
    // In utlist the head's prev points to the tail, which lets an append work without a walk.
    ktSchedulerListEntry* prev;
    ktSchedulerListEntry* next;
    KTObject* target;
    int priority;
    bool paused;
    // Set instead of freeing the entry while update runs; such an entry is no longer called and
    // goes in the sweep at the end of the frame.
    bool markedForDeletion;
};

// Finds a target's update entry and the list it lives in; holds the target's reference.
struct ktSchedulerUpdateIndex {
    // The address of the list's head pointer, because deleting the first entry has to change the
    // head.
    ktSchedulerListEntry** list;
    ktSchedulerListEntry* entry;
    KTObject* target;
    UT_hash_handle hh;
};

// The timers of one target; the table keeps the order in which targets were first scheduled.
struct ktSchedulerTimerElement {
    std::vector<KTTimer*> timers;
    KTObject* target;
    // Position of the running walk over timers. unscheduleSelector adjusts it when it erases;
    // outside a walk the value has no use, as each walk starts from 0.
    unsigned int timerIndex;
    KTTimer* currentTimer;
    // True when an unschedule call has taken an extra reference on currentTimer, which update must
    // give back after the step.
    bool currentTimerSalvaged;
    bool paused;
    UT_hash_handle hh;
};

namespace {

constexpr size_t kTimersInitialCapacity = 10;
constexpr unsigned int kScriptEntriesInitialCapacity = 20;

ktSchedulerTimerElement* findTimerElement(ktSchedulerTimerElement* table, const KTObject* target)
{
    ktSchedulerTimerElement* element = nullptr;
    // The key is the pointer value itself, hence the address of the local pointer is passed. An
    // element's target must not change while it is in the table.
    HASH_FIND_PTR(table, &target, element);
    return element;
}

ktSchedulerUpdateIndex* findUpdateIndex(ktSchedulerUpdateIndex* table, const KTObject* target)
{
    ktSchedulerUpdateIndex* index = nullptr;
    HASH_FIND_PTR(table, &target, index);
    return index;
}

// Takes every timer out of the element, releasing them last first; the running timer is kept
// alive (salvaged) so that its step can finish.
void releaseAllTimers(ktSchedulerTimerElement* element)
{
    std::vector<KTTimer*> timers;
    // Emptied before the first release, so that code run by a timer's destruction finds no timers
    // here.
    timers.swap(element->timers);
    for (auto it = timers.rbegin(); it != timers.rend(); ++it) {
        (*it)->release();
    }
}

} // namespace

KTScheduler::KTScheduler()
    : timeScale(1.0f), updatesNegList(nullptr), updates0List(nullptr), updatesPosList(nullptr),
      hashForUpdates(nullptr), hashForTimers(nullptr), currentTarget(nullptr), currentTargetSalvaged(false),
      updateHashLocked(false), scriptHandlerEntries(nullptr)
{
}

KTScheduler::~KTScheduler()
{
    // Releases the held targets and timers while the tables are still usable.
    unscheduleAll();
    if (scriptHandlerEntries) {
        scriptHandlerEntries->release();
    }
}

void KTScheduler::removeHashElement(ktSchedulerTimerElement* element)
{
    // The element leaves the table first and the target is released last: that release may destroy
    // the target, and a call back into the scheduler from there must not find a half-removed
    // element.
    HASH_DEL(hashForTimers, element);
    releaseAllTimers(element);
    KTObject* target = element->target;
    delete element;
    target->release();
}

void KTScheduler::scheduleSelector(SEL_SCHEDULE selector, KTObject* target, float interval, bool paused)
{
    scheduleSelector(selector, target, interval, kKTRepeatForever, 0.0f, paused);
}

void KTScheduler::scheduleSelector(SEL_SCHEDULE selector, KTObject* target, float interval, unsigned int repeat,
                                   float delay, bool paused)
{
    ktSchedulerTimerElement* element = findTimerElement(hashForTimers, target);
    if (!element) {
        element = new ktSchedulerTimerElement();
        element->target = target;
        element->timerIndex = 0;
        element->currentTimer = nullptr;
        element->currentTimerSalvaged = false;
        // The paused argument counts only when the target gets its first timer; later timers
        // follow the state the element already has.
        element->paused = paused;
        element->timers.reserve(kTimersInitialCapacity);
        target->retain();
        HASH_ADD_PTR(hashForTimers, target, element);
    }
    for (KTTimer* timer : element->timers) {
        if (timer->getSelector() == selector) {
            // An already scheduled selector only gets the new interval; the repeat, delay and
            // paused arguments are ignored and no second timer is made.
            timer->setInterval(interval);
            return;
        }
    }
    KTTimer* timer = new KTTimer();
    timer->initWithTarget(target, selector, interval, repeat, delay);
    // The creation reference passes to the list and is dropped when the timer is unscheduled.
    element->timers.push_back(timer);
}

void KTScheduler::unscheduleSelector(SEL_SCHEDULE selector, KTObject* target)
{
    if (!selector || !target) {
        return;
    }
    ktSchedulerTimerElement* element = findTimerElement(hashForTimers, target);
    if (!element) {
        return;
    }
    for (unsigned int i = 0; i < element->timers.size(); ++i) {
        KTTimer* timer = element->timers[i];
        if (timer->getSelector() != selector) {
            continue;
        }
        // The timer is unscheduling from within its own step. The extra reference keeps it alive
        // until update has returned from that step; the flag prevents taking it twice.
        if (timer == element->currentTimer && !element->currentTimerSalvaged) {
            timer->retain();
            element->currentTimerSalvaged = true;
        }
        element->timers.erase(element->timers.begin() + i);
        timer->release();
        // Keeps a running walk over this element on the timer that moved into the hole;
        // an index of 0 wraps and is brought back by the walk's increment.
        if (element->timerIndex >= i) {
            // With timers a, b, c and b running at index 1, b removing itself sets the index to 0;
            // the increment gives 1, where c now sits. Without this c would miss the frame.
            element->timerIndex--;
        }
        if (element->timers.empty()) {
            // update still reads this element after the callback, so it is only flagged here and
            // removed there.
            if (currentTarget == element) {
                currentTargetSalvaged = true;
            } else {
                removeHashElement(element);
            }
        }
        return;
    }
}

void KTScheduler::appendIn(ktSchedulerListEntry** list, KTObject* target, bool paused)
{
    ktSchedulerListEntry* entry = new ktSchedulerListEntry{nullptr, nullptr, target, 0, paused, false};
    DL_APPEND(*list, entry);

    ktSchedulerUpdateIndex* index = new ktSchedulerUpdateIndex();
    index->list = list;
    index->entry = entry;
    index->target = target;
    target->retain();
    HASH_ADD_PTR(hashForUpdates, target, index);
}

// Keeps the list in ascending priority, with equal priorities in the order they were scheduled. In
// a list of -5, -3, a new -4 goes before the -3, while a new -3 goes to the end.
void KTScheduler::priorityIn(ktSchedulerListEntry** list, KTObject* target, int priority, bool paused)
{
    ktSchedulerListEntry* entry = new ktSchedulerListEntry{nullptr, nullptr, target, priority, paused, false};
    ktSchedulerListEntry* before = nullptr;
    for (ktSchedulerListEntry* element = *list; element; element = element->next) {
        if (priority < element->priority) {
            before = element;
            break;
        }
    }
    if (before) {
        DL_PREPEND_ELEM(*list, before, entry);
    } else {
        DL_APPEND(*list, entry);
    }

    ktSchedulerUpdateIndex* index = new ktSchedulerUpdateIndex();
    index->list = list;
    index->entry = entry;
    index->target = target;
    target->retain();
    HASH_ADD_PTR(hashForUpdates, target, index);
}

void KTScheduler::scheduleUpdateForTarget(KTObject* target, int priority, bool paused)
{
    ktSchedulerUpdateIndex* index = findUpdateIndex(hashForUpdates, target);
    // A target has at most one per-frame update. Scheduling again sets its paused state and
    // cancels a pending deletion, but keeps the old priority and place in the list.
    if (index) {
        index->entry->paused = paused;
        index->entry->markedForDeletion = false;
        return;
    }
    if (priority == 0) {
        appendIn(&updates0List, target, paused);
    } else if (priority < 0) {
        priorityIn(&updatesNegList, target, priority, paused);
    } else {
        priorityIn(&updatesPosList, target, priority, paused);
    }
}

void KTScheduler::removeUpdateFromHash(ktSchedulerListEntry* entry)
{
    ktSchedulerUpdateIndex* index = findUpdateIndex(hashForUpdates, entry->target);
    if (!index) {
        return;
    }
    // The entry is unlinked before it is freed, and the target is released only once both records
    // are gone, as this may destroy it.
    DL_DELETE(*index->list, index->entry);
    delete index->entry;
    HASH_DEL(hashForUpdates, index);
    KTObject* target = index->target;
    delete index;
    target->release();
}

void KTScheduler::unscheduleUpdateForTarget(const KTObject* target)
{
    if (!target) {
        return;
    }
    ktSchedulerUpdateIndex* index = findUpdateIndex(hashForUpdates, target);
    if (!index) {
        return;
    }
    // update is walking the lists and holds a pointer to the next entry, so nothing may be freed
    // yet.
    if (updateHashLocked) {
        index->entry->markedForDeletion = true;
    } else {
        removeUpdateFromHash(index->entry);
    }
}

void KTScheduler::unscheduleAllForTarget(KTObject* target)
{
    if (!target) {
        return;
    }
    ktSchedulerTimerElement* element = findTimerElement(hashForTimers, target);
    if (element) {
        KTTimer* running = element->currentTimer;
        // Checked before the timers are released below: a running timer still in the list needs a
        // reference of its own to survive until its step returns.
        if (running && !element->currentTimerSalvaged) {
            for (KTTimer* timer : element->timers) {
                if (timer == running) {
                    running->retain();
                    element->currentTimerSalvaged = true;
                    break;
                }
            }
        }
        // An empty list also ends a walk in progress, since its loop compares the index with the
        // current size.
        releaseAllTimers(element);
        if (currentTarget == element) {
            currentTargetSalvaged = true;
        } else {
            removeHashElement(element);
        }
    }
    unscheduleUpdateForTarget(target);
}

void KTScheduler::unscheduleAll()
{
    unscheduleAllWithMinPriority(kKTPrioritySystem);
}

void KTScheduler::unscheduleAllWithMinPriority(int minPriority)
{
    ktSchedulerTimerElement* element = nullptr;
    ktSchedulerTimerElement* nextElement = nullptr;
    for (element = hashForTimers; element; element = nextElement) {
        // Taken beforehand because the call normally frees the element. Timers have no priority,
        // so the bound does not spare them, and a target with timers loses its per-frame update as
        // well.
        nextElement = static_cast<ktSchedulerTimerElement*>(element->hh.next);
        unscheduleAllForTarget(element->target);
    }

    ktSchedulerListEntry* entry = nullptr;
    ktSchedulerListEntry* tmp = nullptr;
    // A bound of -5 removes the negative entries from -5 up and everything in the other two lists,
    // while an entry at -10 stays unless its target had timers.
    if (minPriority < 0) {
        DL_FOREACH_SAFE(updatesNegList, entry, tmp) {
            if (entry->priority >= minPriority) {
                unscheduleUpdateForTarget(entry->target);
            }
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(updates0List, entry, tmp) {
            unscheduleUpdateForTarget(entry->target);
        }
    }
    DL_FOREACH_SAFE(updatesPosList, entry, tmp) {
        if (entry->priority >= minPriority) {
            unscheduleUpdateForTarget(entry->target);
        }
    }

    if (scriptHandlerEntries) {
        scriptHandlerEntries->removeAllObjects();
    }
}

int KTScheduler::scheduleScriptFunc(int handler, float interval, bool paused)
{
    KTSchedulerScriptHandlerEntry* entry = KTSchedulerScriptHandlerEntry::create(handler, interval, paused);
    if (!scriptHandlerEntries) {
        scriptHandlerEntries = KTArray::createWithCapacity(kScriptEntriesInitialCapacity);
        // The scheduler's own reference, given back in the destructor.
        scriptHandlerEntries->retain();
    }
    scriptHandlerEntries->addObject(entry);
    return entry->getEntryId();
}

void KTScheduler::unscheduleScriptEntry(int scriptEntryId)
{
    if (!scriptHandlerEntries) {
        return;
    }
    for (int i = static_cast<int>(scriptHandlerEntries->count()) - 1; i >= 0; --i) {
        auto* entry = static_cast<KTSchedulerScriptHandlerEntry*>(scriptHandlerEntries->objectAtIndex(i));
        if (entry->getEntryId() == scriptEntryId) {
            // Only marked: update may be walking this array, and it removes marked entries when it
            // next reaches them.
            entry->markForDeletion();
            break;
        }
    }
}

void KTScheduler::pauseTarget(KTObject* target)
{
    if (ktSchedulerTimerElement* element = findTimerElement(hashForTimers, target)) {
        element->paused = true;
    }
    if (ktSchedulerUpdateIndex* index = findUpdateIndex(hashForUpdates, target)) {
        index->entry->paused = true;
    }
}

void KTScheduler::resumeTarget(KTObject* target)
{
    if (ktSchedulerTimerElement* element = findTimerElement(hashForTimers, target)) {
        element->paused = false;
    }
    if (ktSchedulerUpdateIndex* index = findUpdateIndex(hashForUpdates, target)) {
        index->entry->paused = false;
    }
}

bool KTScheduler::isTargetPaused(KTObject* target)
{
    // The timers' state is reported first. It can differ from that of the per-frame update,
    // because the two are scheduled with separate paused arguments. A target with neither counts
    // as not paused.
    if (ktSchedulerTimerElement* element = findTimerElement(hashForTimers, target)) {
        return element->paused;
    }
    if (ktSchedulerUpdateIndex* index = findUpdateIndex(hashForUpdates, target)) {
        return index->entry->paused;
    }
    return false;
}

KTSet* KTScheduler::pauseAllTargets()
{
    return pauseAllTargetsWithMinPriority(kKTPrioritySystem);
}

// Pauses all timers whatever the bound, and per-frame updates from minPriority up. The returned
// set is meant for resumeTargets; it also contains targets that were paused before, so these are
// resumed too.
KTSet* KTScheduler::pauseAllTargetsWithMinPriority(int minPriority)
{
    KTSet* paused = KTSet::create();
    for (ktSchedulerTimerElement* element = hashForTimers; element;
         element = static_cast<ktSchedulerTimerElement*>(element->hh.next)) {
        element->paused = true;
        paused->addObject(element->target);
    }

    ktSchedulerListEntry* entry = nullptr;
    if (minPriority < 0) {
        DL_FOREACH(updatesNegList, entry) {
            if (entry->priority >= minPriority) {
                entry->paused = true;
                paused->addObject(entry->target);
            }
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH(updates0List, entry) {
            entry->paused = true;
            paused->addObject(entry->target);
        }
    }
    DL_FOREACH(updatesPosList, entry) {
        if (entry->priority >= minPriority) {
            entry->paused = true;
            paused->addObject(entry->target);
        }
    }
    return paused;
}

void KTScheduler::resumeTargets(KTSet* targetsToResume)
{
    for (KTObject* target : *targetsToResume) {
        resumeTarget(target);
    }
}

void KTScheduler::update(float dt)
{
    // From here on unscheduled updates are marked rather than freed.
    updateHashLocked = true;
    // Scales time for all three kinds of callback: at timeScale 0.5 a dt of 0.02 arrives as 0.01.
    const float step = dt * timeScale;

    ktSchedulerListEntry** heads[] = {&updatesNegList, &updates0List, &updatesPosList};
    for (ktSchedulerListEntry** head : heads) {
        ktSchedulerListEntry* next = nullptr;
        for (ktSchedulerListEntry* entry = *head; entry; entry = next) {
            // Stays valid through the callback because entries are not freed while the lock is
            // set. An entry that the callback inserts directly behind this one waits for the next
            // frame.
            next = entry->next;
            if (!entry->paused && !entry->markedForDeletion) {
                entry->target->update(step);
            }
        }
    }

    ktSchedulerTimerElement* next = nullptr;
    for (ktSchedulerTimerElement* element = hashForTimers; element; element = next) {
        currentTarget = element;
        currentTargetSalvaged = false;
        // Tested once per target, so a timer that pauses its own target does not stop that
        // target's remaining timers in this frame.
        if (!element->paused) {
            for (element->timerIndex = 0; element->timerIndex < element->timers.size(); ++element->timerIndex) {
                element->currentTimer = element->timers[element->timerIndex];
                element->currentTimerSalvaged = false;
                element->currentTimer->update(step);
                // Gives back the reference taken by the unschedule call, which may destroy the
                // timer now that its step is over.
                if (element->currentTimerSalvaged) {
                    element->currentTimer->release();
                }
                element->currentTimer = nullptr;
            }
        }
        // Read after the callbacks, since they may have removed the following element or added a
        // new one.
        next = static_cast<ktSchedulerTimerElement*>(element->hh.next);
        // The flag alone is not enough: a callback may have unscheduled everything and then
        // scheduled a new timer on the same element, which must then stay.
        if (currentTargetSalvaged && element->timers.empty()) {
            removeHashElement(element);
        }
    }

    if (scriptHandlerEntries) {
        // Going backwards, a removal shifts only entries already visited, and entries appended by
        // a callback wait for the next frame.
        for (int i = static_cast<int>(scriptHandlerEntries->count()) - 1; i >= 0; --i) {
            auto* entry = static_cast<KTSchedulerScriptHandlerEntry*>(scriptHandlerEntries->objectAtIndex(i));
            if (entry->isMarkedForDeletion()) {
                scriptHandlerEntries->removeObjectAtIndex(i);
            } else if (!entry->isPaused()) {
                entry->getTimer()->update(step);
            }
        }
    }

    for (ktSchedulerListEntry** head : heads) {
        ktSchedulerListEntry* entry = nullptr;
        ktSchedulerListEntry* tmp = nullptr;
        DL_FOREACH_SAFE(*head, entry, tmp) {
            if (entry->markedForDeletion) {
                removeUpdateFromHash(entry);
            }
        }
    }

    // Cleared only after the sweep. Releasing a target there may destroy it and unschedule others,
    // which must be marked, not freed under the loop; they go in a later sweep.
    updateHashLocked = false;
    currentTarget = nullptr;
}

} // namespace kite
