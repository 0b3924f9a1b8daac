#include "framework/core/Platform.h"

#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "framework/platform/FrameworkWrapper.h"

#include <sys/stat.h>

#include <cerrno>

namespace qvinternal {

std::string Platform::sPackageName;
std::string Platform::sVersionNumber;
std::string Platform::sVendorName;
std::string Platform::sModelName;
int32_t Platform::sDisplayDensity = 0;
int64_t Platform::sSystemMemory = 0;
int32_t Platform::sSdkVersion = 0;
float Platform::sCanvasScaleFactor = 1.0f;
float Platform::sSafeAreaInsetBottom = 0.0f;
std::string Platform::sExternalStorageDirectory;
std::string Platform::sExternalImageDirectory;
std::string Platform::sInstallationId;
std::string Platform::sConfigurationPath;
kite::KTDictionary* Platform::sConfigurationData = nullptr;
int32_t Platform::sSupportedFeatures = 0;

namespace {
const char* const kConfigurationFileName = "framework.plist";
const int32_t kSupportedFeatures = 32;
}  // namespace

void Platform::onStartApplication()
{
    FrameworkWrapper_startup();
    sPackageName = FrameworkWrapper_getPackageName();
    sVersionNumber = FrameworkWrapper_getVersionNumber();
    sVendorName = FrameworkWrapper_getVendorName();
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
    sConfigurationPath = fileUtils->getWritablePath() + kConfigurationFileName;
    if (sConfigurationData != nullptr) {
        sConfigurationData->release();
    }
    sConfigurationData = kite::KTDictionary::createWithContentsOfFile(sConfigurationPath.c_str());
    if (sConfigurationData == nullptr) {
        sConfigurationData = kite::KTDictionary::create();
    }
    sConfigurationData->retain();

    sInstallationId = FrameworkWrapper_getUniqueInstallationID();
    saveConfiguration();
    sSupportedFeatures = kSupportedFeatures;
}

void Platform::onPauseApplication() {}

void Platform::onResumeApplication() {}

void Platform::onCloseApplication()
{
    if (sConfigurationData != nullptr) {
        sConfigurationData->release();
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
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (prefix.empty() || prefix == "/") {
            continue;
        }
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

bool Platform::isFeatureSupported(qvutil::Framework::Feature feature)
{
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

}  // namespace qvinternal
