#ifndef KITE_BASE_KTPROFILING_H
#define KITE_BASE_KTPROFILING_H

#include <sys/time.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/KTObject.h"

namespace kite {

class KTDictionary;
class KTProfilingTimer;

// Named timers for marked blocks of code, in microseconds of wall-clock time. Main thread only.
class KTProfiler : public KTObject {
public:
    // Where the current time comes from; gettimeofday unless replaced (tests use a manual clock).
    using Clock = std::function<timeval()>;

    ~KTProfiler() override;

    static KTProfiler* sharedProfiler();
    bool init();

    KTProfilingTimer* createAndAddTimerWithName(const char* name);
    KTProfilingTimer* timerNamed(const char* name) const;
    void releaseTimer(const char* name);
    void releaseAllTimers();
    void displayTimers();

    KTDictionary* getActiveTimers() const { return activeTimers; }

    static void setClock(Clock clock);
    static timeval now();

private:
    KTDictionary* activeTimers = nullptr;
};

class KTProfilingTimer : public KTObject {
public:
    KTProfilingTimer();

    bool initWithName(const char* name);
    void reset();
    // Valid until the next call: the text lives in one shared buffer.
    const char* description() const;

    // Adds one finished block that began at the start time and ended at `end`.
    void endBlock(const timeval& end);

    const std::string& getName() const { return name; }
    int getNumberOfCalls() const { return numberOfCalls; }
    int getAverageTime1() const { return averageTime1; }
    int getAverageTime2() const { return averageTime2; }
    int64_t getTotalTime() const { return totalTime; }
    int getMinTime() const { return minTime; }
    int getMaxTime() const { return maxTime; }

private:
    friend void KTProfilingBeginTimingBlock(const char* timerName);

    std::string name;
    int numberOfCalls;
    int averageTime1;
    int averageTime2;
    int64_t totalTime;
    int minTime;
    int maxTime;
    timeval startTime;
};

void KTProfilingBeginTimingBlock(const char* timerName);
void KTProfilingEndTimingBlock(const char* timerName);
void KTProfilingResetTimingBlock(const char* timerName);

} // namespace kite

#endif
