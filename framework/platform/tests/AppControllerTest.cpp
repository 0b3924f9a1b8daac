/*
 * Drives an AppController by hand through launch, activation, backgrounding, local notifications,
 * payment updates, a toast and a gallery save, and checks what reaches the application, the
 * director and the controller's own stores. Each test launches its controller with a factory
 * function, so the controller decides when the application is made. One application records its
 * lifecycle calls through s_calls; the other puts an empty scene on the director, for tests that
 * need a window size, an overlay or rendering. The fixture must set s_calls before a launch,
 * because the recording handlers use it unchecked.
 */
#include "framework/platform/AppController.h"

#include "engine/base/KTDictionary.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTString.h"
#include "engine/scene/KTScene.h"
#include "engine/base/KTScheduler.h"
#include "engine/platform/KTApplication.h"
#include "engine/platform/KTEGLView.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTRenderTexture.h"
#include "framework/core/Framework.h"
#include "framework/platform/GallerySaver.h"
#include "framework/platform/LocalNotifications.h"
#include "framework/platform/Toast.h"
#include "framework/platform/tests/TemporaryWritableFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Points at the running test's calls_ between SetUp and TearDown. It has to be global, since the
// factory functions receive two int pointers and have no way to be given the fixture.
std::vector<std::string>* s_calls = nullptr;

class RecordingApplication : public kite::KTApplication {
public:
    bool applicationDidFinishLaunching() override
    {
        s_calls->push_back("launch");
        // The tests still expect the controller's didFinishLaunching to return true with this
        // application.
        return false;
    }
    void applicationDidEnterBackground() override { s_calls->push_back("background"); }
    void applicationWillEnterForeground() override { s_calls->push_back("foreground"); }
    void applicationWillTerminate() override {}
};

kite::KTApplication* createRecordingApplication(int*, int*)
{
    return new RecordingApplication();
}

// Runs the director over an empty scene, as the game does.
class DirectorApplication : public RecordingApplication {
public:
    bool applicationDidFinishLaunching() override
    {
        kite::KTDirector* director = kite::KTDirector::sharedDirector();
        // The view goes in before the scene and the draw, so the director has a window to size and
        // draw into.
        director->setOpenGLView(kite::KTEGLView::sharedOpenGLView());
        director->runWithScene(kite::KTScene::create());
        // The tests step time by hand, so the first frame is drawn here.
        director->drawScene();
        return true;
    }
};

kite::KTApplication* createDirectorApplication(int*, int*)
{
    return new DirectorApplication();
}

class AppControllerTest : public qvtest::TemporaryWritableFolderTest {
protected:
    void SetUp() override
    {
        TemporaryWritableFolderTest::SetUp();
        // The last argument 0 keeps a driver already chosen in the environment. This must run
        // before a launch opens the view.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        s_calls = &calls_;
    }
    void TearDown() override
    {
        // calls_ dies with the fixture, so the global must not keep pointing at it.
        s_calls = nullptr;
        TemporaryWritableFolderTest::TearDown();
    }
    std::vector<std::string> calls_;
};

TEST_F(AppControllerTest, FirstActivationCallsNoForegroundHandler)
{
    AppController controller;
    ASSERT_TRUE(controller.didFinishLaunching(createRecordingApplication, nullptr));
    EXPECT_EQ(AppController::sharedInstance(), &controller);
    kite::KTDirector* director = kite::KTDirector::sharedDirector();

    controller.viewDidBecomeActive();
    // The activation that follows a launch adds no "foreground" entry; the next ones do.
    EXPECT_EQ(calls_, std::vector<std::string>{"launch"});
    EXPECT_FALSE(director->isPaused());

    // An interruption without going to the background still runs the foreground handler.
    controller.viewWillResignActive();
    EXPECT_TRUE(director->isPaused());
    controller.viewDidBecomeActive();
    EXPECT_FALSE(director->isPaused());

    controller.viewWillResignActive();
    controller.viewDidEnterBackground();
    controller.viewWillEnterForeground();
    controller.viewDidBecomeActive();
    EXPECT_FALSE(director->isPaused());
    // Traced: "launch" from the launch, "foreground" from the activation after the interruption,
    // then "background" and one "foreground" for the whole round trip, although both
    // viewWillEnterForeground and viewDidBecomeActive ran.
    EXPECT_EQ(calls_, (std::vector<std::string>{"launch", "foreground", "background", "foreground"}));
}

TEST_F(AppControllerTest, NotificationDataLastsUntilTheNextForegroundTransition)
{
    kite::KTDictionary* launch = kite::KTDictionary::create();
    launch->setObject(kite::KTString::create("launch"), "com.qv.framework.NOTIFICATION_DATA");
    AppController controller;
    ASSERT_TRUE(controller.didFinishLaunching(createRecordingApplication, launch));
    ASSERT_NE(controller.getNotificationData(), nullptr);
    // The controller holds a dictionary of its own with the same single entry, not the one passed
    // in.
    EXPECT_NE(controller.getNotificationData(), launch);
    EXPECT_EQ(controller.getNotificationData()->count(), 1u);

    // Nothing is due at this point, so the transition just drops the launch data.
    controller.viewWillEnterForeground();
    EXPECT_EQ(controller.getNotificationData(), nullptr);

    // One that came due in the background arrives on the way back.
    qvinternal::LocalNotifications::schedule("Back", "", false, -1, "due", static_cast<int64_t>(time(nullptr)));
    // The fire time is the current second, so the notification is already due when this runs, and
    // its data string is found under kNotificationDataKey.
    controller.viewWillEnterForeground();
    ASSERT_NE(controller.getNotificationData(), nullptr);
    EXPECT_STREQ(controller.getNotificationData()->valueForKey(qvinternal::LocalNotifications::kNotificationDataKey)->getCString(),
                 "due");
    // A notification is handed over once: the next transition finds nothing due and clears it.
    controller.viewWillEnterForeground();
    EXPECT_EQ(controller.getNotificationData(), nullptr);

    kite::KTDictionary* arrived = kite::KTDictionary::create();
    // An empty dictionary still counts as notification data, so the getter must not return null.
    controller.didReceiveLocalNotification(arrived);
    EXPECT_NE(controller.getNotificationData(), nullptr);
}

TEST_F(AppControllerTest, OnlyPurchasedTransactionsAreCachedAndFinished)
{
    AppController controller;
    ASSERT_TRUE(controller.didFinishLaunching(createRecordingApplication, nullptr));
    // The second field is the state. Of 1, 2 and 3, just the transaction with state 1 is cached
    // and finished.
    std::vector<PaymentTransaction> transactions = {{"gold.small", 1, false}, {"gold.big", 2, false},
                                                    {"gold.huge", 3, false}};
    controller.paymentQueueUpdatedTransactions(transactions);
    EXPECT_EQ(controller.getCachedPayments(), std::vector<std::string>{"gold.small"});
    // The controller marks the caller's own elements, so the vector must be one the test can read
    // afterwards.
    EXPECT_TRUE(transactions[0].finished);
    EXPECT_FALSE(transactions[1].finished);
    EXPECT_FALSE(transactions[2].finished);

    controller.removePaymentListener();
    // State 1 would be cached if the listener were still there; after its removal the cache keeps
    // just the earlier entry.
    std::vector<PaymentTransaction> later = {{"gold.big", 1, false}};
    controller.paymentQueueUpdatedTransactions(later);
    EXPECT_EQ(controller.getCachedPayments(), std::vector<std::string>{"gold.small"});
}

TEST_F(AppControllerTest, ToastShowsOverEverySceneUntilItsTimeIsUp)
{
    AppController controller;
    ASSERT_TRUE(controller.didFinishLaunching(createDirectorApplication, nullptr));
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    kite::KTNode* toast = qvinternal::Toast::show("Saved", 3.0f);
    ASSERT_NE(toast, nullptr);
    // Keeps the node alive after the overlay lets go of it, so that getParent can still be asked
    // at the end.
    toast->retain();
    // Hanging on the overlay node instead of the scene is what lets the toast survive
    // replaceScene.
    EXPECT_EQ(toast->getParent(), director->getOverlayNode());
    director->replaceScene(kite::KTScene::create());
    EXPECT_LT(toast->getPositionY(), director->getWinSize().height / 2);

    auto run = [director](int frames) {
        for (int i = 0; i < frames; ++i) {
            director->getScheduler()->update(1.0f / 60);
        }
    };
    // 170 frames at 1/60 s are about 2.83 s, short of the 3 s asked for; the 20 that follow bring
    // it to about 3.17 s, past the end.
    run(170);
    EXPECT_NE(toast->getParent(), nullptr);
    run(20);
    EXPECT_EQ(toast->getParent(), nullptr);
    toast->release();
}

TEST_F(AppControllerTest, RenderTextureIsSavedToTheGalleryAsAPhoto)
{
    AppController controller;
    ASSERT_TRUE(controller.didFinishLaunching(createDirectorApplication, nullptr));
    // This fixture, unlike FrameworkRequestTest, does not start the framework in SetUp.
    qvutil::Framework::startup();
    kite::KTRenderTexture* texture = kite::KTRenderTexture::create(4, 2);
    // Fills the texture with opaque green, which the pixel checks below look for.
    texture->beginWithClear(0.0f, 1.0f, 0.0f, 1.0f);
    texture->end();
    bool saved = false;
    std::string path;
    // The callback writes to locals by reference, so it has to be delivered before the test
    // returns; the pump below does that.
    qvutil::Framework::saveToGallery(texture, "Ashvale", "shot", [&](bool ok, std::string where) {
        saved = ok;
        path = where;
    });
    EXPECT_TRUE(path.empty());
    qvutil::Framework::processFrameworkUpdates();
    EXPECT_TRUE(saved);
    // The file name gets ".png" added; the album name plays no part in the expected path.
    EXPECT_EQ(path, qvinternal::GallerySaver::galleryPath() + "shot.png");
    kite::KTImage* photo = new kite::KTImage();
    ASSERT_TRUE(photo->initWithImageFile(path.c_str()));
    EXPECT_EQ(photo->getWidth(), 4);
    // Byte 1 of the first pixel is green and byte 0 is red, so a swapped or blank picture would
    // fail here.
    EXPECT_EQ(photo->getData()[1], 255);
    EXPECT_EQ(photo->getData()[0], 0);
    photo->release();
}

}  // namespace
