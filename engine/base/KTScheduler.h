#ifndef KITE_BASE_KTSCHEDULER_H
#define KITE_BASE_KTSCHEDULER_H

#include "engine/base/KTObject.h"
#include "engine/base/KTTimer.h"

namespace kite {

class KTArray;
class KTSet;

// Lowest update priority; the action manager runs at it so actions step before anything else.
constexpr int kKTPrioritySystem = -2147483647 - 1;

struct ktSchedulerListEntry;
struct ktSchedulerUpdateIndex;
struct ktSchedulerTimerElement;

// Calls objects back as game time passes: per-frame updates ordered by priority, then the
// timers of each target in the order the targets were first scheduled, then script functions.
// Removals during a step are deferred so that nothing still running is freed.
class KTScheduler : public KTObject {
public:
    KTScheduler();
    ~KTScheduler() override;

    float getTimeScale() const { return timeScale; }
    void setTimeScale(float scale) { timeScale = scale; }

    // One frame: every callback sees dt times the time scale.
    void update(float dt) override;

    void scheduleSelector(SEL_SCHEDULE selector, KTObject* target, float interval, unsigned int repeat,
                          float delay, bool paused);
    void scheduleSelector(SEL_SCHEDULE selector, KTObject* target, float interval, bool paused);
    void unscheduleSelector(SEL_SCHEDULE selector, KTObject* target);

    void scheduleUpdateForTarget(KTObject* target, int priority, bool paused);
    void unscheduleUpdateForTarget(const KTObject* target);

    void unscheduleAllForTarget(KTObject* target);
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int minPriority);

    // Returns the id of the new script entry.
    int scheduleScriptFunc(int handler, float interval, bool paused);
    void unscheduleScriptEntry(int scriptEntryId);

    void pauseTarget(KTObject* target);
    void resumeTarget(KTObject* target);
    bool isTargetPaused(KTObject* target);
    KTSet* pauseAllTargets();
    KTSet* pauseAllTargetsWithMinPriority(int minPriority);
    void resumeTargets(KTSet* targetsToResume);

private:
    void removeHashElement(ktSchedulerTimerElement* element);
    void removeUpdateFromHash(ktSchedulerListEntry* entry);
    void priorityIn(ktSchedulerListEntry** list, KTObject* target, int priority, bool paused);
    void appendIn(ktSchedulerListEntry** list, KTObject* target, bool paused);

    float timeScale;
    ktSchedulerListEntry* updatesNegList;
    ktSchedulerListEntry* updates0List;
    ktSchedulerListEntry* updatesPosList;
    ktSchedulerUpdateIndex* hashForUpdates;
    ktSchedulerTimerElement* hashForTimers;
    ktSchedulerTimerElement* currentTarget;
    bool currentTargetSalvaged;
    bool updateHashLocked;
    KTArray* scriptHandlerEntries;
};

} // namespace kite

#endif
