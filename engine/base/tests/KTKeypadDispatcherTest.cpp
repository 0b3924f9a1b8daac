/*
 * Checks the order in which keypad events reach delegates, how changes made during a dispatch are
 * put off, and how controller records are stored. The recorders append to the fixture's log, and a
 * hook run from the back key lets a test change the delegate list in the middle of a dispatch. The
 * dispatcher here is created for each test, so no state carries over.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTKeypadDispatcher.h"

namespace kite {
namespace {

using Log = std::vector<std::string>;

class KeyRecorder : public KTObject, public KTKeypadDelegate {
public:
    KeyRecorder(std::string recorderName, Log* recorderLog) : name(std::move(recorderName)), log(recorderLog) {}

    void keyBackClicked() override
    {
        log->push_back(name + ".back");
        if (onBack) {
            onBack();
        }
    }
    void keyMenuClicked() override { log->push_back(name + ".menu"); }
    void ktKeyDown(ktKeypadCode code) override { log->push_back(name + ".down" + std::to_string(code)); }
    void ktKeyUp(ktKeypadCode code) override { log->push_back(name + ".up" + std::to_string(code)); }

    std::function<void()> onBack;

private:
    std::string name;
    Log* log;
};

class KTKeypadDispatcherTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // These objects were made with new, so the fixture gives up its own references here. The
        // dispatcher goes first, while the delegates it was given still exist; the pool is emptied
        // last.
        dispatcher->release();
        first.release();
        second.release();
        KTPoolManager::purgePoolManager();
    }

    Log take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }

    Log log;
    KTKeypadDispatcher* dispatcher = new KTKeypadDispatcher();
    KeyRecorder& first = *new KeyRecorder("A", &log);
    KeyRecorder& second = *new KeyRecorder("B", &log);
};

TEST_F(KTKeypadDispatcherTest, DelegatesAreCalledOldestFirstAndOnlyOnce)
{
    dispatcher->addDelegate(&first);
    dispatcher->addDelegate(&second);
    // A repeated delegate and a null one are both ignored, which leaves the count at 2 and A in
    // its first place.
    dispatcher->addDelegate(&first);
    dispatcher->addDelegate(nullptr);
    EXPECT_EQ(2u, dispatcher->getDelegates()->count());
    EXPECT_TRUE(dispatcher->dispatchKeypadMSG(kTypeBackClicked));
    dispatcher->dispatchKeypadMSG(kTypeMenuClicked);
    // A message type that matches neither back nor menu calls no delegate.
    dispatcher->dispatchKeypadMSG(static_cast<ktKeypadMSGType>(7));
    dispatcher->dispatchKeypadDown(13);
    dispatcher->dispatchKeypadUp(13);
    EXPECT_EQ((Log{"A.back", "B.back", "A.menu", "B.menu", "A.down13", "B.down13", "A.up13", "B.up13"}), take());
}

TEST_F(KTKeypadDispatcherTest, KeysNeedDispatchEventsButBackAndMenuDoNot)
{
    dispatcher->addDelegate(&first);
    dispatcher->setDispatchEvents(false);
    // The result stays true although the key is not delivered, so it does not tell a caller that a
    // delegate saw it.
    EXPECT_TRUE(dispatcher->dispatchKeypadDown(5));
    EXPECT_TRUE(dispatcher->dispatchKeypadUp(5));
    dispatcher->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ((Log{"A.back"}), take());
}

TEST_F(KTKeypadDispatcherTest, ChangesDuringADispatchWaitAndRemovalsComeFirst)
{
    dispatcher->addDelegate(&first);
    dispatcher->addDelegate(&second);
    first.onBack = [this] {
        // Both changes wait for the end of the dispatch, where removals are applied before
        // additions: [A, B] becomes [B], then [B, A]. With additions first, A would be refused as
        // a duplicate and then removed, leaving [B].
        dispatcher->removeDelegate(&first);
        dispatcher->addDelegate(&first);
    };
    dispatcher->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ((Log{"A.back", "B.back"}), take());
    first.onBack = nullptr;
    dispatcher->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ((Log{"B.back", "A.back"}), take());

    second.onBack = [this] { dispatcher->removeDelegate(&second); };
    dispatcher->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ((Log{"B.back", "A.back"}), take());
    dispatcher->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ((Log{"A.back"}), take());
}

TEST_F(KTKeypadDispatcherTest, ControllerRecordsFillTheFreeRecordThenGrow)
{
    struct Step {
        int32_t id;
        float x;
        std::vector<int32_t> ids;
    };
    // The dispatcher starts with one free record whose id is 0. Id 7 takes it over, 9 is appended,
    // and the second 7 overwrites its record in place. No record has id 0 by then, so the first 0
    // is appended and the second one updates it.
    const Step steps[] = {
        {7, 1.0f, {7}},
        {9, 2.0f, {7, 9}},
        {7, 3.0f, {7, 9}},
        {0, 4.0f, {7, 9, 0}},
        {0, 5.0f, {7, 9, 0}},
    };
    EXPECT_EQ(0, dispatcher->getFirstControllerInfo().controllerId);
    for (const Step& step : steps) {
        KTControllerInformation info{};
        info.controllerId = step.id;
        info.firstPoint = KTPoint(step.x, -step.x);
        info.state[7] = 0x5A;
        dispatcher->updateControllerInformation(info);
        std::vector<int32_t> ids;
        for (const KTControllerInformation& record : dispatcher->getAllControllerInfo()) {
            ids.push_back(record.controllerId);
        }
        EXPECT_EQ(step.ids, ids);
    }
    const std::vector<KTControllerInformation>& all = dispatcher->getAllControllerInfo();
    EXPECT_FLOAT_EQ(3.0f, all[0].firstPoint.x);
    EXPECT_FLOAT_EQ(5.0f, all[2].firstPoint.x);
    EXPECT_EQ(0x5A, all[2].state[7]);
}

} // namespace
} // namespace kite
