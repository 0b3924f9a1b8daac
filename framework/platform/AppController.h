#ifndef QVUTIL_PLATFORM_APPCONTROLLER_H
#define QVUTIL_PLATFORM_APPCONTROLLER_H

#include "engine/platform/KTSDLView.h"
#include "framework/platform/WindowOptions.h"

#include <string>
#include <vector>

namespace kite {
class KTApplication;
class KTDictionary;
}  // namespace kite

// The game's factory for its application object (the application delegate); the two numbers are
// not used.
kite::KTApplication* create_application_instance(int* argc, int* argv);

// One payment as the store reports it; `state` 1 is purchased.
struct PaymentTransaction {
    std::string productIdentifier;
    int state = 0;
    bool finished = false;
};

// The application controller: owns the window and the game's application object and turns the
// window's life cycle into engine and game calls. The first activation after launch calls no
// foreground handler; every later one does, and resumes the director.
class AppController : public kite::KTViewLifecycleDelegate {
public:
    using ApplicationFactory = kite::KTApplication* (*)(int*, int*);

    static constexpr int kWindowWidth = qvplatform::WindowOptions::kDefaultWidth;
    static constexpr int kWindowHeight = qvplatform::WindowOptions::kDefaultHeight;
    // The setting in "framework.plist" that remembers fullscreen ("true" or "false").
    static constexpr const char* kFullscreenKey = "window.fullscreen";
    static constexpr int kPaymentStatePurchased = 1;

    AppController();
    // Ends the application, the director and the window.
    ~AppController() override;
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // The controller that launched.
    static AppController* sharedInstance();

    // The window's size and fullscreen from the command line; set before the launch.
    void setWindowOptions(const qvplatform::WindowOptions& options) { windowOptions_ = options; }
    // Whether the window opens fullscreen: asked for on the command line, or remembered from the
    // last time the player chose it. Never on the offscreen surface.
    bool opensFullscreen() const;

    // Launch: keeps the notification the application was started from (may be null), opens the
    // window, makes the application with `factory` and runs it. False when no window can be opened.
    bool didFinishLaunching(ApplicationFactory factory, kite::KTDictionary* launchNotification);
    // The platform loop until the window closes or a quit is asked.
    int runLoop();

    kite::KTSDLView* window() const { return window_; }
    // User info of the local notification that launched or reactivated the application, or null.
    kite::KTDictionary* getNotificationData() const { return notificationData_; }

    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void didReceiveLocalNotification(kite::KTDictionary* userInfo);

    // Purchases completed before the store module listens: kept and finished; others untouched.
    void paymentQueueUpdatedTransactions(std::vector<PaymentTransaction>& transactions);
    const std::vector<std::string>& getCachedPayments() const { return cachedPaymentIdentifiers_; }
    void removePaymentListener();
    // The store backend reports the cached purchases once, then empties the list.
    void clearCachedPayments() { cachedPaymentIdentifiers_.clear(); }

    void viewWillResignActive() override { applicationWillResignActive(); }
    void viewDidBecomeActive() override { applicationDidBecomeActive(); }
    void viewDidEnterBackground() override { applicationDidEnterBackground(); }
    // Coming back also delivers a local notification that came due meanwhile.
    void viewWillEnterForeground() override;

private:
    void setNotificationData(kite::KTDictionary* data);
    // At launch the controller watches the store itself, until a store backend takes over.
    void startPaymentListener();
    // Remembers the player's fullscreen choice for the next start.
    static void rememberFullscreen(bool fullscreen);

    qvplatform::WindowOptions windowOptions_;
    kite::KTSDLView* window_ = nullptr;
    kite::KTApplication* application_ = nullptr;
    kite::KTDictionary* notificationData_ = nullptr;
    bool applicationJustLaunched_ = false;
    bool paymentListener_ = false;
    std::vector<std::string> cachedPaymentIdentifiers_;
};

#endif
