/*
 * Drives the profiler through its begin, end and reset functions and checks the figures of the
 * named timers. Time comes from a counter in the fixture that the tests move forward by hand
 * between the calls. The profiler is shared, so timers are released before and after each test and
 * the clock is put back at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/KTDictionary.h"
#include "engine/base/KTProfiling.h"

using namespace kite;

namespace {

// The profiler reads a manual clock, so durations are exact and no test waits.
class KTProfilingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        microseconds = 1000000;
        // The lambda holds the fixture's this pointer, so TearDown has to take the clock out
        // before the fixture is gone.
        KTProfiler::setClock([this]() {
            timeval time;
            time.tv_sec = microseconds / 1000000;
            time.tv_usec = microseconds % 1000000;
            return time;
        });
        KTProfiler::sharedProfiler()->releaseAllTimers();
    }

    void TearDown() override
    {
        KTProfiler::sharedProfiler()->releaseAllTimers();
        KTProfiler::setClock(nullptr);
    }

    void block(const char* name, long duration)
    {
        KTProfilingBeginTimingBlock(name);
        microseconds += duration;
        KTProfilingEndTimingBlock(name);
    }

    KTProfilingTimer* timer(const char* name) { return KTProfiler::sharedProfiler()->timerNamed(name); }

    long microseconds = 0;
};

TEST_F(KTProfilingTest, BlocksUpdateCountsAveragesAndExtremes)
{
    block("draw", 1500);
    block("draw", 500);

    KTProfilingTimer* draw = timer("draw");
    ASSERT_NE(nullptr, draw);
    EXPECT_EQ(2, draw->getNumberOfCalls());
    // The first average is a running one that halves its distance to each new duration: (0 + 1500)
    // / 2 = 750, then (750 + 500) / 2 = 625. The second is the total per call: 2000 / 2 = 1000.
    EXPECT_EQ(625, draw->getAverageTime1());
    EXPECT_EQ(1000, draw->getAverageTime2());
    EXPECT_EQ(500, draw->getMinTime());
    EXPECT_EQ(1500, draw->getMaxTime());
    EXPECT_EQ(2000, draw->getTotalTime());
}

TEST_F(KTProfilingTest, DurationsCrossSecondBoundaries)
{
    // The block ends at 2000150, so the seconds go from 1 to 2 while the microseconds fall from
    // 999900 to 150. Both parts must enter the difference to give 250.
    microseconds = 1999900;
    block("tick", 250);
    EXPECT_EQ(250, timer("tick")->getMaxTime());
}

TEST_F(KTProfilingTest, TimersAreKeptByName)
{
    block("a", 10);
    block("b", 20);
    block("a", 30);

    KTDictionary* timers = KTProfiler::sharedProfiler()->getActiveTimers();
    EXPECT_EQ(2u, timers->count());
    EXPECT_EQ(2, timer("a")->getNumberOfCalls());
    EXPECT_EQ(1, timer("b")->getNumberOfCalls());
    EXPECT_EQ("a", timer("a")->getName());

    KTProfiler::sharedProfiler()->releaseTimer("a");
    EXPECT_EQ(nullptr, timer("a"));
    EXPECT_NE(nullptr, timer("b"));
}

TEST_F(KTProfilingTest, SecondBeginCountsTwiceAndMeasuresFromItself)
{
    KTProfilingBeginTimingBlock("load");
    microseconds += 700;
    // Calls are counted at begin, and a new begin overwrites the start time. The first 700 are
    // lost: the total is 200 over 2 calls, so the average is 100.
    KTProfilingBeginTimingBlock("load");
    microseconds += 200;
    KTProfilingEndTimingBlock("load");

    EXPECT_EQ(2, timer("load")->getNumberOfCalls());
    EXPECT_EQ(200, timer("load")->getTotalTime());
    EXPECT_EQ(100, timer("load")->getAverageTime2());
}

TEST_F(KTProfilingTest, ResetClearsTheTimerAndRestartsItsBlock)
{
    block("parse", 400);
    KTProfilingBeginTimingBlock("parse");
    microseconds += 900;
    // The reset also moves the start of the open block to now. The end below therefore measures
    // 300 and not 900 + 300.
    KTProfilingResetTimingBlock("parse");
    KTProfilingTimer* parse = timer("parse");
    EXPECT_EQ(0, parse->getNumberOfCalls());
    EXPECT_EQ(0, parse->getTotalTime());
    EXPECT_EQ(100000000, parse->getMinTime());
    EXPECT_EQ(0, parse->getMaxTime());

    microseconds += 300;
    KTProfilingEndTimingBlock("parse");
    EXPECT_EQ(300, parse->getTotalTime());
    // No begun block since the reset: the per-call average stays 0 rather than dividing by zero.
    EXPECT_EQ(0, parse->getAverageTime2());
}

TEST_F(KTProfilingTest, UnknownNamesAreIgnored)
{
    // Neither call may create a timer for a name that was never begun.
    KTProfilingEndTimingBlock("missing");
    KTProfilingResetTimingBlock("missing");
    EXPECT_EQ(0u, KTProfiler::sharedProfiler()->getActiveTimers()->count());
}

TEST_F(KTProfilingTest, DescriptionListsEveryFigure)
{
    block("frame", 1500);
    block("frame", 500);
    // The total is printed in seconds with two decimals, so 2000 microseconds show as 0.00. The
    // two escaped bytes are the UTF-8 form of the micro sign.
    EXPECT_EQ(std::string("frame ::\tavg1: 625\xC2\xB5,\tavg2: 1000\xC2\xB5,\tmin: 500\xC2\xB5,\tmax: 1500\xC2\xB5,\t"
                          "total: 0.00s,\tnr calls: 2"),
              timer("frame")->description());

    const std::string longName(600, 'n');
    block(longName.c_str(), 1);
    // The text is cut at 511 characters, here within the name itself, while the lookup still works
    // with all 600.
    EXPECT_EQ(511u, std::string(timer(longName.c_str())->description()).size());
}

} // namespace
