/*
 * Checks sprites that load their picture from a URL, the spinner shown on them meanwhile, and the
 * flicker action. A download runs on the worker thread, and its answer reaches the sprite when the
 * framework updates run, so the test waits for the worker and then pumps those updates by hand.
 * Other tests call onResponse directly or step the scheduler by fixed times, which needs neither
 * network nor clock.
 */
#include "framework/extensions/KTSpriteExtensions.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/ktPngEncoder.h"
#include "engine/render/tests/SpriteTestSupport.h"
#include "framework/core/Framework.h"
#include "framework/core/KTData.h"
#include "framework/core/WorkerThread.h"
#include "framework/core/tests/LoopbackHttpServer.h"
#include "framework/extensions/KTActionFlicker.h"
#include "framework/extensions/KTSpinner.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace qvutil {
namespace {

class KTSpriteExtensionsTest : public kite::test::SpriteDrawingTest {
protected:
    void SetUp() override
    {
        SpriteDrawingTest::SetUp();
        // Platform answers reach the GL thread through the started framework.
        Framework::startup();
        // KTSpinner looks its picture up by name, so the frame has to be in the shared cache
        // before a test creates a spinner.
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            kite::KTSpriteFrame::createWithTexture(quadrantTexture(), {0, 0, 8, 8}), "SpinnerOuter");
    }
    void TearDown() override
    {
        // No request outlives the test.
        WorkerThread::purgeInstance();
        // With the worker purged first, this hands out the answers it had already posted, and it
        // does so before the base class takes down the drawing set-up.
        Framework::processFrameworkUpdates();
        SpriteDrawingTest::TearDown();
    }

    // Waits (bounded) for the worker to run what is queued, then runs one frame's framework
    // updates, which deliver the answers it posted.
    static void finishWorkerAndPump()
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        // This relies on the worker running its queue in order: once the marker has run, the
        // requests queued before it are done.
        WorkerThread::sharedInstance()->scheduleFunction([&]() {
            // Notifying with the mutex held keeps the waiting thread from returning, and so from
            // destroying the condition variable on its stack, before notify_all has finished.
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
            done.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a marker that ran before the wait began, whose notification would
        // be missed, as well as wake-ups without a cause.
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(20), [&]() { return finished; }));
        // Callbacks run in the updates below, and they should not run under this mutex.
        lock.unlock();
        Framework::processFrameworkUpdates();
    }
};

class Target : public kite::KTObject
{
public:
    void arrived(kite::KTObject* sprite)
    {
        ++calls;
        from = sprite;
    }
    int calls = 0;
    kite::KTObject* from = nullptr;
};

TEST_F(KTSpriteExtensionsTest, ImageTypeFromTheUrl)
{
    // The ending is compared without regard to case. The second URL has .jpg in a folder name and
    // .png at its end and still counts as JPEG, so a match anywhere in the URL is enough.
    const struct {
        const char* url;
        kite::KTImage::EImageFormat type;
    } cases[] = {
        {"http://example.org/a.PNG", kite::KTImage::kFmtPng},
        {"http://example.org/photos.jpg/a.png", kite::KTImage::kFmtJpg},
        {"http://example.org/a.jpeg", kite::KTImage::kFmtJpg},
        {"http://example.org/a.gif", kite::KTImage::kFmtUnKnown},
        {"", kite::KTImage::kFmtUnKnown},
    };
    auto* sprite = KTSpriteExtensions::spriteFromTexture(quadrantTexture());
    for (const auto& c : cases) {
        sprite->setUrl(c.url);
        EXPECT_EQ(c.type, sprite->getImageTypeFromURL()) << c.url;
    }
}

TEST_F(KTSpriteExtensionsTest, SpinnerShowsOnlyWhileADownloadRuns)
{
    KTSpinner* spinner = KTSpinner::create("SpinnerOuter", 2.0f);
    ASSERT_NE(nullptr, spinner);
    kite::KTTexture2D* placeholder = quadrantTexture();
    // The type of a .gif is unknown, so no download starts: the spinner stays without a parent and
    // the placeholder stays on show.
    auto* gif = KTSpriteExtensions::spriteFromUrl("http://example.org/a.gif", placeholder);
    gif->setSpinner(spinner);
    EXPECT_EQ(nullptr, spinner->getParent());
    EXPECT_EQ(placeholder, gif->getTexture());

    // A server on loopback that has no such image: the answer is a failure, so nothing changes
    // but the spinner goes.
    qvtest::LoopbackHttpServer server(qvtest::LoopbackHttpServer::response(404, "none"));
    auto* png = KTSpriteExtensions::spriteFromUrl(server.url("/a.png").c_str(), placeholder);
    // This holds right after creation, however fast the server is, because the answer is not
    // delivered until the updates are pumped below.
    EXPECT_TRUE(png->isLoading());
    // The gif still refers to the spinner although it did not attach it. Taking it away first
    // leaves one sprite in charge of it.
    gif->setSpinner(nullptr);
    png->setSpinner(spinner);
    // The download is already under way, so setSpinner attaches the spinner at once.
    EXPECT_EQ(png, spinner->getParent());
    Target* target = new Target();
    png->setSuccessCallback(target, static_cast<kite::SEL_CallFuncO>(&Target::arrived));
    server.finish();
    finishWorkerAndPump();
    EXPECT_FALSE(png->isLoading());
    EXPECT_EQ(nullptr, spinner->getParent());
    EXPECT_EQ(placeholder, png->getTexture());
    EXPECT_EQ(0, target->calls);
    EXPECT_EQ(nullptr, png->getDataPointer());
    target->release();
}

TEST_F(KTSpriteExtensionsTest, ArrivedImageIsShownAndReported)
{
    // The sprite starts without a texture, so the texture and the size checked below can only come
    // from the picture that arrives. Its sides differ, 6 by 4, so swapped sides would show.
    auto* sprite = KTSpriteExtensions::spriteFromTexture(nullptr);
    sprite->setUrl("http://example.org/a.png");
    Target* target = new Target();
    sprite->setSuccessCallback(target, static_cast<kite::SEL_CallFuncO>(&Target::arrived));
    std::vector<unsigned char> png = kite::ktEncodePngRGBA(6, 4, std::vector<unsigned char>(6 * 4 * 4, 200));
    sprite->retain();  // held by the request until its answer
    sprite->onResponse(200, KTData::create(png.size(), reinterpret_cast<char*>(png.data()), true));
    EXPECT_EQ(1, target->calls);
    EXPECT_EQ(sprite, target->from);
    EXPECT_EQ(png.size(), sprite->getDataSize());
    ASSERT_NE(nullptr, sprite->getTexture());
    EXPECT_FLOAT_EQ(6.0f, sprite->getContentSize().width);
    EXPECT_FLOAT_EQ(4.0f, sprite->getContentSize().height);
    target->release();
}

TEST_F(KTSpriteExtensionsTest, SpinnerTurnsHalfATurnPerSecondForTwoSecondsATurn)
{
    KTSpinner* spinner = KTSpinner::create("SpinnerOuter", 2.0f);
    // The spinner is in no scene, so entering is done by hand. onExit and cleanup at the end undo
    // it, so that nothing keeps turning in the shared scheduler.
    spinner->onEnter();
    kite::KTScheduler* scheduler = kite::KTDirector::sharedDirector()->getScheduler();
    // A step of zero comes first so that the action's first tick carries no time. The next half
    // second of a two second turn then gives 0.5 / 2 * 360 = 90 degrees.
    scheduler->update(0.0f);
    scheduler->update(0.5f);
    EXPECT_NEAR(90.0f, spinner->getRotation(), 0.01f);
    scheduler->update(2.0f);
    // Without end: a full turn later it stands where it stood.
    EXPECT_NEAR(90.0f, std::fmod(spinner->getRotation(), 360.0f), 0.5f);
    spinner->onExit();
    spinner->cleanup();
}

TEST_F(KTSpriteExtensionsTest, FlickerParityDecidesTheFinalVisibility)
{
    // The number of updates decides, not the time passed in: the first leaves the node visible,
    // the second hides it, the third shows it again and the fourth hides it.
    for (int updates : {1, 2, 3, 4}) {
        KTActionFlicker* flicker = KTActionFlicker::createWithDuration(1.0f);
        ASSERT_NE(nullptr, flicker);
        kite::KTNode* node = kite::KTNode::create();
        flicker->startWithTarget(node);
        for (int i = 0; i < updates; ++i) {
            flicker->update(i / 4.0f);
        }
        EXPECT_EQ(updates % 2 == 1, node->isVisible()) << updates;
        // The action comes back with a single reference that belongs to the caller, and
        // startWithTarget adds none, so the release below ends it.
        EXPECT_EQ(1u, flicker->retainCount());
        flicker->release();
    }
}

} // namespace
} // namespace qvutil
