#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace kite {
class KTNode;
}

// The framework's reach into the device. Each plain function FrameworkWrapper_<operation> does one
// platform operation; texts come in as zero-terminated UTF-8 and go out as std::string. Answers that
// come later travel the native callback road (qvinternal::NativeMessageHandler).

// The backend data handed to a platform backend while its module is made (see
// FrameworkWrapper_initDictionary); the platform backends read it there.
class FrameworkWrapper {
public:
    FrameworkWrapper() = delete;

    using Dictionary = std::map<std::string, std::string>;

    // The native log at levels 0 (verbose) to 4 (error).
    static void logVerbose(const std::string& text);
    static void logDebug(const std::string& text);
    static void logInfo(const std::string& text);
    static void logWarning(const std::string& text);
    static void logError(const std::string& text);

    static bool isRunningOnMainThread();
    // "UI Thread" on the main thread, else a description of the current thread.
    static std::string getThreadInfo();
    static double getScreenScale();
    // Window width and height in points, the larger side as the width.
    static void getScreenSize(float* width, float* height);

    // The text under `key` of backend data, or the default when absent; the number forms read a
    // leading number (0 without one), the bool form a leading Y, T or non-zero digit.
    static std::string getStringProperty(const std::string& key, const Dictionary& data, const std::string& defaultValue);
    static int getIntegerProperty(const std::string& key, const Dictionary& data, int defaultValue);
    static long long getLongProperty(const std::string& key, const Dictionary& data, long long defaultValue);
    static float getFloatProperty(const std::string& key, const Dictionary& data, float defaultValue);
    static bool getBooleanProperty(const std::string& key, const Dictionary& data, bool defaultValue);

    // The temporary backend-data dictionary; null outside FrameworkWrapper_initDictionary and
    // FrameworkWrapper_clearDictionary.
    static const std::map<std::string, std::string>* getTempBackendData();

    // Puts `view` in the top layer: drawn after the notification node, its touch handlers served
    // before the game's (by their priority). The layer is made on first use and kept. GL thread only.
    static void addSubView(kite::KTNode* view);
};

// Text conversion for the bridge functions of the services' platform halves.
class FrameworkWrapperInterop {
public:
    FrameworkWrapperInterop() = delete;

    // A null text becomes the empty one.
    static std::string generateNSStringFromCString(const char* text);
};

// Device facts.
void FrameworkWrapper_startup();
std::string FrameworkWrapper_getPackageName();
std::string FrameworkWrapper_getVersionNumber();
std::string FrameworkWrapper_getVendorName();
std::string FrameworkWrapper_getDeviceName();
std::string FrameworkWrapper_getComputerName();
int FrameworkWrapper_getDisplayDensity();
int64_t FrameworkWrapper_getMemorySize();
int FrameworkWrapper_getSDKVersion();
float FrameworkWrapper_getCanvasScaleFactor();
float FrameworkWrapper_getSafeAreaInsetBottom();
std::string FrameworkWrapper_getExternalStorageDirectory();
std::string FrameworkWrapper_getUniqueInstallationID();
std::string FrameworkWrapper_getRandomUUID();
// "language_COUNTRY" of the player's choice or else of the environment (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG); "en_US" when neither names one.
std::string FrameworkWrapper_getCurrentLocale();
// A language chosen over the environment's; "" clears the choice.
void FrameworkWrapper_setPreferredLanguage(const std::string& language);
int FrameworkWrapper_compareSDKVersion(const char* version);
std::string FrameworkWrapper_getTempDirectory();
int FrameworkWrapper_getViewState();
bool FrameworkWrapper_isVibraSupported();

// The temporary backend-data dictionary.
void FrameworkWrapper_initDictionary();
void FrameworkWrapper_insertInDictionary(const char* key, const char* value);
void FrameworkWrapper_clearDictionary();

// User interface.
void FrameworkWrapper_displaySystemDialog(int receiverId, int callbackId, const char* title, const char* message,
                                          const char* defaultButton, const char* cancelButton);
void FrameworkWrapper_displayToast(const char* text, int duration);
void FrameworkWrapper_setKeepScreenOn(bool keepOn);
void FrameworkWrapper_showStatusBar(bool show);
void FrameworkWrapper_openURL(const char* url);
void FrameworkWrapper_openRateMe(const char* appIdentifier);
void FrameworkWrapper_vibrate(double seconds);
std::string FrameworkWrapper_formatTimestampToLocalizedDate(int64_t seconds);
std::string FrameworkWrapper_formatTimestampToLocalizedDateLong(int64_t seconds);

// Local notifications.
void FrameworkWrapper_requestNotificationPermission();
void FrameworkWrapper_scheduleSystemNotification(const char* title, const char* message, const char* soundName,
                                                 const char* extra, bool badge, int delaySeconds, const char* data);
void FrameworkWrapper_removeAllSystemNotifications();
bool FrameworkWrapper_hasPendingNotification();
// Empty when the application was not started from a notification.
std::string FrameworkWrapper_getNotificationData();

// Web requests: answered with the status as decimal text and the body bytes.
void FrameworkWrapper_httpGetRequest(int receiverId, int callbackId, const char* url);
void FrameworkWrapper_httpRequest(int receiverId, int callbackId, const char* url, const char* method, long bodyLength,
                                  const char* body, bool sendBackendDataAsHeaders);

// News page.
std::string FrameworkWrapper_getNewsPageUrl(const char* baseAddress, const char* platformWord);
void FrameworkWrapper_checkNewsItems(int receiverId, int callbackId, const char* platformWord, const char* baseAddress);
void FrameworkWrapper_showNewsPage(int receiverId, int callbackId, const char* platformWord, const char* baseAddress);

// Sharing and the photo gallery.
void FrameworkWrapper_share(int receiverId, int callbackId, const char* title, const char* message,
                            const char* imagePath);
void FrameworkWrapper_saveToGalleryWithRawData(int receiverId, int callbackId, const unsigned char* pixels,
                                               unsigned long byteCount, int width, int height, int bitsPerPixel,
                                               const char* albumName, const char* fileName);
void FrameworkWrapper_saveToGalleryWithData(int receiverId, int callbackId, const unsigned char* bytes,
                                            unsigned long byteCount, const char* albumName, const char* fileName);
void FrameworkWrapper_saveToGalleryWithFile(int receiverId, int callbackId, const char* path, const char* albumName,
                                            const char* fileName);

// Tracking permission.
bool FrameworkWrapper_hasTrackingAuth();
void FrameworkWrapper_requestTrackingAuth();
bool FrameworkWrapper_hasRequestedTrackingAuth();
