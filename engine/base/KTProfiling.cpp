/*
 * Measures how long named blocks of code take. The begin function finds or creates the timer in
 * the shared profiler's dictionary, counts the call and stores the start; the end function looks
 * up the same name and endBlock folds the elapsed time into the statistics. Both read the time
 * through KTProfiler::now, so a replaced clock governs them alike.
 */
#include "engine/base/KTProfiling.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/KTDictionary.h"

namespace kite {

namespace {

// Stands as the minimum until a shorter duration is recorded.
constexpr int kInitialMinTime = 100000000;

KTProfiler* sharedInstance = nullptr;

KTProfiler::Clock& clockSource()
{
    static KTProfiler::Clock clock;
    return clock;
}

} // namespace

KTProfiler::~KTProfiler()
{
    if (activeTimers) {
        activeTimers->release();
    }
}

KTProfiler* KTProfiler::sharedProfiler()
{
    if (!sharedInstance) {
        sharedInstance = new KTProfiler();
        sharedInstance->init();
    }
    return sharedInstance;
}

bool KTProfiler::init()
{
    activeTimers = new KTDictionary();
    return true;
}

KTProfilingTimer* KTProfiler::createAndAddTimerWithName(const char* name)
{
    auto* timer = new KTProfilingTimer();
    timer->initWithName(name);
    activeTimers->setObject(timer, name);
    // Gives up the creation reference, so the returned pointer depends on the dictionary keeping
    // the timer.
    timer->release();
    return timer;
}

KTProfilingTimer* KTProfiler::timerNamed(const char* name) const
{
    return static_cast<KTProfilingTimer*>(activeTimers->objectForKey(std::string(name)));
}

void KTProfiler::releaseTimer(const char* name)
{
    activeTimers->removeObjectForKey(std::string(name));
}

void KTProfiler::releaseAllTimers()
{
    activeTimers->removeAllObjects();
}

void KTProfiler::displayTimers() {}

void KTProfiler::setClock(Clock clock)
{
    clockSource() = std::move(clock);
}

timeval KTProfiler::now()
{
    // An empty function counts as no clock, so setting one brings gettimeofday back.
    if (clockSource()) {
        return clockSource()();
    }
    timeval time;
    gettimeofday(&time, nullptr);
    return time;
}

KTProfilingTimer::KTProfilingTimer()
    : numberOfCalls(0), averageTime1(0), averageTime2(0), totalTime(0), minTime(kInitialMinTime), maxTime(0),
      startTime{0, 0}
{
}

bool KTProfilingTimer::initWithName(const char* timerName)
{
    name = timerName;
    return true;
}

void KTProfilingTimer::reset()
{
    numberOfCalls = 0;
    averageTime1 = 0;
    averageTime2 = 0;
    totalTime = 0;
    minTime = kInitialMinTime;
    maxTime = 0;
    startTime = KTProfiler::now();
}

const char* KTProfilingTimer::description() const
{
    static char buffer[512];
    std::snprintf(buffer, sizeof(buffer),
                  "%s ::\tavg1: %d\xC2\xB5,\tavg2: %d\xC2\xB5,\tmin: %d\xC2\xB5,\tmax: %d\xC2\xB5,\ttotal: %.2fs,\tnr calls: %d",
                  name.c_str(), averageTime1, averageTime2, minTime, maxTime, totalTime / 1000000.0, numberOfCalls);
    return buffer;
}

void KTProfilingTimer::endBlock(const timeval& end)
{
    // The microsecond part may be negative: from 1 s 900000 to 2 s 100000 gives 1000000 - 800000 =
    // 200000.
    const int duration =
        static_cast<int>((end.tv_sec - startTime.tv_sec) * 1000000 + (end.tv_usec - startTime.tv_usec));
    totalTime += duration;
    // A moving average in which the newest block weighs half: durations of 100 and then 200 give
    // 50 and then 125.
    averageTime1 = static_cast<int>((averageTime1 + duration) * 0.5f);
    // The call was already counted at the begin, so the total is divided by a count that includes
    // this block. The count is 0 when a reset came between begin and end.
    averageTime2 = numberOfCalls > 0 ? static_cast<int>(totalTime / numberOfCalls) : 0;
    minTime = std::min(minTime, duration);
    maxTime = std::max(maxTime, duration);
}

void KTProfilingBeginTimingBlock(const char* timerName)
{
    KTProfiler* profiler = KTProfiler::sharedProfiler();
    KTProfilingTimer* timer = profiler->timerNamed(timerName);
    if (!timer) {
        timer = profiler->createAndAddTimerWithName(timerName);
    }
    ++timer->numberOfCalls;
    // Read last, so that the lookup and a possible timer creation are not measured. A timer holds
    // one start time; a second begin under the same name replaces it.
    timer->startTime = KTProfiler::now();
}

void KTProfilingEndTimingBlock(const char* timerName)
{
    // Read before the lookup, to keep its cost out of the measured block.
    const timeval now = KTProfiler::now();
    KTProfilingTimer* timer = KTProfiler::sharedProfiler()->timerNamed(timerName);
    if (timer) {
        timer->endBlock(now);
    }
}

void KTProfilingResetTimingBlock(const char* timerName)
{
    KTProfilingTimer* timer = KTProfiler::sharedProfiler()->timerNamed(timerName);
    if (timer) {
        timer->reset();
    }
}

} // namespace kite
