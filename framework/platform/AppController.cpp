/*
 * Carries the application from launch to teardown: it opens the window, has a factory build the
 * application, runs it, and then turns the director caller's loop. didFinishLaunching has to
 * succeed before runLoop is called, since it makes the window and the application. From then on
 * the window reports lifecycle changes here, and they are passed on to the director and the
 * application. Alongside, the object keeps its own copy of the latest notification and collects
 * the product identifiers of purchases reported by the store.
 */
#include "framework/platform/AppController.h"

#include "engine/base/KTDictionary.h"
#include "engine/base/KTDirector.h"
#include "engine/platform/KTApplication.h"
#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTString.h"
#include "framework/core/Platform.h"
#include "framework/platform/LocalNotifications.h"
#include "framework/services/billing/platform/LocalStore.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Not an owner: set at launch, and cleared by the destructor only if it still points to the object
// being destroyed.
AppController* s_sharedAppController = nullptr;

}  // namespace

AppController::AppController() = default;

AppController::~AppController()
{
    // Detached first, so that nothing the window reports during the teardown reaches a
    // half-destroyed delegate.
    if (window_ != nullptr) {
        window_->setLifecycleDelegate(nullptr);
    }
    if (paymentListener_) {
        removePaymentListener();
    }
    delete application_;
    setNotificationData(nullptr);
    if (window_ != nullptr) {
        // The director lets go of its scenes and caches while the GL context still exists.
        kite::KTDirector::sharedDirector()->purgeDirector();
        kite::KTDirectorCaller::destroy();
        delete window_;
    }
    if (s_sharedAppController == this) {
        s_sharedAppController = nullptr;
    }
}

AppController* AppController::sharedInstance()
{
    return s_sharedAppController;
}

// False means that no window could be opened; the factory has not been called then and no payment
// listener is registered.
bool AppController::didFinishLaunching(ApplicationFactory factory, kite::KTDictionary* launchNotification)
{
    s_sharedAppController = this;
    setNotificationData(launchNotification);
    applicationJustLaunched_ = true;
    kite::KTSDLView::setOpenFullscreen(opensFullscreen());
    window_ = kite::KTSDLView::viewWithFrame(windowOptions_.width, windowOptions_.height, kite::kKTColorFormatRGBA8,
                                             kite::kKTDepthFormat16);
    if (window_ == nullptr) {
        return false;
    }
    window_->setLifecycleDelegate(this);
    window_->setFullscreenListener(&AppController::rememberFullscreen);
    startPaymentListener();
    int argc = 0;
    int argv = 0;
    application_ = factory(&argc, &argv);
    kite::KTApplication::sharedApplication()->run();
    return true;
}

// The first source that decides wins: the offscreen driver, then the window options, then the
// saved setting. With the offscreen driver, even options that ask for fullscreen give false.
bool AppController::opensFullscreen() const
{
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && strcmp(driver, "offscreen") == 0) {
        return false;
    }
    if (windowOptions_.fullscreen) {
        return true;
    }
    // The framework reads its settings only once the application runs, after the window opened.
    const std::string path = kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "framework.plist";
    if (!kite::KTFileUtils::sharedFileUtils()->isFileExist(path)) {
        return false;
    }
    kite::KTDictionary* settings = kite::KTDictionary::createWithContentsOfFile(path.c_str());
    // A missing key or a value that is not a string ends as null and counts as windowed.
    auto* value = settings != nullptr ? dynamic_cast<kite::KTString*>(settings->objectForKey(kFullscreenKey)) : nullptr;
    return value != nullptr && value->getString() == "true";
}

// The two words written here must match the comparison in opensFullscreen, which accepts exactly
// "true".
void AppController::rememberFullscreen(bool fullscreen)
{
    qvinternal::Platform::setConfigurationKey(kFullscreenKey, fullscreen ? "true" : "false");
    qvinternal::Platform::saveConfiguration();
}

int AppController::runLoop()
{
    return kite::KTDirectorCaller::sharedDirectorCaller()->runLoop();
}

void AppController::applicationWillResignActive()
{
    kite::KTDirector::sharedDirector()->pause();
}

void AppController::applicationDidBecomeActive()
{
    // The first activation belongs to the launch, so it only clears the flag; later ones tell the
    // application that it is returning. The director resumes in both cases.
    if (applicationJustLaunched_) {
        applicationJustLaunched_ = false;
    } else if (kite::KTApplication* application = kite::KTApplication::sharedApplication()) {
        application->applicationWillEnterForeground();
    }
    kite::KTDirector::sharedDirector()->resume();
}

void AppController::applicationDidEnterBackground()
{
    if (kite::KTApplication* application = kite::KTApplication::sharedApplication()) {
        application->applicationDidEnterBackground();
    }
}

void AppController::applicationWillEnterForeground()
{
    setNotificationData(nullptr);
}

void AppController::viewWillEnterForeground()
{
    // Clearing comes first: the other way round, it would wipe the due notification just stored.
    applicationWillEnterForeground();
    if (kite::KTDictionary* due = qvinternal::LocalNotifications::takeDue(static_cast<int64_t>(time(nullptr)))) {
        didReceiveLocalNotification(due);
    }
}

void AppController::didReceiveLocalNotification(kite::KTDictionary* userInfo)
{
    setNotificationData(userInfo);
}

// Marks purchased entries as finished and leaves the others as they came. Identifiers are appended
// without a check for duplicates.
void AppController::paymentQueueUpdatedTransactions(std::vector<PaymentTransaction>& transactions)
{
    if (!paymentListener_) {
        return;
    }
    for (PaymentTransaction& transaction : transactions) {
        if (transaction.state == kPaymentStatePurchased) {
            cachedPaymentIdentifiers_.push_back(transaction.productIdentifier);
            transaction.finished = true;
        }
    }
}

void AppController::startPaymentListener()
{
    paymentListener_ = true;
    // The callback captures this object, so the registration must not outlive it; the destructor
    // removes it.
    qvplatform::LocalStore::sharedStore()->addTransactionObserver(
        this, [this](std::vector<qvplatform::StoreTransaction>& transactions) {
            std::vector<PaymentTransaction> payments;
            for (const qvplatform::StoreTransaction& transaction : transactions) {
                payments.push_back({transaction.productIdentifier, transaction.state, false});
            }
            paymentQueueUpdatedTransactions(payments);
            // Results go back by index, so the handler must keep the size and order of the list:
            // if only the second of three is purchased, payments[1] finishes transactions[1].
            for (size_t i = 0; i < payments.size(); ++i) {
                transactions[i].finished = payments[i].finished;
            }
        });
}

void AppController::removePaymentListener()
{
    paymentListener_ = false;
    qvplatform::LocalStore::sharedStore()->removeTransactionObserver(this);
}

// Null clears the stored data. The new copy is made and retained before the old one is released,
// so passing in the currently stored dictionary works too.
void AppController::setNotificationData(kite::KTDictionary* data)
{
    // A copy, as the platform hands over a dictionary it may change.
    kite::KTDictionary* copy = data != nullptr ? kite::KTDictionary::createWithDictionary(data) : nullptr;
    if (copy != nullptr) {
        copy->retain();
    }
    if (notificationData_ != nullptr) {
        notificationData_->release();
    }
    notificationData_ = copy;
}
