#pragma once

#include "framework/core/Framework.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kite {
class KTDictionary;
class KTImage;
}  // namespace kite

namespace qvinternal {

// The engine-side half of the framework's platform access: the device facts cached at start-up,
// the framework's settings dictionary "framework.plist" in the writable folder and the feature flags.
class Platform {
public:
    Platform() = delete;

    // Reads the device facts, loads (or starts) the settings dictionary and writes it back.
    static void onStartApplication();
    static void onPauseApplication();
    static void onResumeApplication();
    // Releases the settings dictionary without writing it.
    static void onCloseApplication();
    static void saveConfiguration();

    // The text under the key; an absent key (or one without text) takes the default, in memory.
    static std::string getConfigurationKey(const std::string& key, const std::string& defaultValue);
    static void setConfigurationKey(const std::string& key, const std::string& value);
    // Creates every folder named by the path up to each '/'; what follows the last '/' is not made.
    static bool createDictory(const std::string& path);

    static const std::string& getPackageName() { return sPackageName; }
    static const std::string& getVersionNumber() { return sVersionNumber; }
    static const std::string& getUniqueInstallationID() { return sInstallationId; }
    static const std::string& getVendorName() { return sVendorName; }
    static const std::string& getComputerName() { return sComputerName; }
    static const std::string& getModelName() { return sModelName; }
    static const std::string& getExternalStorageDirectory() { return sExternalStorageDirectory; }
    static const std::string& getExternalImageDirectory() { return sExternalImageDirectory; }
    static int getDisplayDensity() { return sDisplayDensity; }
    static float getCanvasScaleFactor() { return sCanvasScaleFactor; }
    static int64_t getSystemMemory() { return sSystemMemory; }
    static int getSDKVersion() { return sSdkVersion; }
    static float getSafeAreaInsetBottom() { return sSafeAreaInsetBottom; }
    static int getPlatform();
    static std::string getRandomUUID();
    static std::string getCurrentLocale();
    static void setPreferredLanguage(const std::string& language);
    static bool isFeatureSupported(qvutil::Framework::Feature feature);
    static int compareSDKVersion(const std::string& version);
    static bool isVibraSupported();
    static const std::string& getConfigurationPath() { return sConfigurationPath; }

    // Requests, forwarded to the platform wrapper; answers come to the receiver and callback given.
    static void setKeepScreenOn(bool keepOn);
    // The answer is "1" for the positive button, "0" for the negative one.
    static void displaySystemDialog(int receiverId, int callbackId, const std::string& title,
                                    const std::string& message, const std::string& positiveButton,
                                    const std::string& negativeButton);
    static void displayToast(const std::string& text, qvutil::Framework::ToastDuration duration);
    static void openURL(const std::string& url);
    static void openRateMe(const std::string& text);
    // The answer: the HTTP status as decimal text and the body as data.
    static void httpGetRequest(int receiverId, int callbackId, const std::string& url);
    static std::string getNotificationData();
    static void requestNotificationPermission();
    static void scheduleNotification(const std::string& title, const std::string& text, const std::string& soundName,
                                     const std::string& extra, bool incrementBadge, int delaySeconds,
                                     const std::string& data);
    static void removeAllNotifications();
    static bool hasPendingNotification();
    static void vibrate(float seconds);
    static void showNewsPage(int receiverId, int callbackId, std::string platformWord, std::string baseAddress);
    // The answer: the counts of new items and of updates as decimal texts.
    static void checkNewsItems(int receiverId, int callbackId, std::string platformWord, std::string baseAddress);
    // No answer.
    static void share(const std::string& title, const std::string& message, const std::string& imagePath);
    static void updateDeviceGallery(const std::string& path);
    // Saves the image's pixels (rows top to bottom) to the gallery; `callback` gets whether it
    // worked and where, on the GL thread. Takes the image and releases it after the answer.
    static void saveToGallery(const std::string& albumName, const std::string& fileName, kite::KTImage* image,
                              std::function<void(bool, std::string)> callback);
    static bool checkPermission(const std::string& permission);
    // Granted at once: answers with the permission's name and "1".
    static void requestPermission(int receiverId, int callbackId, const std::string& permission,
                                  const std::string& rationale);
    static std::string formatTimestampToLocalizedDate(qvutil::Framework::TimePoint time);
    static std::string formatTimestampToLocalizedDateLong(qvutil::Framework::TimePoint time);
    static bool hasTrackingAuth();
    static void requestTrackingAuth();
    static bool hasRequestedTrackingAuth();

private:
    static std::string sPackageName;
    static std::string sVersionNumber;
    static std::string sVendorName;
    static std::string sComputerName;
    static std::string sModelName;
    static int32_t sDisplayDensity;
    static int64_t sSystemMemory;
    static int32_t sSdkVersion;
    static float sCanvasScaleFactor;
    static float sSafeAreaInsetBottom;
    static std::string sExternalStorageDirectory;
    static std::string sExternalImageDirectory;
    static std::string sInstallationId;
    static std::string sConfigurationPath;
    static kite::KTDictionary* sConfigurationData;
    static int32_t sSupportedFeatures;
};

}  // namespace qvinternal
