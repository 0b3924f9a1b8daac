#include "framework/platform/FrameworkWrapper.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTNode.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTUserDefault.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace {

// What an application bundle's information list would say; a desktop build has none.
const char* const kPackageName = "com.qv.ashvale";
const char* const kVersionNumber = "1.12.10";

const char* const kUserIdentifierKey = "userIdentifier";
const char* const kNewsLastViewedKey = "framework.news.lastviewed";
const char* const kNewsLastViewedVersionKey = "framework.news.lastviewed.version";

std::unique_ptr<std::map<std::string, std::string>> sTempBackendData;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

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

struct LocaleParts {
    std::string language;
    std::string country;
};

// "de_DE.UTF-8", "zh_TW", "sr_RS@latin", "zh-Hant": language, country; a traditional or simplified
// Chinese script stands for Taiwan or China, as on phones.
LocaleParts parseLocale(std::string text)
{
    LocaleParts parts;
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX") {
        return parts;
    }
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find_first_of("_-", start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    parts.language = pieces[0];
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

}  // namespace

void FrameworkWrapper::addSubView(kite::KTNode* view)
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    if (director->getOverlayNode() == nullptr) {
        director->setOverlayNode(kite::KTNode::create());
    }
    director->getOverlayNode()->addChild(view);
}

const std::map<std::string, std::string>* FrameworkWrapper::getTempBackendData()
{
    return sTempBackendData.get();
}

std::string FrameworkWrapperInterop::generateNSStringFromCString(const char* text)
{
    return text != nullptr ? text : "";
}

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

std::string FrameworkWrapper_getDeviceName()
{
    struct utsname names;
    return uname(&names) == 0 ? names.machine : "unknown";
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
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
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
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    std::string text;
    char digits[3];
    for (int index = 0; index < 16; ++index) {
        if (index == 4 || index == 6 || index == 8 || index == 10) {
            text += '-';
        }
        std::snprintf(digits, sizeof(digits), "%02X", bytes[index]);
        text += digits;
    }
    return text;
}

std::string FrameworkWrapper_getCurrentLocale()
{
    LocaleParts preferred = parseLocale(firstSetting({"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}));
    if (preferred.country.empty()) {
        preferred.country = parseLocale(firstSetting({"LC_ALL", "LC_CTYPE", "LANG"})).country;
    }
    if (preferred.language.empty() || preferred.country.empty()) {
        return "en_US";
    }
    return preferred.language + "_" + preferred.country;
}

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

void FrameworkWrapper_initDictionary()
{
    sTempBackendData = std::make_unique<std::map<std::string, std::string>>();
}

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
