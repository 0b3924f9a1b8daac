/*
 * Answers the game's platform calls on a Linux desktop: facts about the machine and the locale,
 * dialogs, links, HTTP, news, notifications and saved pictures. Calls that report back take a
 * receiver and a callback number and hand their strings and bytes to answer(), which does nothing
 * for receiver 0. The state kept between calls is the preferred language, the backend dictionary
 * and entries in the user defaults. FrameworkWrapper_startup writes the news marks that the news
 * address is later built from, and setPreferredLanguage changes what getCurrentLocale returns,
 * which the date formats and the news address follow.
 */
#include "framework/platform/FrameworkWrapper.h"

#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTDevice.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTNode.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTSDLView.h"
#include "engine/platform/KTUserDefault.h"
#include "engine/render/KTImage.h"
#include "framework/core/Framework.h"
#include "framework/core/HttpRequest.h"
#include "framework/core/HttpTransport.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageTable.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/core/WorkerThread.h"
#include "framework/platform/AlertView.h"
#include "framework/platform/AppController.h"
#include "framework/platform/GallerySaver.h"
#include "framework/platform/LocalNotifications.h"
#include "framework/platform/MainQueue.h"
#include "framework/platform/Toast.h"
#include "framework/platform/UrlOpener.h"
#include "framework/services/dialog/platform/DialogDelegate.h"

#include <locale.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// What an application bundle's information list would say; a desktop build has none.
const char* const kPackageName = "com.qv.ashvale";
const char* const kVersionNumber = "1.12.10";

const char* const kUserIdentifierKey = "userIdentifier";
const char* const kNewsLastViewedKey = "framework.news.lastviewed";
const char* const kNewsLastViewedVersionKey = "framework.news.lastviewed.version";

// Null until initDictionary and again after clearDictionary. Entries inserted while it is null are
// dropped, so a caller has to begin with initDictionary.
std::unique_ptr<std::map<std::string, std::string>> sTempBackendData;

// An unset variable and an empty one look the same to callers, which is what firstSetting relies
// on to pass over both.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The order of the names is their precedence: the first one with a value wins. LANGUAGE may hold a
// list in order of preference, of which only the head counts, so "de:en" gives "de".
std::string firstSetting(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        std::string value = environment(name);
        if (name == std::string("LANGUAGE")) {
            value = value.substr(0, value.find(':'));
        }
        if (!value.empty()) {
            return value;
        }
    }
    return "";
}

// Both parts stay empty for the "C" and "POSIX" locales, which name no language; country alone is
// empty for a plain "de".
struct LocaleParts {
    std::string language;
    std::string country;
};

// "de_DE.UTF-8", "zh_TW", "sr_RS@latin", "zh-Hant": language, country; a traditional or simplified
// Chinese script stands for Taiwan or China, as on phones.
LocaleParts parseLocale(std::string text)
{
    LocaleParts parts;
    // Drops the codeset and the modifier: "sr_RS@latin" becomes "sr_RS". Without either,
    // find_first_of returns npos and the whole text stays.
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX") {
        return parts;
    }
    std::vector<std::string> pieces;
    size_t start = 0;
    // The comparison includes the end, so a trailing separator still yields an empty last piece,
    // and pieces[0] exists for every text that gets here.
    while (start <= text.size()) {
        const size_t end = text.find_first_of("_-", start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    parts.language = pieces[0];
    // Starts behind the language and stops at the first piece that settles the country. A piece of
    // another length is passed over: "sr-Latn-RS" skips the four letters of "Latn" and gives "RS".
    for (size_t index = 1; index < pieces.size(); ++index) {
        const std::string& piece = pieces[index];
        if (piece == "Hant") {
            parts.country = "TW";
            break;
        }
        if (piece == "Hans") {
            parts.country = "CN";
            break;
        }
        if (piece.size() == 2 || piece.size() == 3) {
            parts.country = piece;
            break;
        }
    }
    return parts;
}

// Splits at the dots and reads the leading digits of each part, so a kernel release such as
// "6.8.0-45-generic" gives 6, 8, 0: strtol stops at the hyphen. A part without digits counts as 0,
// and an empty text gives a single 0.
std::vector<long> versionNumbers(const std::string& text)
{
    std::vector<long> numbers;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('.', start);
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        numbers.push_back(std::strtol(part.c_str(), nullptr, 10));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return numbers;
}

std::string systemVersion()
{
    struct utsname names;
    return uname(&names) == 0 ? names.release : "0";
}

// Written by requestTrackingAuth and read by hasRequestedTrackingAuth.
const char* const kTrackingRequestedKey = "framework.privacy.trackingRequested";
// No news feed is configured by default: the news stays on this machine and counts nothing.
const char* const kNewsEndpoint = "";
const char* const kDefaultNewsPlatform = "linux";
constexpr size_t kMaxNewsAnswerSize = 254;

// Set while the program's static objects are initialized, which happens on the thread that starts
// the program before main runs. isRunningOnMainThread compares with it.
const std::thread::id sMainThread = std::this_thread::get_id();

// The C-style entry points accept null for a text; passing it through here first keeps std::string
// from being built from a null pointer, which is undefined.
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
    // Bytes are optional: a null vector and an empty one both go out as a null pointer with length
    // 0. Otherwise the new array is handed over with its length and is not deleted here.
    unsigned long length = bytes != nullptr ? static_cast<unsigned long>(bytes->size()) : 0;
    char* data = nullptr;
    if (length > 0) {
        data = new char[length];
        memcpy(data, bytes->data(), length);
    }
    qvinternal::NativeMessageHandler::fireNativeCallback(receiverId, callbackId, "", arguments, length, data);
}

// The status code travels as the only string argument and the body as the bytes. A result without
// a body gives a null pointer here, which answer accepts.
void answerHttp(int receiverId, int callbackId, const qvutil::HttpRequest::Result& result)
{
    answer(receiverId, callbackId, {std::to_string(result.getHttpStatusCode())}, result.getData().get());
}

// Skips blanks, one sign and leading zeros, then decides by the next character alone. "yes",
// "True", "1" and "007" are true; "0", "no", "false" and an empty text are false. "+00" runs out
// of characters after the zeros and is false too.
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

// Letters, digits and four marks pass unchanged; each other byte becomes a percent sign and two
// hex digits, so a space gives "%20" and a UTF-8 "é" gives "%C3%A9". The loop variable is unsigned
// because a negative char would be an invalid argument to isalnum and would index outside kHex.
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
    // The empty name takes the conventions from the environment. uselocale switches the calling
    // thread only, so number and text handling on other threads is not disturbed, as setlocale
    // would do.
    locale_t userLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    locale_t previous = userLocale != static_cast<locale_t>(0) ? uselocale(userLocale) : static_cast<locale_t>(0);
    char buffer[256];
    // strftime returns 0 when the text does not fit in the buffer; the result is then an empty
    // string, since the buffer's content is not defined in that case.
    size_t length = strftime(buffer, sizeof(buffer), format, &local);
    // The previous locale goes back in before the new one is freed, because a locale still in use
    // must not be freed.
    if (userLocale != static_cast<locale_t>(0)) {
        uselocale(previous);
        freelocale(userLocale);
    }
    std::string text(buffer, length);
    // "%e" pads a day below 10 with a blank, so " 5 March" becomes "5 March".
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// Null both before a controller exists and when no notification is held. The dictionary still
// belongs to the controller, so callers read it and do not release it.
kite::KTDictionary* notificationData()
{
    AppController* controller = AppController::sharedInstance();
    return controller != nullptr ? controller->getNotificationData() : nullptr;
}

// The number of the last `"name" : "digits"` in `body` (blanks allowed around the colon), 0 when
// there is none.
int lastCount(const std::string& body, const std::string& name)
{
    // The quotes are part of the search, so that "news" does not match inside a longer name such
    // as "oldnews".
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
        // Accepts only digits closed by a quote: "news" : "12" gives 12, while an unquoted 12, an
        // empty value or "12a" is skipped and leaves the count found earlier.
        size_t digitsEnd = body.find_first_not_of("0123456789", i + 1);
        if (digitsEnd == i + 1 || digitsEnd == std::string::npos || body[digitsEnd] != '"') {
            continue;
        }
        count = atoi(body.substr(i + 1, digitsEnd - i - 1).c_str());
    }
    return count;
}

// Shared by the two save calls that first decode a picture. The image stays the caller's to
// release. Its size is counted in unsigned long from the first factor on, so 100 by 50 pixels give
// 20000 bytes. The answer holds "1" or "0" and then the path filled in by the saver.
void saveImageToGallery(int receiverId, int callbackId, kite::KTImage* image, const char* fileName)
{
    // The image keeps four bytes a pixel.
    unsigned long byteCount = static_cast<unsigned long>(image->getWidth()) * image->getHeight() * 4;
    std::string path;
    bool saved = qvinternal::GallerySaver::saveRawPixels(image->getData(), byteCount, image->getWidth(),
                                                         image->getHeight(), 32, textOf(fileName), &path);
    answer(receiverId, callbackId, {saved ? "1" : "0", path}, nullptr);
}

}  // namespace

// The director has one overlay node for all such views. It is made when the first view arrives,
// and later views join it as further children.
void FrameworkWrapper::addSubView(kite::KTNode* view)
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    if (director->getOverlayNode() == nullptr) {
        director->setOverlayNode(kite::KTNode::create());
    }
    director->getOverlayNode()->addChild(view);
}

// Null while no dictionary is open. The pointer is only good until the next initDictionary or
// clearDictionary, both of which destroy the map it points to.
const std::map<std::string, std::string>* FrameworkWrapper::getTempBackendData()
{
    return sTempBackendData.get();
}

std::string FrameworkWrapperInterop::generateNSStringFromCString(const char* text)
{
    return text != nullptr ? text : "";
}

// Gives a new installation its news marks, the present time and version, so that news is counted
// from the first start on. Marks already stored are left alone, which makes repeated calls
// harmless, and the defaults are written out only when something changed.
void FrameworkWrapper_startup()
{
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    bool changed = false;
    if (defaults->getStringForKey(kNewsLastViewedKey, "").empty()) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        defaults->setStringForKey(kNewsLastViewedKey,
                                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
        changed = true;
    }
    if (defaults->getStringForKey(kNewsLastViewedVersionKey, "").empty()) {
        defaults->setStringForKey(kNewsLastViewedVersionKey, FrameworkWrapper_getVersionNumber());
        changed = true;
    }
    if (changed) {
        defaults->flush();
    }
}

std::string FrameworkWrapper_getPackageName()
{
    return kPackageName;
}

std::string FrameworkWrapper_getVersionNumber()
{
    return kVersionNumber;
}

// The kernel offers the maker's name as one line of text. If the file cannot be read, getline
// leaves the string empty and the answer is "unknown"; blanks at the end are cut first, so a line
// of blanks counts as empty too.
std::string FrameworkWrapper_getVendorName()
{
    std::ifstream file("/sys/class/dmi/id/sys_vendor");
    std::string vendor;
    std::getline(file, vendor);
    while (!vendor.empty() && std::isspace(static_cast<unsigned char>(vendor.back()))) {
        vendor.pop_back();
    }
    return vendor.empty() ? "unknown" : vendor;
}

// The machine field is the hardware type, such as "x86_64", not a name given by the user.
std::string FrameworkWrapper_getDeviceName()
{
    struct utsname names;
    return uname(&names) == 0 ? names.machine : "unknown";
}

std::string FrameworkWrapper_getComputerName()
{
    char host[256] = {};
    // The buffer starts zeroed and its last byte is withheld from gethostname, so the name is
    // terminated even when it had to be cut short.
    if (gethostname(host, sizeof(host) - 1) != 0 || host[0] == '\0') {
        return "Linux";
    }
    std::string name(host);
    // The short name is the one the owner knows the computer by.
    const size_t dot = name.find('.');
    // "desk.home.lan" gives "desk". Without a dot, npos makes substr keep the whole name; a
    // leading dot would leave nothing, so the general name is used.
    return dot == 0 ? std::string("Linux") : name.substr(0, dot);
}

int FrameworkWrapper_getDisplayDensity()
{
    // A phone's density at scale 1: the game takes the phone's paths on this platform.
    return 163;
}

int64_t FrameworkWrapper_getMemorySize()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for a value it cannot tell; callers see that as a size of 0.
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    // Widened before the multiplication, so the product does not depend on the width of long:
    // 4194304 pages of 4096 bytes give 17179869184.
    return static_cast<int64_t>(pages) * pageSize;
}

int FrameworkWrapper_getSDKVersion()
{
    return 0;
}

float FrameworkWrapper_getCanvasScaleFactor()
{
    return 1.0f;
}

float FrameworkWrapper_getSafeAreaInsetBottom()
{
    return 0.0f;
}

std::string FrameworkWrapper_getExternalStorageDirectory()
{
    return kite::KTFileUtils::sharedFileUtils()->getWritablePath();
}

// Makes the identifier on the first call and returns the stored one from then on. It is flushed at
// once, so that the next start finds the same identifier even if this run ends badly. Deleting the
// stored value gives the installation a new identity.
std::string FrameworkWrapper_getUniqueInstallationID()
{
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    std::string identifier = defaults->getStringForKey(kUserIdentifierKey, "");
    if (identifier.empty()) {
        identifier = FrameworkWrapper_getRandomUUID();
        defaults->setStringForKey(kUserIdentifierKey, identifier);
        defaults->flush();
    }
    return identifier;
}

std::string FrameworkWrapper_getRandomUUID()
{
    std::random_device device;
    unsigned char bytes[16];
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(device() & 0xff);
    }
    // These two bytes carry the marks of a random UUID: the high half of byte 6 is the version, 4,
    // and the top two bits of byte 8 are the variant, 10. So 0xA7 in byte 6 becomes 0x47, and 0xFF
    // in byte 8 becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    std::string text;
    char digits[3];
    for (int index = 0; index < 16; ++index) {
        // Hyphens before bytes 4, 6, 8 and 10 give the usual groups of 8, 4, 4, 4 and 12 digits,
        // 36 characters in all.
        if (index == 4 || index == 6 || index == 8 || index == 10) {
            text += '-';
        }
        std::snprintf(digits, sizeof(digits), "%02X", bytes[index]);
        text += digits;
    }
    return text;
}

// The language chosen in the game; empty means none, and the environment decides. As a static
// inside a function it is made on first use, so calls from other static initializers find it
// ready. Access is not locked.
static std::string& preferredLanguage()
{
    static std::string language;
    return language;
}

// Returns language and country joined by an underscore. A language chosen in the game comes first
// and takes its country from the environment only if that speaks the same language: "de" under
// "de_AT.UTF-8" gives "de_AT", under "en_GB.UTF-8" the home country of the language table. Without
// a choice the environment supplies both parts.
std::string FrameworkWrapper_getCurrentLocale()
{
    const std::string& chosen = preferredLanguage();
    if (!chosen.empty()) {
        // The environment's country where it speaks the chosen language, else the language's home.
        const LocaleParts environment = parseLocale(firstSetting({"LC_ALL", "LC_CTYPE", "LANG"}));
        if (environment.language == chosen && !environment.country.empty()) {
            return chosen + "_" + environment.country;
        }
        const qvutil::LanguageInfo* language = qvutil::LanguageTable::find(chosen);
        // A language missing from the table, or listed without a home country, gets "US", so the
        // result has a country in either case.
        return chosen + "_" + (language != nullptr && language->homeCountry != nullptr ? language->homeCountry : "US");
    }
    LocaleParts preferred = parseLocale(firstSetting({"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}));
    // LANGUAGE often names a language alone. With LANGUAGE "de:en" and LANG "de_CH.UTF-8", the
    // first look gives "de" without a country and this second one, which leaves LANGUAGE out, adds
    // "CH".
    if (preferred.country.empty()) {
        preferred.country = parseLocale(firstSetting({"LC_ALL", "LC_CTYPE", "LANG"})).country;
    }
    if (preferred.language.empty() || preferred.country.empty()) {
        return "en_US";
    }
    return preferred.language + "_" + preferred.country;
}

void FrameworkWrapper_setPreferredLanguage(const std::string& language)
{
    preferredLanguage() = language;
}

// Compares the kernel release with `version`: 1 when the system is newer, -1 when it is older, 0
// when they are equal. The parts are compared as numbers, so 6.10 is above 6.9, and missing parts
// count as 0, so "6.8" equals "6.8.0". A null version compares as 0.
int FrameworkWrapper_compareSDKVersion(const char* version)
{
    const std::vector<long> system = versionNumbers(systemVersion());
    const std::vector<long> other = versionNumbers(version != nullptr ? version : "");
    for (size_t index = 0; index < system.size() || index < other.size(); ++index) {
        const long mine = index < system.size() ? system[index] : 0;
        const long theirs = index < other.size() ? other[index] : 0;
        if (mine != theirs) {
            return mine > theirs ? 1 : -1;
        }
    }
    return 0;
}

// The overload with an error code does not throw when no temporary folder can be had; "/tmp/"
// stands in then. The slash at the end lets callers append a file name directly.
std::string FrameworkWrapper_getTempDirectory()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::temp_directory_path(error);
    return error ? "/tmp/" : path.string() + "/";
}

int FrameworkWrapper_getViewState()
{
    return 0;
}

bool FrameworkWrapper_isVibraSupported()
{
    return FrameworkWrapper_getDeviceName().rfind("iPhone", 0) == 0;
}

// Begins with an empty map each time; entries of an earlier one are lost, and pointers from
// getTempBackendData end with it.
void FrameworkWrapper_initDictionary()
{
    sTempBackendData = std::make_unique<std::map<std::string, std::string>>();
}

// A key given twice keeps its last value. Both texts are copied into the map, so the caller's
// buffers may go afterwards.
void FrameworkWrapper_insertInDictionary(const char* key, const char* value)
{
    if (key == nullptr || value == nullptr || !sTempBackendData) {
        return;
    }
    (*sTempBackendData)[key] = value;
}

void FrameworkWrapper_clearDictionary()
{
    sTempBackendData.reset();
}

// The first argument of printNativeLog is the level. Through the five methods from here on it
// rises from 0 for verbose to 4 for errors.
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

// Without a view the scale is 1, which also keeps the divisions in getScreenSize valid.
double FrameworkWrapper::getScreenScale()
{
    kite::KTSDLView* view = kite::KTSDLView::sharedEGLView();
    return view != nullptr ? view->contentScaleFactor() : 1.0;
}

// Gives the view's size divided by its scale: 1440 by 2560 at scale 2 becomes 1280 by 720 after
// the sides are ordered. Without a view both are 0. Neither pointer may be null.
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

// The default stands for a missing key only. A value that is there but does not begin with a
// number reads as 0, and "12px" reads as 12; the long and float versions follow the same rule.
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

// Reads the value by leadingBool, so a present but empty text is false even where the default is
// true.
bool FrameworkWrapper::getBooleanProperty(const std::string& key, const Dictionary& data, bool defaultValue)
{
    auto found = data.find(key);
    return found != data.end() ? leadingBool(found->second) : defaultValue;
}

// Shows an alert with one or two buttons and reports the button pressed to the receiver through a
// delegate. The alert itself is made later on the main queue, so this call returns before the
// player sees anything.
void FrameworkWrapper_displaySystemDialog(int receiverId, int callbackId, const char* title, const char* message,
                                          const char* defaultButton, const char* cancelButton)
{
    const std::string caption = textOf(title);
    const std::string text = textOf(message);
    const std::string defaultText = textOf(defaultButton);
    const std::string cancelText = textOf(cancelButton);
    // An alert without a button could not be closed, so none is made, and the receiver is not
    // called.
    if (defaultText.empty() && cancelText.empty()) {
        return;
    }
    // Stays null for receiver 0: the alert is shown, but nobody is told which button was pressed.
    qvplatform::DialogDelegate* delegate = nullptr;
    if (receiverId != 0) {
        delegate = qvplatform::DialogDelegate::createWithNativeMessageReceiver(receiverId, callbackId,
                                                                             !defaultText.empty(), !cancelText.empty());
    }
    if (kite::KTDirector::sharedDirector()->getOpenGLView() == nullptr) {
        // Nothing can be drawn (a run without a window): the alert answers with its default button.
        printNativeLog(2, (caption + ": " + text).c_str());
        if (delegate != nullptr) {
            // Buttons are numbered from the cancel button on. With both texts, cancel is 0 and the
            // default button 1; a button that stands alone is 0, whichever of the two it is.
            delegate->alertViewClickedButtonAtIndex(defaultText.empty() || cancelText.empty() ? 0 : 1);
        }
        return;
    }
    // Holds the delegate until the queued task has run; the release inside the task is the
    // counterpart, so the two must stay paired.
    if (delegate != nullptr) {
        delegate->retain();
    }
    // Captures the std::string copies rather than the parameters, whose memory may be gone by the
    // time the task runs.
    qvplatform::MainQueue::async([caption, text, defaultText, cancelText, delegate]() {
        qvplatform::AlertView* alert = qvplatform::AlertView::create(caption, text, cancelText, defaultText);
        if (delegate != nullptr) {
            alert->setAnswer([delegate](int index) { delegate->alertViewClickedButtonAtIndex(index); });
            delegate->release();
        }
        alert->show();
    });
}

// Duration 1 selects the long toast of 5 seconds, and any other value the short one of 3. The text
// is copied because the toast is shown from a task on the GL thread.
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
    const std::string address = textOf(url);
    // A link that does not open (a desktop without a web browser) says so, and where the page is.
    qvinternal::UrlOpener::openAddress(address, [address](bool opened) {
        if (opened) {
            return;
        }
        // bundlePagePath gives an empty text when it has no page for the address; the message then
        // names the address itself.
        const std::string page = qvinternal::UrlOpener::bundlePagePath(address);
        const std::string message = qvutil::Language::getStringWithParams(
            std::string("T_LINK_NOT_OPENED"), {{"ADDRESS", page.empty() ? address : page}});
        // Receiver 0 asks for no answer, and the empty default text leaves the cancel button,
        // labelled OK, as the only one.
        FrameworkWrapper_displaySystemDialog(0, 0, qvutil::Language::getString("T_LINK_NOT_OPENED_TITLE").c_str(),
                                             message.c_str(), "", qvutil::Language::getString("T_INFO_OK").c_str());
    });
}

void FrameworkWrapper_openRateMe(const char* appIdentifier)
{
    // A desktop build has no store page to rate on; the request is only noted.
    printNativeLog(2, ("Rating is not offered on this platform (" + textOf(appIdentifier) + ")").c_str());
}

void FrameworkWrapper_vibrate(double) {}

// The language's own date format where the language table names one, else the user's conventions.
static const char* dateFormat(bool withTime)
{
    // The first two letters of the locale are the language looked up: "pt_BR" is searched as "pt".
    const qvutil::LanguageInfo* language =
        qvutil::LanguageTable::find(FrameworkWrapper_getCurrentLocale().substr(0, 2));
    if (language != nullptr && language->dateFormat != nullptr) {
        return withTime ? language->dateTimeFormat : language->dateFormat;
    }
    return withTime ? "%e %B %Y %X" : "%x";
}

std::string FrameworkWrapper_formatTimestampToLocalizedDate(int64_t seconds)
{
    return formatLocalTime(seconds, dateFormat(false));
}

std::string FrameworkWrapper_formatTimestampToLocalizedDateLong(int64_t seconds)
{
    return formatLocalTime(seconds, dateFormat(true));
}

void FrameworkWrapper_requestNotificationPermission() {}

// The delay goes along with the present time, both in seconds. The unnamed parameter is not used.
void FrameworkWrapper_scheduleSystemNotification(const char* title, const char* message, const char* soundName,
                                                 const char*, bool badge, int delaySeconds, const char* data)
{
    // The desktop keeps the title too, so the store shows what a notification would say.
    qvinternal::LocalNotifications::schedule(textOf(message), textOf(soundName), badge, delaySeconds, textOf(data),
                                             static_cast<int64_t>(time(nullptr)), textOf(title));
}

void FrameworkWrapper_removeAllSystemNotifications()
{
    qvinternal::LocalNotifications::removeAll();
}

// True only if the data held by the controller has the flag and it reads as true. dynamic_cast
// turns a null pointer or an object of another type into null, so a missing or foreign entry
// counts as no notification.
bool FrameworkWrapper_hasPendingNotification()
{
    kite::KTDictionary* data = notificationData();
    const kite::KTString* started =
        data != nullptr ? dynamic_cast<const kite::KTString*>(data->objectForKey(qvinternal::LocalNotifications::kStartedFromNotificationKey))
                        : nullptr;
    return started != nullptr && started->boolValue();
}

// Uses the same dictionary as hasPendingNotification but another key. An empty result can mean no
// notification, no data in it, or data that is empty.
std::string FrameworkWrapper_getNotificationData()
{
    kite::KTDictionary* data = notificationData();
    const kite::KTString* text =
        data != nullptr ? dynamic_cast<const kite::KTString*>(data->objectForKey(qvinternal::LocalNotifications::kNotificationDataKey))
                        : nullptr;
    return text != nullptr ? text->getCString() : std::string();
}

// Only the two numbers are captured; the address is copied into a string before the request is
// made. The answer comes later, with the status code and the body.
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
    // The body is copied now because the request runs later on a worker thread, when the caller's
    // buffer may be gone. A null body or a length of 0 or less sends no bytes.
    std::vector<char> bytes;
    if (bodyLength > 0 && body != nullptr) {
        bytes.assign(body, body + bodyLength);
    }
    if (!transport->setRawRequest(textOf(method), std::move(bytes))) {
        printNativeLog(4, ("HTTP: the method \"" + textOf(method) + "\" is not a method name").c_str());
        // A refused method is answered at once, in this call, with status "0", so a receiver does
        // not wait for a request that is never scheduled.
        answer(receiverId, callbackId, {"0"}, nullptr);
        return;
    }
    // Shared ownership lets the scheduled function be copied, which a captured unique_ptr would
    // forbid, and keeps the request alive until run has returned.
    auto request = std::make_shared<qvutil::HttpRequest::RuntimeData>(std::move(transport));
    qvutil::WorkerThread::sharedInstance()->scheduleFunction([request, receiverId, callbackId]() {
        answerHttp(receiverId, callbackId, request->run());
    });
}

// Puts the address together from the base, the platform word, the locale, the package name and the
// two news marks. The marks tell the server what the player saw last, so the result changes after
// showNewsPage has moved them. Each value is percent-encoded so that it cannot break the query
// apart; the base is taken as it is. A null or empty platform word becomes "linux".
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

// Asks the server how many news and update items there are since the marks, and answers with the
// two counts as strings. The marks are not moved here, so asking again gives the same items. With
// no address from either source, the answer is two zeros and no request is made.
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
        // Any other status, a missing body or one above the size limit leaves both counts at 0,
        // and the receiver is still answered.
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
        // The address must be built before the marks are moved below: it carries the old time and
        // version, and with the new ones the page would be asked for items since this very moment.
        qvinternal::UrlOpener::open(FrameworkWrapper_getNewsPageUrl(baseAddress, platformWord));
    }
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    // From here on the items count as seen, so the next checkNewsItems asks from this time and
    // version on.
    defaults->setStringForKey(kNewsLastViewedKey, std::to_string(static_cast<long long>(time(nullptr))));
    defaults->setStringForKey(kNewsLastViewedVersionKey, FrameworkWrapper_getVersionNumber());
    defaults->flush();
    answer(receiverId, callbackId, {}, nullptr);
}

// Encoding both texts keeps their own marks out of the address: the title "A & B" travels as
// "A%20%26%20B", where a bare "&" would end the subject. The answer says only that the request was
// passed on, not that a mail was sent.
void FrameworkWrapper_share(int receiverId, int callbackId, const char* title, const char* message, const char*)
{
    // The desktop's share sheet is a mail: subject and text go into a mailto address.
    qvinternal::UrlOpener::open("mailto:?subject=" + percentEncoded(textOf(title)) +
                                "&body=" + percentEncoded(textOf(message)));
    answer(receiverId, callbackId, {}, nullptr);
}

// Takes pixels that are already decoded, in the layout the caller describes, and answers within
// this call with "1" or "0" and the path. A null file name is passed on as an empty one.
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
    // The release at the end pairs with this new and is reached whether or not the bytes could be
    // decoded.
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
    // Decodes the file first, so that what is saved comes from pixels like the other two ways; the
    // release below again covers both outcomes.
    kite::KTImage* image = new kite::KTImage();
    if (path != nullptr && image->initWithImageFile(path)) {
        saveImageToGallery(receiverId, callbackId, image, fileName);
    }
    image->release();
}

// Does not depend on the stored flag: it is true even before requestTrackingAuth was called.
bool FrameworkWrapper_hasTrackingAuth()
{
    return true;
}

// The desktop has no tracking-consent prompt: the request is answered at once, and remembered so
// that it is asked only once.
void FrameworkWrapper_requestTrackingAuth()
{
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    defaults->setBoolForKey(kTrackingRequestedKey, true);
    defaults->flush();
}

// False until requestTrackingAuth has run once on this installation; the flag is kept in the user
// defaults and so outlives a restart.
bool FrameworkWrapper_hasRequestedTrackingAuth()
{
    return kite::KTUserDefault::sharedUserDefault()->getBoolForKey(kTrackingRequestedKey, false);
}

