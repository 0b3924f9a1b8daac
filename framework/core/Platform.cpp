/*
 * Caches what the platform wrapper reports about the device, keeps the framework's settings
 * dictionary in memory, and forwards requests to the FrameworkWrapper functions.
 * onStartApplication has to run first: until then the cached getters return their initial values
 * and the settings calls have no dictionary to work on. Requests that expect an answer carry a
 * receiver and a callback identifier through to the wrapper. Two methods differ: saveToGallery
 * sets up its own receiver, and requestPermission answers itself through NativeMessageHandler. The
 * cached state is static and has no lock.
 */
#include "framework/core/Platform.h"

#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTImage.h"
#include "framework/core/LambdaReceiver.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/platform/FrameworkWrapper.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace qvinternal {

std::string Platform::sPackageName;
std::string Platform::sVersionNumber;
std::string Platform::sVendorName;
std::string Platform::sComputerName;
std::string Platform::sModelName;
int32_t Platform::sDisplayDensity = 0;
int64_t Platform::sSystemMemory = 0;
int32_t Platform::sSdkVersion = 0;
// Starts at 1 rather than 0, so scaling by it before start-up changes nothing.
float Platform::sCanvasScaleFactor = 1.0f;
float Platform::sSafeAreaInsetBottom = 0.0f;
std::string Platform::sExternalStorageDirectory;
std::string Platform::sExternalImageDirectory;
std::string Platform::sInstallationId;
std::string Platform::sConfigurationPath;
// Holds one reference between start and close and is null outside that time, so each settings
// method checks it before use.
kite::KTDictionary* Platform::sConfigurationData = nullptr;
int32_t Platform::sSupportedFeatures = 0;

namespace {
const char* const kConfigurationFileName = "framework.plist";
// A bit mask, not a count: 32 has the single bit 0x20 set.
const int32_t kSupportedFeatures = 32;
}  // namespace

// Can run again: the facts are read anew and the dictionary is reloaded from the file, so settings
// changed since the last saveConfiguration are dropped.
void Platform::onStartApplication()
{
    FrameworkWrapper_startup();
    sPackageName = FrameworkWrapper_getPackageName();
    sVersionNumber = FrameworkWrapper_getVersionNumber();
    sVendorName = FrameworkWrapper_getVendorName();
    sComputerName = FrameworkWrapper_getComputerName();
    sModelName = FrameworkWrapper_getDeviceName();
    sDisplayDensity = FrameworkWrapper_getDisplayDensity();
    sSystemMemory = FrameworkWrapper_getMemorySize();
    sSdkVersion = FrameworkWrapper_getSDKVersion();
    sCanvasScaleFactor = FrameworkWrapper_getCanvasScaleFactor();
    sSafeAreaInsetBottom = FrameworkWrapper_getSafeAreaInsetBottom();
    sExternalStorageDirectory = FrameworkWrapper_getExternalStorageDirectory();
    // The image folder is the storage folder on this platform.
    sExternalImageDirectory = FrameworkWrapper_getExternalStorageDirectory();

    kite::KTFileUtils* fileUtils = kite::KTFileUtils::sharedFileUtils();
    // The name is appended without a separator, so the writable path has to end in a slash.
    sConfigurationPath = fileUtils->getWritablePath() + kConfigurationFileName;
    if (sConfigurationData != nullptr) {
        sConfigurationData->release();
    }
    sConfigurationData = kite::KTDictionary::createWithContentsOfFile(sConfigurationPath.c_str());
    // When the load yields nothing, an empty dictionary takes its place, so that later settings
    // have somewhere to go.
    if (sConfigurationData == nullptr) {
        sConfigurationData = kite::KTDictionary::create();
    }
    // This is the reference that onCloseApplication, or a repeated start, gives back. Without it
    // those releases would be one too many.
    sConfigurationData->retain();

    sInstallationId = FrameworkWrapper_getUniqueInstallationID();
    saveConfiguration();
    // Set last: up to here the mask is 0 and isFeatureSupported answers false for every feature.
    sSupportedFeatures = kSupportedFeatures;
}

// Pausing saves nothing; settings changed since the last saveConfiguration exist only in memory.
void Platform::onPauseApplication() {}

void Platform::onResumeApplication() {}

void Platform::onCloseApplication()
{
    if (sConfigurationData != nullptr) {
        sConfigurationData->release();
        // With the pointer null, late calls stay harmless: reads return their default, and writes
        // and saves do nothing.
        sConfigurationData = nullptr;
    }
}

void Platform::saveConfiguration()
{
    if (sConfigurationData != nullptr) {
        sConfigurationData->writeToFile(sConfigurationPath.c_str());
    }
}

std::string Platform::getConfigurationKey(const std::string& key, const std::string& defaultValue)
{
    if (sConfigurationData == nullptr) {
        return defaultValue;
    }
    // The cast gives null both for an absent key and for a value that is not a string, so either
    // one is replaced by the default. A read can therefore change the dictionary: after asking for
    // a missing key with default "1", asking again with default "0" still returns "1".
    auto* value = dynamic_cast<kite::KTString*>(sConfigurationData->objectForKey(key));
    if (value == nullptr) {
        setConfigurationKey(key, defaultValue);
        return defaultValue;
    }
    return value->getString();
}

void Platform::setConfigurationKey(const std::string& key, const std::string& value)
{
    if (sConfigurationData != nullptr) {
        sConfigurationData->setObject(kite::KTString::create(value), key);
    }
}

bool Platform::createDictory(const std::string& path)
{
    // Each slash ends one prefix, so parents are made before their children: "a/b/c.txt" makes "a"
    // and then "a/b", while "a/b/" makes the same two. A leading slash gives an empty prefix,
    // which is skipped.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (prefix.empty() || prefix == "/") {
            continue;
        }
        // A folder that already exists counts as made. On any other error the folders created so
        // far stay behind.
        if (mkdir(prefix.c_str(), 0775) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

int Platform::getPlatform()
{
    return qvutil::Framework::PLATFORM_LINUX;
}

std::string Platform::getRandomUUID()
{
    return FrameworkWrapper_getRandomUUID();
}

std::string Platform::getCurrentLocale()
{
    return FrameworkWrapper_getCurrentLocale();
}

void Platform::setPreferredLanguage(const std::string& language)
{
    FrameworkWrapper_setPreferredLanguage(language);
}

bool Platform::isFeatureSupported(qvutil::Framework::Feature feature)
{
    // One shared bit is enough, so a value combining several features passes as soon as one of
    // them is supported.
    return (static_cast<int32_t>(feature) & sSupportedFeatures) != 0;
}

int Platform::compareSDKVersion(const std::string& version)
{
    return FrameworkWrapper_compareSDKVersion(version.c_str());
}

bool Platform::isVibraSupported()
{
    return FrameworkWrapper_isVibraSupported();
}

namespace {

// The cast cuts towards zero: 1.9 seconds becomes 1, and half a second before the epoch becomes 0.
int64_t wholeSeconds(qvutil::Framework::TimePoint time)
{
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

}  // namespace

void Platform::setKeepScreenOn(bool keepOn)
{
    FrameworkWrapper_setKeepScreenOn(keepOn);
}

void Platform::displaySystemDialog(int receiverId, int callbackId, const std::string& title, const std::string& message,
                                   const std::string& positiveButton, const std::string& negativeButton)
{
    // The text pointers are valid only during this call; whatever is needed until the answer has
    // to be copied by the wrapper.
    FrameworkWrapper_displaySystemDialog(receiverId, callbackId, title.c_str(), message.c_str(), positiveButton.c_str(),
                                         negativeButton.c_str());
}

void Platform::displayToast(const std::string& text, qvutil::Framework::ToastDuration duration)
{
    FrameworkWrapper_displayToast(text.c_str(), duration);
}

void Platform::openURL(const std::string& url)
{
    FrameworkWrapper_openURL(url.c_str());
}

void Platform::openRateMe(const std::string& text)
{
    FrameworkWrapper_openRateMe(text.c_str());
}

void Platform::httpGetRequest(int receiverId, int callbackId, const std::string& url)
{
    FrameworkWrapper_httpGetRequest(receiverId, callbackId, url.c_str());
}

std::string Platform::getNotificationData()
{
    return FrameworkWrapper_getNotificationData();
}

void Platform::requestNotificationPermission()
{
    FrameworkWrapper_requestNotificationPermission();
}

void Platform::scheduleNotification(const std::string& title, const std::string& text, const std::string& soundName,
                                    const std::string& extra, bool incrementBadge, int delaySeconds,
                                    const std::string& data)
{
    FrameworkWrapper_scheduleSystemNotification(title.c_str(), text.c_str(), soundName.c_str(), extra.c_str(),
                                                incrementBadge, delaySeconds, data.c_str());
}

void Platform::removeAllNotifications()
{
    FrameworkWrapper_removeAllSystemNotifications();
}

bool Platform::hasPendingNotification()
{
    return FrameworkWrapper_hasPendingNotification();
}

void Platform::vibrate(float seconds)
{
    FrameworkWrapper_vibrate(seconds);
}

void Platform::showNewsPage(int receiverId, int callbackId, std::string platformWord, std::string baseAddress)
{
    FrameworkWrapper_showNewsPage(receiverId, callbackId, platformWord.c_str(), baseAddress.c_str());
}

void Platform::checkNewsItems(int receiverId, int callbackId, std::string platformWord, std::string baseAddress)
{
    FrameworkWrapper_checkNewsItems(receiverId, callbackId, platformWord.c_str(), baseAddress.c_str());
}

void Platform::share(const std::string& title, const std::string& message, const std::string& imagePath)
{
    // Receiver 0 means nobody, which is why no answer follows.
    FrameworkWrapper_share(0, 0, title.c_str(), message.c_str(), imagePath.c_str());
}

void Platform::updateDeviceGallery(const std::string&) {}

// The image must not be null. The caller's reference passes to the lambda below, which keeps the
// pixels alive until the answer arrives, so the caller must not release it as well.
void Platform::saveToGallery(const std::string& albumName, const std::string& fileName, kite::KTImage* image,
                             std::function<void(bool, std::string)> callback)
{
    int receiverId = LambdaReceiver::sharedInstance()->getReceiverId();
    // Registered even without a callback: the adapter frees the image when the answer comes.
    int callbackId = LambdaReceiver::createReceiver(
        [callback, image](std::vector<std::string> arguments, unsigned long, char*) {
            if (callback) {
                // Only the exact text "1" counts as success. The arguments {"1", "a.png"} give
                // (true, "a.png"); an empty list gives (false, "").
                callback(!arguments.empty() && arguments[0] == "1", arguments.size() > 1 ? arguments[1] : std::string());
            }
            image->release();
            return false;
        },
        true);
    // The engine's image keeps four bytes a pixel.
    unsigned long byteLength = static_cast<unsigned long>(image->getWidth()) * image->getHeight() * 4;
    // The length must agree with the width, height and depth passed along: 100 by 50 pixels make
    // 100 * 50 * 4 = 20000 bytes. Widening the first factor keeps the product out of int
    // arithmetic.
    FrameworkWrapper_saveToGalleryWithRawData(receiverId, callbackId, image->getData(), byteLength, image->getWidth(),
                                              image->getHeight(), 32, albumName.c_str(), fileName.c_str());
}

// Agrees with requestPermission, which grants whatever is asked.
bool Platform::checkPermission(const std::string&)
{
    return true;
}

void Platform::requestPermission(int receiverId, int callbackId, const std::string& permission, const std::string&)
{
    // Going through the handler delivers the answer in a later frame instead of inside this call,
    // so callers see the same order as with a real prompt. There are no bytes to hand over, hence
    // 0 and null.
    NativeMessageHandler::fireNativeCallback(receiverId, callbackId, "", {permission, "1"}, 0, nullptr);
}

std::string Platform::formatTimestampToLocalizedDate(qvutil::Framework::TimePoint time)
{
    return FrameworkWrapper_formatTimestampToLocalizedDate(wholeSeconds(time));
}

std::string Platform::formatTimestampToLocalizedDateLong(qvutil::Framework::TimePoint time)
{
    return FrameworkWrapper_formatTimestampToLocalizedDateLong(wholeSeconds(time));
}

bool Platform::hasTrackingAuth()
{
    return FrameworkWrapper_hasTrackingAuth();
}

void Platform::requestTrackingAuth()
{
    FrameworkWrapper_requestTrackingAuth();
}

bool Platform::hasRequestedTrackingAuth()
{
    return FrameworkWrapper_hasRequestedTrackingAuth();
}

}  // namespace qvinternal
