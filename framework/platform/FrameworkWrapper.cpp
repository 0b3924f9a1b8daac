#include "framework/platform/FrameworkWrapper.h"

#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTDevice.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTMessageBox.h"
#include "engine/platform/KTSDLView.h"
#include "engine/platform/KTUserDefault.h"
#include "engine/render/KTImage.h"
#include "framework/core/Framework.h"
#include "framework/core/HttpRequest.h"
#include "framework/core/HttpTransport.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/core/WorkerThread.h"
#include "framework/platform/AppController.h"
#include "framework/platform/GallerySaver.h"
#include "framework/platform/LocalNotifications.h"
#include "framework/platform/Toast.h"
#include "framework/platform/UrlOpener.h"

#include <locale.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace {

const char* const kPackageName = "org.ashvale.game";
const char* const kVersionNumber = "1.0";
const char* const kVendorName = "Linux";
const char* const kUserIdentifierKey = "userIdentifier";
// The phone density: this platform answers every device question with the phone branch.
constexpr int kPhoneDensity = 163;
const char* const kNewsLastViewedKey = "framework.news.lastviewed";
const char* const kNewsLastViewedVersionKey = "framework.news.lastviewed.version";
const char* const kTrackingRequestedKey = "framework.privacy.trackingRequested";
// No news feed is configured by default: the news stays on this machine and counts nothing.
const char* const kNewsEndpoint = "";
const char* const kDefaultNewsPlatform = "linux";
constexpr size_t kMaxNewsAnswerSize = 254;

FrameworkWrapper::Dictionary* sTempBackendData = nullptr;
const std::thread::id sMainThread = std::this_thread::get_id();

std::string textOf(const char* value)
{
    return value != nullptr ? value : "";
}

// Fires the answer of a request; a copy of `bytes` travels with it.
void answer(int receiverId, int callbackId, const std::vector<std::string>& arguments, const std::vector<char>* bytes)
{
    if (receiverId == 0) {
        return;
    }
    unsigned long length = bytes != nullptr ? static_cast<unsigned long>(bytes->size()) : 0;
    char* data = nullptr;
    if (length > 0) {
        data = new char[length];
        memcpy(data, bytes->data(), length);
    }
    qvinternal::NativeMessageHandler::fireNativeCallback(receiverId, callbackId, "", arguments, length, data);
}

void answerHttp(int receiverId, int callbackId, const qvutil::HttpRequest::Result& result)
{
    answer(receiverId, callbackId, {std::to_string(result.getHttpStatusCode())}, result.getData().get());
}

bool leadingBool(const std::string& value)
{
    size_t i = value.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) {
        return false;
    }
    if (value[i] == '+' || value[i] == '-') {
        ++i;
    }
    while (i < value.size() && value[i] == '0') {
        ++i;
    }
    if (i == value.size()) {
        return false;
    }
    char c = value[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string percentEncoded(const std::string& value)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

// The time in the user's own time-format conventions (LC_TIME), the C conventions when those cannot be had.
std::string formatLocalTime(int64_t seconds, const char* format)
{
    time_t when = static_cast<time_t>(seconds);
    tm local{};
    localtime_r(&when, &local);
    locale_t userLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    locale_t previous = userLocale != static_cast<locale_t>(0) ? uselocale(userLocale) : static_cast<locale_t>(0);
    char buffer[256];
    size_t length = strftime(buffer, sizeof(buffer), format, &local);
    if (userLocale != static_cast<locale_t>(0)) {
        uselocale(previous);
        freelocale(userLocale);
    }
    std::string text(buffer, length);
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

kite::KTDictionary* notificationData()
{
    AppController* controller = AppController::sharedInstance();
    return controller != nullptr ? controller->getNotificationData() : nullptr;
}

// The number of the last `"name" : "digits"` in `body` (blanks allowed around the colon), 0 when
// there is none.
int lastCount(const std::string& body, const std::string& name)
{
    const std::string quotedName = "\"" + name + "\"";
    int count = 0;
    for (size_t at = body.find(quotedName); at != std::string::npos; at = body.find(quotedName, at + 1)) {
        size_t i = body.find_first_not_of(" \t\r\n\f\v", at + quotedName.size());
        if (i == std::string::npos || body[i] != ':') {
            continue;
        }
        i = body.find_first_not_of(" \t\r\n\f\v", i + 1);
        if (i == std::string::npos || body[i] != '"') {
            continue;
        }
        size_t digitsEnd = body.find_first_not_of("0123456789", i + 1);
        if (digitsEnd == i + 1 || digitsEnd == std::string::npos || body[digitsEnd] != '"') {
            continue;
        }
        count = atoi(body.substr(i + 1, digitsEnd - i - 1).c_str());
    }
    return count;
}

void saveImageToGallery(int receiverId, int callbackId, kite::KTImage* image, const char* fileName)
{
    // The image keeps four bytes a pixel.
    unsigned long byteCount = static_cast<unsigned long>(image->getWidth()) * image->getHeight() * 4;
    std::string path;
    bool saved = qvinternal::GallerySaver::saveRawPixels(image->getData(), byteCount, image->getWidth(),
                                                         image->getHeight(), 32, textOf(fileName), &path);
    answer(receiverId, callbackId, {saved ? "1" : "0", path}, nullptr);
}

// The first locale variable that names a language, in the order the C library reads them.
std::string localeVariable()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(name);
        if (value != nullptr && value[0] != '\0' && strcmp(value, "C") != 0 && strcmp(value, "POSIX") != 0) {
            return value;
        }
    }
    return std::string();
}

// "de_AT.UTF-8@euro" gives de and AT; a script modifier picks the Chinese country.
void splitLocale(const std::string& text, std::string* language, std::string* country)
{
    std::string::size_type end = text.find_first_of(".@");
    std::string name = text.substr(0, end);
    std::string::size_type separator = name.find_first_of("_-");
    *language = name.substr(0, separator);
    *country = separator == std::string::npos ? std::string() : name.substr(separator + 1);
    std::string::size_type modifier = text.find('@');
    std::string script = modifier == std::string::npos ? std::string() : text.substr(modifier + 1);
    if (script == "Hant") {
        *country = "TW";
    } else if (script == "Hans") {
        *country = "CN";
    }
}

// The leading number of each dot-separated part of a version text.
std::vector<long> versionParts(const std::string& version)
{
    std::vector<long> parts;
    std::istringstream in(version);
    std::string part;
    while (std::getline(in, part, '.')) {
        parts.push_back(strtol(part.c_str(), nullptr, 10));
    }
    return parts;
}

}  // namespace

void FrameworkWrapper::logVerbose(const std::string& text)
{
    printNativeLog(0, text.c_str());
}

void FrameworkWrapper::logDebug(const std::string& text)
{
    printNativeLog(1, text.c_str());
}

void FrameworkWrapper::logInfo(const std::string& text)
{
    printNativeLog(2, text.c_str());
}

void FrameworkWrapper::logWarning(const std::string& text)
{
    printNativeLog(3, text.c_str());
}

void FrameworkWrapper::logError(const std::string& text)
{
    printNativeLog(4, text.c_str());
}

bool FrameworkWrapper::isRunningOnMainThread()
{
    return std::this_thread::get_id() == sMainThread;
}

std::string FrameworkWrapper::getThreadInfo()
{
    if (isRunningOnMainThread()) {
        return "UI Thread";
    }
    std::ostringstream description;
    description << "Thread " << std::this_thread::get_id();
    return description.str();
}

double FrameworkWrapper::getScreenScale()
{
    kite::KTSDLView* view = kite::KTSDLView::sharedEGLView();
    return view != nullptr ? view->contentScaleFactor() : 1.0;
}

void FrameworkWrapper::getScreenSize(float* width, float* height)
{
    kite::KTSDLView* view = kite::KTSDLView::sharedEGLView();
    float scale = static_cast<float>(getScreenScale());
    float w = view != nullptr ? view->getWidth() / scale : 0.0f;
    float h = view != nullptr ? view->getHeight() / scale : 0.0f;
    // Landscape: the larger side is the width.
    *width = std::max(w, h);
    *height = std::min(w, h);
}

std::string FrameworkWrapper::getStringProperty(const std::string& key, const Dictionary& data,
                                                const std::string& defaultValue)
{
    auto found = data.find(key);
    return found != data.end() ? found->second : defaultValue;
}

int FrameworkWrapper::getIntegerProperty(const std::string& key, const Dictionary& data, int defaultValue)
{
    auto found = data.find(key);
    return found != data.end() ? static_cast<int>(strtol(found->second.c_str(), nullptr, 10)) : defaultValue;
}

long long FrameworkWrapper::getLongProperty(const std::string& key, const Dictionary& data, long long defaultValue)
{
    auto found = data.find(key);
    return found != data.end() ? strtoll(found->second.c_str(), nullptr, 10) : defaultValue;
}

float FrameworkWrapper::getFloatProperty(const std::string& key, const Dictionary& data, float defaultValue)
{
    auto found = data.find(key);
    return found != data.end() ? strtof(found->second.c_str(), nullptr) : defaultValue;
}

bool FrameworkWrapper::getBooleanProperty(const std::string& key, const Dictionary& data, bool defaultValue)
{
    auto found = data.find(key);
    return found != data.end() ? leadingBool(found->second) : defaultValue;
}

const FrameworkWrapper::Dictionary* FrameworkWrapper::getTempBackendData()
{
    return sTempBackendData;
}

void FrameworkWrapper_startup()
{
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    if (defaults->getStringForKey(kNewsLastViewedKey).empty()) {
        defaults->setStringForKey(kNewsLastViewedKey, std::to_string(static_cast<long long>(time(nullptr))));
    }
    if (defaults->getStringForKey(kNewsLastViewedVersionKey).empty()) {
        defaults->setStringForKey(kNewsLastViewedVersionKey, FrameworkWrapper_getVersionNumber());
    }
    defaults->flush();
}

std::string FrameworkWrapper_getDeviceName()
{
    utsname names{};
    return uname(&names) == 0 ? names.machine : "unknown";
}

std::string FrameworkWrapper_getVendorName()
{
    return kVendorName;
}

std::string FrameworkWrapper_getPackageName()
{
    return kPackageName;
}

std::string FrameworkWrapper_getVersionNumber()
{
    return kVersionNumber;
}

std::string FrameworkWrapper_getUniqueInstallationID()
{
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    std::string identifier = defaults->getStringForKey(kUserIdentifierKey);
    if (identifier.empty()) {
        identifier = FrameworkWrapper_getRandomUUID();
        defaults->setStringForKey(kUserIdentifierKey, identifier);
        defaults->flush();
    }
    return identifier;
}

std::string FrameworkWrapper_getRandomUUID()
{
    unsigned char bytes[16];
    std::ifstream source("/dev/urandom", std::ios::binary);
    if (!source.read(reinterpret_cast<char*>(bytes), sizeof(bytes))) {
        std::random_device device;
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(device());
        }
    }
    // A random (version 4, variant 1) identifier.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static const char* const kHex = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

std::string FrameworkWrapper_getCurrentLocale()
{
    std::string language;
    std::string country;
    splitLocale(localeVariable(), &language, &country);
    if (!language.empty() && country.empty()) {
        // A language without a region takes the region of the formats' locale.
        const char* formats = getenv("LC_CTYPE");
        std::string ignored;
        splitLocale(formats != nullptr ? formats : "", &ignored, &country);
    }
    if (language.empty() || country.empty()) {
        return "en_US";
    }
    return language + "_" + country;
}

int FrameworkWrapper_getDisplayDensity()
{
    return static_cast<int>(FrameworkWrapper::getScreenScale() * kPhoneDensity);
}

float FrameworkWrapper_getCanvasScaleFactor()
{
    return 1.0f;
}

int64_t FrameworkWrapper_getMemorySize()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    long long kilobytes = 0;
    std::string unit;
    while (meminfo >> name >> kilobytes >> unit) {
        if (name == "MemTotal:") {
            return static_cast<int64_t>(kilobytes) * 1024;
        }
    }
    return 0;
}

std::string FrameworkWrapper_getExternalStorageDirectory()
{
    return kite::KTFileUtils::sharedFileUtils()->getWritablePath();
}

int FrameworkWrapper_getSDKVersion()
{
    return 0;
}

float FrameworkWrapper_getSafeAreaInsetBottom()
{
    return 0.0f;
}

int FrameworkWrapper_compareSDKVersion(const char* version)
{
    utsname names{};
    std::vector<long> system = versionParts(uname(&names) == 0 ? names.release : "");
    std::vector<long> other = versionParts(textOf(version));
    size_t count = std::max(system.size(), other.size());
    for (size_t i = 0; i < count; ++i) {
        long a = i < system.size() ? system[i] : 0;
        long b = i < other.size() ? other[i] : 0;
        if (a != b) {
            return a > b ? 1 : -1;
        }
    }
    return 0;
}

void FrameworkWrapper_displaySystemDialog(int receiverId, int callbackId, const char* title, const char* message,
                                          const char* defaultButton, const char* cancelButton)
{
    std::function<void(int)> onAnswer;
    if (receiverId != 0) {
        onAnswer = [receiverId, callbackId](int pressed) {
            answer(receiverId, callbackId, {std::to_string(pressed)}, nullptr);
        };
    }
    kite::KTQuestionBox(title, message, defaultButton, cancelButton, onAnswer);
}

void FrameworkWrapper_displayToast(const char* text, int duration)
{
    std::string message = textOf(text);
    float seconds = duration == 1 ? 5.0f : 3.0f;
    qvutil::Framework::runOnGLThread([message, seconds]() { qvinternal::Toast::show(message, seconds); });
}

void FrameworkWrapper_setKeepScreenOn(bool keepOn)
{
    kite::KTDevice::setKeepScreenOn(keepOn);
}

void FrameworkWrapper_showStatusBar(bool) {}

void FrameworkWrapper_openURL(const char* url)
{
    qvinternal::UrlOpener::open(textOf(url));
}

void FrameworkWrapper_openRateMe(const char* appIdentifier)
{
    // A desktop build has no store page to rate on; the request is only noted.
    printNativeLog(2, ("Rating is not offered on this platform (" + textOf(appIdentifier) + ")").c_str());
}

void FrameworkWrapper_vibrate(double) {}

bool FrameworkWrapper_isVibraSupported()
{
    return FrameworkWrapper_getDeviceName().rfind("iPhone", 0) == 0;
}

std::string FrameworkWrapper_formatTimestampToLocalizedDate(int64_t seconds)
{
    return formatLocalTime(seconds, "%x");
}

std::string FrameworkWrapper_formatTimestampToLocalizedDateLong(int64_t seconds)
{
    return formatLocalTime(seconds, "%e %B %Y %X");
}

int FrameworkWrapper_getViewState()
{
    return 0;
}

std::string FrameworkWrapper_getTempDirectory()
{
    const char* folder = getenv("TMPDIR");
    std::string path = folder != nullptr && folder[0] == '/' ? folder : "/tmp";
    return path.back() == '/' ? path : path + "/";
}

void FrameworkWrapper_requestNotificationPermission() {}

void FrameworkWrapper_scheduleSystemNotification(const char*, const char* message, const char* soundName, const char*,
                                                 bool badge, int delaySeconds, const char* data)
{
    qvinternal::LocalNotifications::schedule(textOf(message), textOf(soundName), badge, delaySeconds, textOf(data),
                                             static_cast<int64_t>(time(nullptr)));
}

void FrameworkWrapper_removeAllSystemNotifications()
{
    qvinternal::LocalNotifications::removeAll();
}

bool FrameworkWrapper_hasPendingNotification()
{
    kite::KTDictionary* data = notificationData();
    const kite::KTString* started =
        data != nullptr ? dynamic_cast<const kite::KTString*>(data->objectForKey(qvinternal::LocalNotifications::kStartedFromNotificationKey))
                        : nullptr;
    return started != nullptr && started->boolValue();
}

std::string FrameworkWrapper_getNotificationData()
{
    kite::KTDictionary* data = notificationData();
    const kite::KTString* text =
        data != nullptr ? dynamic_cast<const kite::KTString*>(data->objectForKey(qvinternal::LocalNotifications::kNotificationDataKey))
                        : nullptr;
    return text != nullptr ? text->getCString() : std::string();
}

void FrameworkWrapper_httpGetRequest(int receiverId, int callbackId, const char* url)
{
    qvutil::HttpRequest::get(textOf(url)).send([receiverId, callbackId](qvutil::HttpRequest::Result result) {
        answerHttp(receiverId, callbackId, result);
    });
}

void FrameworkWrapper_httpRequest(int receiverId, int callbackId, const char* url, const char* method, long bodyLength,
                                  const char* body, bool)
{
    // Backend data never travels as request headers: it may hold keys meant for this device only.
    // Addresses without a scheme use https here too.
    auto transport = std::make_unique<qvinternal::HttpTransport>(qvutil::HttpRequest::Method::Get, textOf(url));
    std::vector<char> bytes;
    if (bodyLength > 0 && body != nullptr) {
        bytes.assign(body, body + bodyLength);
    }
    if (!transport->setRawRequest(textOf(method), std::move(bytes))) {
        printNativeLog(4, ("HTTP: the method \"" + textOf(method) + "\" is not a method name").c_str());
        answer(receiverId, callbackId, {"0"}, nullptr);
        return;
    }
    auto request = std::make_shared<qvutil::HttpRequest::RuntimeData>(std::move(transport));
    qvutil::WorkerThread::sharedInstance()->scheduleFunction([request, receiverId, callbackId]() {
        answerHttp(receiverId, callbackId, request->run());
    });
}

std::string FrameworkWrapper_getNewsPageUrl(const char* baseAddress, const char* platformWord)
{
    std::string base = textOf(baseAddress).empty() ? kNewsEndpoint : textOf(baseAddress);
    std::string platform = textOf(platformWord).empty() ? kDefaultNewsPlatform : textOf(platformWord);
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    std::string since = defaults->getStringForKey(kNewsLastViewedKey, "0");
    std::string version = defaults->getStringForKey(kNewsLastViewedVersionKey, FrameworkWrapper_getVersionNumber());
    return base + "?webview&platform=" + percentEncoded(platform) + "&lang=" + percentEncoded(FrameworkWrapper_getCurrentLocale()) +
           "&app=" + percentEncoded(FrameworkWrapper_getPackageName()) + "&version=" + percentEncoded(version) +
           "&since=" + percentEncoded(since);
}

void FrameworkWrapper_checkNewsItems(int receiverId, int callbackId, const char* platformWord, const char* baseAddress)
{
    if (textOf(baseAddress).empty() && std::string(kNewsEndpoint).empty()) {
        answer(receiverId, callbackId, {"0", "0"}, nullptr);
        return;
    }
    std::string address = FrameworkWrapper_getNewsPageUrl(baseAddress, platformWord) + "&itemCount";
    qvutil::HttpRequest::get(address).send([receiverId, callbackId](qvutil::HttpRequest::Result result) {
        int news = 0;
        int updates = 0;
        const std::shared_ptr<std::vector<char>>& body = result.getData();
        if (result.getHttpStatusCode() == 200 && body && body->size() <= kMaxNewsAnswerSize) {
            std::string text(body->begin(), body->end());
            news = lastCount(text, "news");
            updates = lastCount(text, "updates");
        }
        answer(receiverId, callbackId, {std::to_string(news), std::to_string(updates)}, nullptr);
    });
}

void FrameworkWrapper_showNewsPage(int receiverId, int callbackId, const char* platformWord, const char* baseAddress)
{
    // The page opens in the desktop's browser, outside the game: for the game it is closed at once.
    if (!textOf(baseAddress).empty() || !std::string(kNewsEndpoint).empty()) {
        qvinternal::UrlOpener::open(FrameworkWrapper_getNewsPageUrl(baseAddress, platformWord));
    }
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    defaults->setStringForKey(kNewsLastViewedKey, std::to_string(static_cast<long long>(time(nullptr))));
    defaults->setStringForKey(kNewsLastViewedVersionKey, FrameworkWrapper_getVersionNumber());
    defaults->flush();
    answer(receiverId, callbackId, {}, nullptr);
}

void FrameworkWrapper_share(int receiverId, int callbackId, const char* title, const char* message, const char*)
{
    // The desktop's share sheet is a mail: subject and text go into a mailto address.
    qvinternal::UrlOpener::open("mailto:?subject=" + percentEncoded(textOf(title)) +
                                "&body=" + percentEncoded(textOf(message)));
    answer(receiverId, callbackId, {}, nullptr);
}

void FrameworkWrapper_saveToGalleryWithRawData(int receiverId, int callbackId, const unsigned char* pixels,
                                               unsigned long byteCount, int width, int height, int bitsPerPixel,
                                               const char*, const char* fileName)
{
    std::string path;
    bool saved = qvinternal::GallerySaver::saveRawPixels(pixels, byteCount, width, height, bitsPerPixel,
                                                         textOf(fileName), &path);
    answer(receiverId, callbackId, {saved ? "1" : "0", path}, nullptr);
}

void FrameworkWrapper_saveToGalleryWithData(int receiverId, int callbackId, const unsigned char* bytes,
                                            unsigned long byteCount, const char*, const char* fileName)
{
    kite::KTImage* image = new kite::KTImage();
    if (bytes != nullptr && byteCount > 0 &&
        image->initWithImageData(const_cast<unsigned char*>(bytes), static_cast<int>(byteCount))) {
        saveImageToGallery(receiverId, callbackId, image, fileName);
    }
    image->release();
}

void FrameworkWrapper_saveToGalleryWithFile(int receiverId, int callbackId, const char* path, const char*,
                                            const char* fileName)
{
    kite::KTImage* image = new kite::KTImage();
    if (path != nullptr && image->initWithImageFile(path)) {
        saveImageToGallery(receiverId, callbackId, image, fileName);
    }
    image->release();
}

bool FrameworkWrapper_hasTrackingAuth()
{
    return true;
}

void FrameworkWrapper_requestTrackingAuth() {}

bool FrameworkWrapper_hasRequestedTrackingAuth()
{
    return kite::KTUserDefault::sharedUserDefault()->getBoolForKey(kTrackingRequestedKey, false);
}

void FrameworkWrapper_initDictionary()
{
    delete sTempBackendData;
    sTempBackendData = new FrameworkWrapper::Dictionary();
}

void FrameworkWrapper_insertInDictionary(const char* key, const char* value)
{
    if (key == nullptr || value == nullptr || sTempBackendData == nullptr) {
        return;
    }
    (*sTempBackendData)[key] = value;
}

void FrameworkWrapper_clearDictionary()
{
    delete sTempBackendData;
    sTempBackendData = nullptr;
}
