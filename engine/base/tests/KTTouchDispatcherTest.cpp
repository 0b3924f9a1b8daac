/*
 * Sends touch sets through the dispatcher and compares the calls its delegates get with an
 * expected log. Targeted delegates get one touch at a time and may claim it; standard delegates
 * get the whole set afterwards. The recorders write to one shared log, so the order between
 * delegates shows as well as the calls themselves. The fixture owns the recorders and touches and
 * lets go of them after the dispatcher has dropped its handlers.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/KTTouchHandler.h"

namespace kite {
namespace {

using Log = std::vector<std::string>;

// Notes every call with the ids of the touches it got; claims touches when told to.
class TouchRecorder : public KTObject, public KTTouchDelegate {
public:
    // The log is borrowed and has to outlive the recorder. With claimsTouches false the recorder
    // still notes the beginning of a touch but turns it down.
    TouchRecorder(std::string recorderName, Log* recorderLog, bool claimsTouches = true)
        : name(std::move(recorderName)), log(recorderLog), claims(claimsTouches)
    {
    }

    bool ktTouchBegan(KTTouch* touch, KTEvent*) override
    {
        note("began", touch);
        return claims;
    }
    void ktTouchMoved(KTTouch* touch, KTEvent*) override { note("moved", touch); }
    void ktTouchEnded(KTTouch* touch, KTEvent*) override
    {
        note("ended", touch);
        if (onEnded) {
            onEnded();
        }
    }
    void ktTouchCancelled(KTTouch* touch, KTEvent*) override { note("cancelled", touch); }
    void ktTouchesBegan(KTSet* touches, KTEvent*) override { noteSet("touchesBegan", touches); }
    void ktTouchesMoved(KTSet* touches, KTEvent*) override { noteSet("touchesMoved", touches); }
    void ktTouchesEnded(KTSet* touches, KTEvent*) override
    {
        noteSet("touchesEnded", touches);
        if (onEnded) {
            onEnded();
        }
    }
    void ktTouchesCancelled(KTSet* touches, KTEvent*) override { noteSet("touchesCancelled", touches); }

    // Runs at the end of the single and the set form of the ended call, while the dispatcher is
    // still going through its handlers. Tests use it to change the registrations in the middle of
    // a dispatch.
    std::function<void()> onEnded;

private:
    void note(const char* what, KTTouch* touch) { log->push_back(name + "." + what + std::to_string(touch->getID())); }
    // Joins the ids in the set's iteration order. That order follows the touches' addresses, so
    // with more than one touch the text can differ from run to run.
    void noteSet(const char* what, KTSet* touches)
    {
        std::string ids;
        for (KTObject* object : *touches) {
            ids += std::to_string(static_cast<KTTouch*>(object)->getID());
        }
        log->push_back(name + "." + what + "[" + ids + "]");
    }

    std::string name;
    Log* log;
    bool claims;
};

class KTTouchDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { dispatcher.init(); }

    // The delegates go first, so that the dispatcher's handlers give up their references before
    // the fixture releases its own. Purging the pools comes last and frees what was autoreleased
    // during the test.
    void TearDown() override
    {
        dispatcher.removeAllDelegates();
        for (KTTouch* touch : touches) {
            touch->release();
        }
        for (TouchRecorder* recorder : recorders) {
            recorder->release();
        }
        KTPoolManager::purgePoolManager();
    }

    // The fixture keeps the reference from new and releases it in TearDown(), so a test may hold
    // the pointer to its end, even after removing the delegate.
    TouchRecorder* recorder(const std::string& name, bool claims = true)
    {
        recorders.push_back(new TouchRecorder(name, &log, claims));
        return recorders.back();
    }

    // The id doubles as the slot number that single touch mode looks at. The same object has to be
    // sent for later phases, since a handler remembers the touches it claimed.
    KTTouch* touch(int id)
    {
        auto* t = new KTTouch();
        t->setTouchInfo(id, 10.0f * id, 5.0f);
        touches.push_back(t);
        return t;
    }

    // Runs one phase for the given touches.
    void send(int phase, std::vector<KTTouch*> which)
    {
        KTSet* set = KTSet::create();
        for (KTTouch* t : which) {
            set->addObject(t);
        }
        switch (phase) {
        case KTTOUCHBEGAN:
            dispatcher.touchesBegan(set, nullptr);
            break;
        case KTTOUCHMOVED:
            dispatcher.touchesMoved(set, nullptr);
            break;
        case KTTOUCHENDED:
            dispatcher.touchesEnded(set, nullptr);
            break;
        default:
            dispatcher.touchesCancelled(set, nullptr);
            break;
        }
    }

    // Empties the log as it returns it, so each check sees just the calls made since the one
    // before.
    Log take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }

    KTTouchDispatcher dispatcher;
    Log log;
    std::vector<TouchRecorder*> recorders;
    std::vector<KTTouch*> touches;
};

TEST_F(KTTouchDispatcherTest, ClaimingHandlersGoByPriorityAndSwallowingHidesTheTouch)
{
    struct Case {
        bool swallows;
        Log began;
        Log ended;
    };
    // A has priority -5 and comes before B at 0. When A swallows the touch it claims, neither B
    // nor the standard delegate hears of it, then or at its end. Without swallowing, both targeted
    // delegates get it first and the standard one last.
    const Case cases[] = {
        {true, {"A.began0"}, {"A.ended0"}},
        {false, {"A.began0", "B.began0", "S.touchesBegan[0]"}, {"A.ended0", "B.ended0", "S.touchesEnded[0]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swallows);
        dispatcher.removeAllDelegates();
        TouchRecorder* standard = recorder("S");
        TouchRecorder* first = recorder("A");
        TouchRecorder* second = recorder("B");
        dispatcher.addStandardDelegate(standard, 0);
        // B is added before A, so the expected order can come from the priorities alone.
        dispatcher.addTargetedDelegate(second, 0, c.swallows);
        dispatcher.addTargetedDelegate(first, -5, c.swallows);
        KTTouch* t = touch(0);
        send(KTTOUCHBEGAN, {t});
        EXPECT_EQ(c.began, take());
        send(KTTOUCHENDED, {t});
        EXPECT_EQ(c.ended, take());
    }
}

TEST_F(KTTouchDispatcherTest, AmongEqualPrioritiesTheLastAddedComesFirst)
{
    dispatcher.addTargetedDelegate(recorder("first", false), 3, false);
    dispatcher.addTargetedDelegate(recorder("second", false), 3, false);
    dispatcher.addTargetedDelegate(recorder("low", false), 7, false);
    send(KTTOUCHBEGAN, {touch(0)});
    EXPECT_EQ((Log{"second.began0", "first.began0", "low.began0"}), take());

    // Going from 7 to 1 puts this handler ahead of the two at 3, so the list is sorted again on a
    // change of priority.
    dispatcher.setPriority(1, recorders[2]);
    send(KTTOUCHBEGAN, {touch(1)});
    EXPECT_EQ("low.began1", take().front());
}

TEST_F(KTTouchDispatcherTest, OnlyClaimedTouchesReachTheLaterPhases)
{
    TouchRecorder* refuses = recorder("R", false);
    TouchRecorder* claims = recorder("C");
    dispatcher.addTargetedDelegate(refuses, 0, false);
    dispatcher.addTargetedDelegate(claims, 1, false);
    KTTouch* t = touch(0);
    send(KTTOUCHBEGAN, {t});
    send(KTTOUCHMOVED, {t});
    send(KTTOUCHCANCELLED, {t});
    send(KTTOUCHMOVED, {t});
    // R turned the touch down and hears no more of it. Cancelling takes the touch out of C's
    // claimed set, so the second move reaches nobody.
    EXPECT_EQ((Log{"R.began0", "C.began0", "C.moved0", "C.cancelled0"}), take());
    // The cast holds because this delegate was added as a targeted one.
    auto* handler = static_cast<KTTargetedTouchHandler*>(dispatcher.findHandler(claims));
    EXPECT_EQ(0u, handler->getClaimedTouches()->count());
}

TEST_F(KTTouchDispatcherTest, ChangesMadeDuringADispatchWaitUntilItEnds)
{
    TouchRecorder* leaving = recorder("L");
    TouchRecorder* staying = recorder("S");
    TouchRecorder* joining = recorder("J");
    dispatcher.addTargetedDelegate(leaving, 0, false);
    dispatcher.addTargetedDelegate(staying, 1, false);
    leaving->onEnded = [&] {
        dispatcher.removeDelegate(leaving);
        dispatcher.addTargetedDelegate(joining, 2, false);
        // Both changes are still pending here: L is counted and J is not. S therefore gets its
        // ended call in the same round, and J first takes part in the next one.
        EXPECT_EQ(2u, dispatcher.getTargetedHandlers()->count());
    };
    KTTouch* t = touch(0);
    send(KTTOUCHBEGAN, {t});
    send(KTTOUCHENDED, {t});
    EXPECT_EQ((Log{"L.began0", "S.began0", "L.ended0", "S.ended0"}), take());
    EXPECT_EQ(nullptr, dispatcher.findHandler(leaving));
    ASSERT_NE(nullptr, dispatcher.findHandler(joining));

    // Removing and adding again within one dispatch keeps the old registration.
    staying->onEnded = [&] {
        dispatcher.removeDelegate(staying);
        dispatcher.addTargetedDelegate(staying, 9, true);
    };
    KTTouch* u = touch(1);
    send(KTTOUCHBEGAN, {u});
    send(KTTOUCHENDED, {u});
    KTTouchHandler* kept = dispatcher.findHandler(staying);
    ASSERT_NE(nullptr, kept);
    // Had the second registration won, the priority would be 9 and swallowing would be on.
    EXPECT_EQ(1, kept->getPriority());
    EXPECT_FALSE(static_cast<KTTargetedTouchHandler*>(kept)->isSwallowsTouches());

    // Removing everything from a callback takes effect afterwards.
    staying->onEnded = [&] { dispatcher.removeAllDelegates(); };
    KTTouch* w = touch(2);
    send(KTTOUCHBEGAN, {w});
    // Drops the entries of the second touch along with this beginning, so the next check sees the
    // endings alone.
    take();
    send(KTTOUCHENDED, {w});
    EXPECT_EQ((Log{"S.ended2", "J.ended2"}), take());
    EXPECT_EQ(0u, dispatcher.getTargetedHandlers()->count());
}

TEST_F(KTTouchDispatcherTest, SingleTouchModeLetsOnlySlotZeroThrough)
{
    dispatcher.addTargetedDelegate(recorder("T", false), 0, false);
    dispatcher.addStandardDelegate(recorder("S"), 0);
    dispatcher.setIsMultiTouchEnabled(false);
    KTTouch* first = touch(0);
    KTTouch* second = touch(1);
    // A set with no touch of id 0 causes no call at all; in a mixed set the other touches are
    // filtered out before either kind of delegate sees it.
    send(KTTOUCHBEGAN, {second});
    EXPECT_TRUE(take().empty());
    send(KTTOUCHBEGAN, {first, second});
    EXPECT_EQ((Log{"T.began0", "S.touchesBegan[0]"}), take());
}

TEST_F(KTTouchDispatcherTest, StandardHandlersGetTheSetAndNothingWhileDispatchIsOff)
{
    dispatcher.addStandardDelegate(recorder("S"), 5);
    dispatcher.addStandardDelegate(recorder("F"), -5);
    send(KTTOUCHBEGAN, {touch(0), touch(1)});
    Log got = take();
    ASSERT_EQ(2u, got.size());
    // Compares the 14 characters of name and phase and leaves out the ids, whose order depends on
    // addresses. F at -5 comes before S at 5.
    EXPECT_EQ("F.touchesBegan", got[0].substr(0, 14));
    EXPECT_EQ("S.touchesBegan", got[1].substr(0, 14));

    dispatcher.setDispatchEvents(false);
    send(KTTOUCHMOVED, {touches[0]});
    EXPECT_TRUE(take().empty());
}

TEST_F(KTTouchDispatcherTest, HandlersKeepTheirDelegatesAlive)
{
    TouchRecorder* r = recorder("R");
    const uint32_t before = r->retainCount();
    dispatcher.addTargetedDelegate(r, 0, true);
    // A delegate that is already registered is not added again, so one handler and one extra
    // reference remain.
    dispatcher.addTargetedDelegate(r, 4, false);
    // Popping the pool lets go of autoreleased objects first; a reference held by one of them
    // would spoil the count.
    KTPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(before + 1, r->retainCount());
    EXPECT_EQ(1u, dispatcher.getTargetedHandlers()->count());
    dispatcher.removeDelegate(r);
    KTPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(before, r->retainCount());
}

} // namespace
} // namespace kite
