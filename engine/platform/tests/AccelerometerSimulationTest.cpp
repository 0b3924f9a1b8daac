/*
 * Tests the path of a simulated accelerometer reading: a text or datagram reaches
 * AccelerometerSimulation, goes on to AccelerometerDispatcher, is turned with the interface
 * orientation and ends at a delegate. Readings given on the main thread arrive at once, while
 * those from another thread wait in a queue until the scheduler's update or handlePortMessage().
 * The tests that feed in texts and datagrams set portrait first, because the dispatcher starts in
 * landscape right, which swaps the axes and negates one.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/platform/AccelerometerDispatcher.h"
#include "engine/platform/AccelerometerSimulation.h"

namespace kite {
namespace {

// Keeps copies, so that a test can compare the values after the callback has returned.
class ReadingRecorder : public KTAccelerometerDelegate {
public:
    void didAccelerate(KTAcceleration* acceleration) override { readings.push_back(*acceleration); }
    std::vector<KTAcceleration> readings;
};

class AccelerometerSimulationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free port. It has to be set before addDelegate() makes
        // the simulation, which is bound from then on.
        AccelerometerSimulation::setPort(0);
        dispatcher = AccelerometerDispatcher::sharedAccelerometerDispather();
    }

    void TearDown() override
    {
        // The simulation goes first, since its delegate can be the dispatcher that is purged
        // below.
        AccelerometerSimulation::purgeAccelerometer();
        AccelerometerSimulation::setPort(AccelerometerSimulation::kDefaultPort);
        AccelerometerDispatcher::purgeSharedDispatcher();
        KTDirector::sharedDirector()->purgeDirector();
        KTPoolManager::purgePoolManager();
    }

    AccelerometerDispatcher* dispatcher = nullptr;
    ReadingRecorder recorder;
};

TEST_F(AccelerometerSimulationTest, ReadingsTurnWithTheInterfaceOrientation)
{
    struct Case {
        int orientation;
        double x;
        double y;
    };
    // What the reading x 0.5, y 0.25 must become. In landscape right, for example, the new x is
    // the negated y, -0.25, and the new y is the old x, 0.5. An orientation of 0 matches none of
    // the four and leaves the reading as portrait does.
    const Case cases[] = {
        {kInterfaceOrientationPortrait, 0.5, 0.25},
        {kInterfaceOrientationPortraitUpsideDown, -0.25, -0.5},
        {kInterfaceOrientationLandscapeRight, -0.25, 0.5},
        {kInterfaceOrientationLandscapeLeft, 0.25, -0.5},
        {0, 0.5, 0.25},
    };
    EXPECT_EQ(kInterfaceOrientationLandscapeRight, dispatcher->getInterfaceOrientation());
    dispatcher->setDelegate_(&recorder);
    for (const Case& c : cases) {
        dispatcher->setInterfaceOrientation(c.orientation);
        dispatcher->accelerometerDidAccelerate(UIAccelerationSimulation(3.0, 0.5, 0.25, 0.75));
        ASSERT_FALSE(recorder.readings.empty());
        const KTAcceleration& got = recorder.readings.back();
        EXPECT_DOUBLE_EQ(c.x, got.x) << c.orientation;
        EXPECT_DOUBLE_EQ(c.y, got.y) << c.orientation;
        EXPECT_DOUBLE_EQ(0.75, got.z);
        EXPECT_DOUBLE_EQ(3.0, got.timestamp);
    }
    // Without a delegate a reading is dropped, so the count stays at one for each of the five
    // cases.
    dispatcher->setDelegate_(nullptr);
    dispatcher->accelerometerDidAccelerate(UIAccelerationSimulation(3.0, 0.5, 0.25, 0.75));
    EXPECT_EQ(5u, recorder.readings.size());
}

TEST_F(AccelerometerSimulationTest, NothingListensUntilADelegateSwitchesReadingsOn)
{
    dispatcher->addDelegate(nullptr);
    // The dispatcher keeps the interval without making a simulation and hands it over once a
    // delegate arrives, as the 0.1 read back below shows.
    dispatcher->setAccelerometerInterval(0.1);
    EXPECT_EQ(nullptr, AccelerometerSimulation::existingAccelerometer());
    dispatcher->addDelegate(&recorder);
    AccelerometerSimulation* simulation = AccelerometerSimulation::existingAccelerometer();
    ASSERT_NE(nullptr, simulation);
    EXPECT_NE(0, simulation->boundPort());
    EXPECT_DOUBLE_EQ(0.1, simulation->getUpdateInterval());
    EXPECT_EQ(dispatcher, simulation->delegate());
    // Removing the delegate detaches the dispatcher from the simulation; the test goes on using
    // the same simulation object.
    dispatcher->addDelegate(nullptr);
    EXPECT_EQ(nullptr, simulation->delegate());
}

TEST_F(AccelerometerSimulationTest, DatagramTextsBecomeReadings)
{
    dispatcher->setInterfaceOrientation(kInterfaceOrientationPortrait);
    dispatcher->addDelegate(&recorder);
    AccelerometerSimulation* simulation = AccelerometerSimulation::existingAccelerometer();
    // A text needs a label and four finite numbers: timestamp, x, y, z. Among these, the first has
    // one field too few, "b" is no timestamp, the gap in "2,,4" leaves y without a number, and
    // 1e999 is beyond the range of a double.
    const char* const ignored[] = {"1,2,3,4", "", "a,b,0.1,0.2,0.3", "x,1,2,,4", "x,1e999,0,0,0"};
    for (const char* text : ignored) {
        simulation->processNotification(text);
    }
    EXPECT_TRUE(recorder.readings.empty());
    // The label may be anything and fields after the fifth are ignored. No scheduler update is
    // needed here, as the call comes from the main thread.
    simulation->processNotification("anything,12.5,0.1,0.2,0.9,extra");
    ASSERT_EQ(1u, recorder.readings.size());
    EXPECT_DOUBLE_EQ(12.5, recorder.readings[0].timestamp);
    EXPECT_DOUBLE_EQ(0.1, recorder.readings[0].x);
    EXPECT_DOUBLE_EQ(0.2, recorder.readings[0].y);
    EXPECT_DOUBLE_EQ(0.9, recorder.readings[0].z);
}

TEST_F(AccelerometerSimulationTest, ReadingsFromOtherThreadsWaitForTheMainThreadsFrame)
{
    dispatcher->setInterfaceOrientation(kInterfaceOrientationPortrait);
    dispatcher->addDelegate(&recorder);
    AccelerometerSimulation* simulation = AccelerometerSimulation::existingAccelerometer();
    std::thread reader([simulation] {
        for (int i = 0; i < 70; ++i) {
            simulation->processNotification("t," + std::to_string(i) + ",0,0,1");
        }
    });
    // Joining first means that all 70 readings have been offered before the queue is looked at.
    reader.join();
    EXPECT_TRUE(recorder.readings.empty());
    EXPECT_EQ(AccelerometerSimulation::kMaxPendingNotifications, simulation->pendingNotificationCount());

    KTDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
    ASSERT_EQ(AccelerometerSimulation::kMaxPendingNotifications, recorder.readings.size());
    // A full queue drops its oldest readings: of the timestamps 0 to 69 the first six are gone, so
    // 6 is delivered first and 69 last, 64 in all.
    EXPECT_DOUBLE_EQ(6.0, recorder.readings.front().timestamp);
    EXPECT_DOUBLE_EQ(69.0, recorder.readings.back().timestamp);
    EXPECT_EQ(0u, simulation->pendingNotificationCount());
}

TEST_F(AccelerometerSimulationTest, DatagramsArriveOnTheLoopbackPort)
{
    dispatcher->setInterfaceOrientation(kInterfaceOrientationPortrait);
    dispatcher->addDelegate(&recorder);
    AccelerometerSimulation* simulation = AccelerometerSimulation::existingAccelerometer();
    ASSERT_NE(0, simulation->boundPort());

    int sender = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(simulation->boundPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string text = "sim,4.25,0.5,-0.5,1";
    ASSERT_EQ(static_cast<ssize_t>(text.size()),
              sendto(sender, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address));
    close(sender);

    // The reader thread queues the datagram; wait for it, within a generous bound.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // If nothing arrives the loop ends at the time limit, and the count check below fails instead
    // of the test hanging.
    while (simulation->pendingNotificationCount() == 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();
    }
    // Delivers the queue directly on this thread, without a scheduler update.
    simulation->handlePortMessage();
    ASSERT_EQ(1u, recorder.readings.size());
    EXPECT_DOUBLE_EQ(4.25, recorder.readings[0].timestamp);
    EXPECT_DOUBLE_EQ(-0.5, recorder.readings[0].y);
}

} // namespace
} // namespace kite
