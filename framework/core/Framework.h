#pragma once

#include "engine/base/KTGeometry.h"
#include "framework/core/Locale.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace kite {
class KTNode;
class KTRenderTexture;
}  // namespace kite

namespace qvutil {

class KTData;

// The framework's static entry points: start-up, the per-frame update pump and the queue that
// brings work from any thread onto the GL thread.
class Framework {
public:
    // Platform numbers of the module configuration; PLATFORM_ALL matches every platform.
    enum Platform {
        PLATFORM_ANDROID = 1,
        PLATFORM_IOS = 2,
        PLATFORM_WP8 = 3,
        PLATFORM_WINRT = 4,
        PLATFORM_LINUX = 5,
        PLATFORM_ALL = 9,
    };
    // A single feature bit; the platform layer holds the supported set.
    enum Feature : int32_t {};

    Framework() = delete;

    // Brings the framework up: platform layer, queue, plugins and backend types, native message
    // handler. Only the first call in the process does anything.
    static void startup();
    // Releases the framework's singletons, last made first, and closes the platform layer. Runs
    // before static destruction, so no singleton outlives what it uses.
    static void shutdown();
    // The platform this system runs on (PLATFORM_LINUX).
    static int getPlatform();

    // The per-frame work, on the GL thread once per unpaused frame: the functions queued until
    // now in queue order, then the input hook, then the sound hook.
    static void processFrameworkUpdates();
    // Queues `fn` to run on the GL thread in the next frame; callable from any thread.
    static void runOnGLThread(std::function<void()> fn);
    // Per-frame hooks; an empty function clears one.
    static void setSoundUpdateFunction(std::function<void()> fn);
    static void setInputUpdateFunction(std::function<void()> fn);

    // Passed to the platform unchanged: 1 shows a toast for 5 s, anything else for 3 s.
    enum ToastDuration : int32_t { TOAST_SHORT = 0, TOAST_LONG = 1 };
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    // Device and application facts.
    static std::string getPackageName();
    static std::string getVersionNumber();
    static std::string getUniqueInstallationID();
    static std::string getRandomUUID();
    static std::string getVendorName();
    static std::string getDeviceName();
    // The name the owner gave the computer, for texts a player reads (the model name is a machine
    // identifier such as "x86_64").
    static std::string getComputerName();
    static Locale getCurrentLocale();
    // The language the player chose over the environment's ("de", "ru", "en"); "" goes back to the
    // environment's. The locale, the string table and the date formats follow it.
    static void setPreferredLanguage(const std::string& language);
    static std::string getExternalStorageDirectory();
    static int getDisplayDensity();
    static int64_t getMemorySize();
    static int getSDKVersion();
    static int compareSDKVersion(const std::string& version);
    static float getCanvasScaleFactor();
    static float getSafeAreaInsetBottom();
    static int getViewState();
    static bool isFeatureSupported(Feature feature);
    // Copyright, vendor, application name, support address and version, the extra text, then the
    // disclaimers of the registered plugins.
    static std::string getDefaultInfoText(const std::string& extraText);

    // Requests without an answer
    static void setKeepScreenOn(bool keepOn);
    static void displayToast(const std::string& text, ToastDuration duration);
    static void openURL(const std::string& url);
    static void openRateMe(const std::string& text);
    static void share(const std::string& title, const std::string& message, const std::string& imagePath);
    static void requestNotificationPermission();
    static void scheduleNotification(const std::string& title, const std::string& text, const std::string& soundName,
                                     const std::string& extra, bool incrementBadge, int delaySeconds,
                                     const std::string& data);
    // The short form never raises the badge; `flag` has no effect.
    static void scheduleNotification(const std::string& title, const std::string& text, int delaySeconds,
                                     const std::string& data, bool flag);
    static void removeAllNotifications();
    static bool hasPendingNotification();
    static std::string getNotificationData();
    static bool isVibraSupported();
    static void vibrate(float duration);
    static bool hasTrackingAuth();
    static void requestTrackingAuth();
    static bool hasRequestedTrackingAuth();
    static std::string formatTimestampToLocalizedDate(TimePoint time);
    static std::string formatTimestampToLocalizedDateLong(TimePoint time);
    static bool checkPermission(const std::string& permission);
    static void updateDeviceGallery(const std::string& path);
    static void displayTripletGDPRDialog();
    static bool getGDPRGeneralConsent();
    static void setAdsRequired(bool required);
    static void setHasRewardedAds(bool hasRewardedAds);
    static void setUseOldConsentHandling(bool useOld);
    static bool getAdsRequired();
    static void openAppDetailsSettings();
    static void updateLiveTiles(kite::KTNode* large, kite::KTNode* medium, const std::string& text, bool flag);
    static kite::KTSize getLargeLiveTileSize();
    static kite::KTSize getMediumLiveTileSize();

    // Requests answered on the GL thread, in a frame after the answer; an empty function asks for no answer.
    static void displaySystemDialog(const std::string& title, const std::string& message);
    static void displaySystemDialog(const std::string& title, const std::string& message,
                                    const std::string& positiveButton, std::function<void()> onPositive);
    static void displaySystemDialog(const std::string& title, const std::string& message,
                                    const std::string& positiveButton, std::function<void()> onPositive,
                                    const std::string& negativeButton, std::function<void()> onNegative);
    static void displayGDPRDialog(bool first, bool second, std::function<void(bool)> onResult);
    // `onResult(status, body)`: status 0 when the request failed; the body is autoreleased.
    static void httpGetRequest(const std::string& url, std::function<void(int, KTData*)> onResult);
    static void checkNewsItems(std::function<void(int, int)> onResult, const std::string& platformWord,
                               const std::string& baseAddress);
    static void showNewsPage(std::function<void()> onClosed, const std::string& platformWord,
                             const std::string& baseAddress);
    static void saveToGallery(kite::KTRenderTexture* texture, const std::string& albumName, const std::string& fileName,
                              std::function<void(bool, std::string)> onResult);
    static void requestPermission(const std::string& permission, const std::string& rationale,
                                  std::function<void(std::string, bool)> onResult);
};

}  // namespace qvutil

extern "C" {
void qvutil_framework_startup();
void qvutil_framework_shutdown();
void qvutil_process_framework_updates();
void qvutil_run_testsuite();
}
