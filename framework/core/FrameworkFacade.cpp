// The facade half of Framework: device facts cached by the platform layer and the platform's system
// services; answers come back through the lambda receiver on the GL thread.
#include "framework/core/Framework.h"

#include "engine/render/KTImage.h"
#include "engine/render/KTRenderTexture.h"
#include "framework/core/KTData.h"
#include "framework/core/LambdaReceiver.h"
#include "framework/core/Language.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/core/Platform.h"
#include "framework/core/PluginDescriptor.h"
#include "framework/core/PluginRegistry.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

namespace qvutil {

namespace {

using Adapter = std::function<bool(std::vector<std::string>, unsigned long, char*)>;


// A decimal text, whole; anything else is unreadable.
bool readInteger(const std::string& text, int* value)
{
    // strtol skips leading white space and reads an empty text as 0 with nothing left over, so
    // both are refused first. The cast keeps isspace defined for bytes above 127.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    // strtol reports overflow through errno but never clears it, so an error left by an earlier
    // call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    long number = strtol(text.c_str(), &end, 10);
    // The end pointer must have reached the terminator: "12" passes, "12x" stops at the x and
    // fails. Where long has 64 bits, 3000000000 parses without an error but doesn't fit an int,
    // hence the range check. On refusal *value is left as it was.
    if (errno != 0 || *end != '\0' || number < INT_MIN || number > INT_MAX) {
        return false;
    }
    *value = static_cast<int>(number);
    return true;
}

// Argument `index` as an integer; 0 when it is missing or unreadable.
int integerArgument(const std::vector<std::string>& arguments, size_t index)
{
    int value = 0;
    // The index is tested before the element is touched. The result can't tell "0" from a missing
    // argument; where that matters, as in the system dialog, readInteger is used directly.
    return index < arguments.size() && readInteger(arguments[index], &value) ? value : 0;
}

// The request pattern: with a function, the lambda receiver and a new callback identifier for its
// adapter; without one, 0 and 0, so that nobody is answered.
std::pair<int, int> registerAdapter(bool hasFunction, Adapter adapter)
{
    // Callers build their adapter even when there is no function to call, and it is dropped here
    // unregistered. That is why most adapters may call their captured function untested: an empty
    // std::function would throw.
    if (!hasFunction) {
        return {0, 0};
    }
    int receiverId = qvinternal::LambdaReceiver::sharedInstance()->getReceiverId();
    // The receiver identifier comes from the shared instance; the callback identifier picks out
    // this adapter. The adapter owns copies of the functions, so the request method may return
    // before the answer comes.
    return {receiverId, qvinternal::LambdaReceiver::createReceiver(std::move(adapter), true)};
}

}  // namespace

// This getter and the ones down to getSafeAreaInsetBottom store nothing here: each call asks the
// platform layer anew, so a value changed there shows at the next call.
std::string Framework::getPackageName()
{
    return qvinternal::Platform::getPackageName();
}

std::string Framework::getVersionNumber()
{
    return qvinternal::Platform::getVersionNumber();
}

std::string Framework::getUniqueInstallationID()
{
    return qvinternal::Platform::getUniqueInstallationID();
}

std::string Framework::getRandomUUID()
{
    return qvinternal::Platform::getRandomUUID();
}

std::string Framework::getVendorName()
{
    return qvinternal::Platform::getVendorName();
}

std::string Framework::getDeviceName()
{
    return qvinternal::Platform::getModelName();
}

std::string Framework::getComputerName()
{
    return qvinternal::Platform::getComputerName();
}

Locale Framework::getCurrentLocale()
{
    return Locale(qvinternal::Platform::getCurrentLocale());
}

void Framework::setPreferredLanguage(const std::string& language)
{
    qvinternal::Platform::setPreferredLanguage(language);
}

std::string Framework::getExternalStorageDirectory()
{
    return qvinternal::Platform::getExternalStorageDirectory();
}

int Framework::getDisplayDensity()
{
    return qvinternal::Platform::getDisplayDensity();
}

int64_t Framework::getMemorySize()
{
    return qvinternal::Platform::getSystemMemory();
}

int Framework::getSDKVersion()
{
    return qvinternal::Platform::getSDKVersion();
}

int Framework::compareSDKVersion(const std::string& version)
{
    return qvinternal::Platform::compareSDKVersion(version);
}

float Framework::getCanvasScaleFactor()
{
    return qvinternal::Platform::getCanvasScaleFactor();
}

float Framework::getSafeAreaInsetBottom()
{
    return qvinternal::Platform::getSafeAreaInsetBottom();
}

int Framework::getViewState()
{
    return 0;
}

bool Framework::isFeatureSupported(Feature feature)
{
    return qvinternal::Platform::isFeatureSupported(feature);
}

// Builds the text block by block, each ending in its own line breaks: version "1.2" gives the line
// "v.1.2" and a blank line below it.
std::string Framework::getDefaultInfoText(const std::string& extraText)
{
    std::string text;
    for (const char* key : {"T_INFO_COPYRIGHT", "T_INFO_VENDOR", "T_APPNAME", "T_INFO_SUPPORT_EMAIL"}) {
        text += Language::getString(key) + "\n";
    }
    text += "v." + getVersionNumber() + "\n\n";
    if (!extraText.empty()) {
        text += extraText + "\n\n";
    }
    bool first = true;
    for (PluginDescriptor* plugin : PluginRegistry::getRegisteredPlugins()) {
        std::string macro = plugin->getDisclaimerMacro();
        // A plugin without a disclaimer is passed over before `first` changes, so it leaves no
        // gap.
        if (macro.empty()) {
            continue;
        }
        // The separator goes before every disclaimer but the first: plugins with macros A, none
        // and B give A's string, a blank line and B's string, with nothing trailing.
        text += (first ? "" : "\n\n") + Language::getString(macro);
        first = false;
    }
    return text;
}

void Framework::setKeepScreenOn(bool keepOn)
{
    qvinternal::Platform::setKeepScreenOn(keepOn);
}

void Framework::displayToast(const std::string& text, ToastDuration duration)
{
    qvinternal::Platform::displayToast(text, duration);
}

void Framework::openURL(const std::string& url)
{
    qvinternal::Platform::openURL(url);
}

void Framework::openRateMe(const std::string& text)
{
    qvinternal::Platform::openRateMe(text);
}

void Framework::share(const std::string& title, const std::string& message, const std::string& imagePath)
{
    qvinternal::Platform::share(title, message, imagePath);
}

void Framework::requestNotificationPermission()
{
    qvinternal::Platform::requestNotificationPermission();
}

void Framework::scheduleNotification(const std::string& title, const std::string& text, const std::string& soundName,
                                     const std::string& extra, bool incrementBadge, int delaySeconds,
                                     const std::string& data)
{
    qvinternal::Platform::scheduleNotification(title, text, soundName, extra, incrementBadge, delaySeconds, data);
}

void Framework::scheduleNotification(const std::string& title, const std::string& text, int delaySeconds,
                                     const std::string& data, bool)
{
    // Seven arguments select the full form above, so this is no recursion.
    scheduleNotification(title, text, "", "", false, delaySeconds, data);
}

void Framework::removeAllNotifications()
{
    qvinternal::Platform::removeAllNotifications();
}

bool Framework::hasPendingNotification()
{
    return qvinternal::Platform::hasPendingNotification();
}

std::string Framework::getNotificationData()
{
    return qvinternal::Platform::getNotificationData();
}

bool Framework::isVibraSupported()
{
    return qvinternal::Platform::isVibraSupported();
}

void Framework::vibrate(float duration)
{
    qvinternal::Platform::vibrate(duration);
}

bool Framework::hasTrackingAuth()
{
    return qvinternal::Platform::hasTrackingAuth();
}

void Framework::requestTrackingAuth()
{
    qvinternal::Platform::requestTrackingAuth();
}

bool Framework::hasRequestedTrackingAuth()
{
    return qvinternal::Platform::hasRequestedTrackingAuth();
}

std::string Framework::formatTimestampToLocalizedDate(TimePoint time)
{
    return qvinternal::Platform::formatTimestampToLocalizedDate(time);
}

std::string Framework::formatTimestampToLocalizedDateLong(TimePoint time)
{
    return qvinternal::Platform::formatTimestampToLocalizedDateLong(time);
}

bool Framework::checkPermission(const std::string& permission)
{
    return qvinternal::Platform::checkPermission(permission);
}

void Framework::updateDeviceGallery(const std::string& path)
{
    qvinternal::Platform::updateDeviceGallery(path);
}

void Framework::displayTripletGDPRDialog() {}

// A constant, in agreement with the yes that displayGDPRDialog delivers; nothing is stored between
// the two.
bool Framework::getGDPRGeneralConsent()
{
    return true;
}

void Framework::setAdsRequired(bool) {}

void Framework::setHasRewardedAds(bool) {}

void Framework::setUseOldConsentHandling(bool) {}

// Stays false whatever setAdsRequired was given, since that setter keeps nothing.
bool Framework::getAdsRequired()
{
    return false;
}

void Framework::openAppDetailsSettings() {}

void Framework::updateLiveTiles(kite::KTNode*, kite::KTNode*, const std::string&, bool) {}

kite::KTSize Framework::getLargeLiveTileSize()
{
    return kite::KTSize(0.0f, 0.0f);
}

kite::KTSize Framework::getMediumLiveTileSize()
{
    return kite::KTSize(0.0f, 0.0f);
}

void Framework::displaySystemDialog(const std::string& title, const std::string& message)
{
    // The identifiers 0 and 0 are what registerAdapter gives for a request without a function. The
    // button text is looked up at each call, so it follows the language in force.
    qvinternal::Platform::displaySystemDialog(0, 0, title, message, Language::getString("T_INFO_OK"), "");
}

void Framework::displaySystemDialog(const std::string& title, const std::string& message,
                                    const std::string& positiveButton, std::function<void()> onPositive)
{
    // nullptr becomes an empty std::function, so an adapter is registered only if onPositive is
    // set, and an answer of 0 then calls nothing.
    displaySystemDialog(title, message, positiveButton, std::move(onPositive), "", nullptr);
}

void Framework::displaySystemDialog(const std::string& title, const std::string& message,
                                    const std::string& positiveButton, std::function<void()> onPositive,
                                    const std::string& negativeButton, std::function<void()> onNegative)
{
    // One function is enough to ask for an answer, so the adapter must test each before calling
    // it.
    bool hasFunction = onPositive || onNegative;
    std::pair<int, int> ids = registerAdapter(hasFunction, [onPositive, onNegative](std::vector<std::string> arguments,
                                                                                      unsigned long, char*) {
        if (arguments.empty()) {
            return false;
        }
        int value = 0;
        // An unreadable answer is dropped here. integerArgument would turn it into 0, the negative
        // button's number, and onNegative would run without that choice having been made.
        if (!readInteger(arguments[0], &value)) {
            return false;
        }
        // "1" runs onPositive and "0" runs onNegative; another number such as 2, or a button whose
        // function is empty, runs nothing.
        if (value == 1 && onPositive) {
            onPositive();
        } else if (value == 0 && onNegative) {
            onNegative();
        }
        return false;
    });
    qvinternal::Platform::displaySystemDialog(ids.first, ids.second, title, message, positiveButton, negativeButton);
}

void Framework::displayGDPRDialog(bool, bool, std::function<void(bool)> onResult)
{
    if (!onResult) {
        return;
    }
    std::pair<int, int> ids = registerAdapter(true, [onResult](std::vector<std::string> arguments, unsigned long, char*) {
        // The "1" fired below passes through integerArgument, compares equal to 1 and calls
        // onResult(true); a missing or unreadable argument would give false.
        onResult(integerArgument(arguments, 0) == 1);
        return false;
    });
    // No consent dialog on this platform: consent is answered at once.
    qvinternal::NativeMessageHandler::fireNativeCallback(ids.first, ids.second, "", {"1"}, 0, nullptr);
}

void Framework::httpGetRequest(const std::string& url, std::function<void(int, KTData*)> onResult)
{
    bool hasFunction = static_cast<bool>(onResult);
    std::pair<int, int> ids = registerAdapter(hasFunction, [onResult](std::vector<std::string> arguments,
                                                                      unsigned long length, char* data) {
        // The body adopts the received bytes without a copy.
        KTData* body = KTData::create(data != nullptr ? length : 0, data, false);
        // A missing or unreadable status becomes 0, the same value as a failed request. A body
        // object is created even without data, then with length 0.
        onResult(integerArgument(arguments, 0), body);
        // True just when received bytes were handed to the body. The other adapters leave the data
        // pointer alone and return false.
        return data != nullptr;
    });
    qvinternal::Platform::httpGetRequest(ids.first, ids.second, url);
}

void Framework::checkNewsItems(std::function<void(int, int)> onResult, const std::string& platformWord,
                               const std::string& baseAddress)
{
    bool hasFunction = static_cast<bool>(onResult);
    std::pair<int, int> ids = registerAdapter(hasFunction, [onResult](std::vector<std::string> arguments,
                                                                      unsigned long, char*) {
        // Each number is read by itself: {"3"} calls onResult(3, 0), because the missing second
        // one becomes 0.
        onResult(integerArgument(arguments, 0), integerArgument(arguments, 1));
        return false;
    });
    qvinternal::Platform::checkNewsItems(ids.first, ids.second, platformWord, baseAddress);
}

void Framework::showNewsPage(std::function<void()> onClosed, const std::string& platformWord,
                             const std::string& baseAddress)
{
    bool hasFunction = static_cast<bool>(onClosed);
    std::pair<int, int> ids = registerAdapter(hasFunction, [onClosed](std::vector<std::string>, unsigned long, char*) {
        // The answer's arguments aren't read; its arrival alone counts as the closing.
        onClosed();
        return false;
    });
    qvinternal::Platform::showNewsPage(ids.first, ids.second, platformWord, baseAddress);
}

void Framework::saveToGallery(kite::KTRenderTexture* texture, const std::string& albumName,
                              const std::string& fileName, std::function<void(bool, std::string)> onResult)
{
    kite::KTImage* image = texture != nullptr ? texture->newKTImage(true) : nullptr;
    if (image == nullptr) {
        if (onResult) {
            // The failure is queued, not called from inside this method, so it arrives on the GL
            // thread whichever thread asked. The lambda keeps its own copy of onResult until then.
            runOnGLThread([onResult]() { onResult(false, ""); });
        }
        return;
    }
    qvinternal::Platform::saveToGallery(albumName, fileName, image, std::move(onResult));
}

void Framework::requestPermission(const std::string& permission, const std::string& rationale,
                                  std::function<void(std::string, bool)> onResult)
{
    bool hasFunction = static_cast<bool>(onResult);
    std::pair<int, int> ids = registerAdapter(hasFunction, [onResult](std::vector<std::string> arguments,
                                                                      unsigned long, char*) {
        // The answer {"camera", "1"} calls onResult("camera", true). An empty list gives an empty
        // name and false, since a missing or unreadable second argument counts as 0 and not as a
        // grant.
        onResult(arguments.empty() ? std::string() : arguments[0], integerArgument(arguments, 1) == 1);
        return false;
    });
    // Granted at once on this platform; without a function the answer goes to receiver 0.
    qvinternal::Platform::requestPermission(ids.first, ids.second, permission, rationale);
}

}  // namespace qvutil
