#ifndef QVINTERNAL_PLATFORM_FRAMEWORKWRAPPER_H
#define QVINTERNAL_PLATFORM_FRAMEWORKWRAPPER_H

#include <cstdint>
#include <map>
#include <string>

// The platform half of the framework on Linux: device facts and the desktop's stand-ins for the
// system services. Answers that come later go through the native callback road with the receiver
// and callback identifiers given; a receiver of 0 gets no answer.
class FrameworkWrapper {
public:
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
    // Window width and height in points.
    static void getScreenSize(float* width, float* height);

    // The text under `key` of backend data, or the default when absent; the number forms read a
    // leading number (0 without one), the bool form a leading Y, T or non-zero digit.
    static std::string getStringProperty(const std::string& key, const Dictionary& data, const std::string& defaultValue);
    static int getIntegerProperty(const std::string& key, const Dictionary& data, int defaultValue);
    static long long getLongProperty(const std::string& key, const Dictionary& data, long long defaultValue);
    static float getFloatProperty(const std::string& key, const Dictionary& data, float defaultValue);
    static bool getBooleanProperty(const std::string& key, const Dictionary& data, bool defaultValue);

    // The backend data handed over between FrameworkWrapper_initDictionary and _clearDictionary;
    // null outside that span.
    static const Dictionary* getTempBackendData();
};

// Device facts: the application's, read from the system (uname, /proc/meminfo, the locale
// variables) and the writable folder.
void FrameworkWrapper_startup();
std::string FrameworkWrapper_getDeviceName();
std::string FrameworkWrapper_getVendorName();
std::string FrameworkWrapper_getPackageName();
std::string FrameworkWrapper_getVersionNumber();
// Kept in the user defaults under "userIdentifier", made on first use.
std::string FrameworkWrapper_getUniqueInstallationID();
// 36 characters, upper-case hexadecimal digits and hyphens.
std::string FrameworkWrapper_getRandomUUID();
// Language "_" country from LC_ALL, LC_MESSAGES or LANG; "en_US" when no country can be found.
std::string FrameworkWrapper_getCurrentLocale();
int FrameworkWrapper_getDisplayDensity();
float FrameworkWrapper_getCanvasScaleFactor();
int64_t FrameworkWrapper_getMemorySize();
std::string FrameworkWrapper_getExternalStorageDirectory();
int FrameworkWrapper_getSDKVersion();
float FrameworkWrapper_getSafeAreaInsetBottom();
// 0 when the system's version equals `version`, 1 when the system is newer, -1 when older.
int FrameworkWrapper_compareSDKVersion(const char* version);

// User interface.
void FrameworkWrapper_displaySystemDialog(int receiverId, int callbackId, const char* title, const char* message,
                                          const char* defaultButton, const char* cancelButton);
void FrameworkWrapper_displayToast(const char* text, int duration);
void FrameworkWrapper_setKeepScreenOn(bool keepOn);
void FrameworkWrapper_showStatusBar(bool show);
void FrameworkWrapper_openURL(const char* url);
void FrameworkWrapper_openRateMe(const char* appIdentifier);
void FrameworkWrapper_vibrate(double seconds);
bool FrameworkWrapper_isVibraSupported();
std::string FrameworkWrapper_formatTimestampToLocalizedDate(int64_t seconds);
std::string FrameworkWrapper_formatTimestampToLocalizedDateLong(int64_t seconds);
int FrameworkWrapper_getViewState();
std::string FrameworkWrapper_getTempDirectory();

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

// Backend data handed to the platform side.
void FrameworkWrapper_initDictionary();
void FrameworkWrapper_insertInDictionary(const char* key, const char* value);
void FrameworkWrapper_clearDictionary();

#endif
