#pragma once

#include "framework/core/Framework.h"

#include <cstdint>
#include <string>

namespace kite {
class KTDictionary;
}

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
    static bool isFeatureSupported(qvutil::Framework::Feature feature);
    static int compareSDKVersion(const std::string& version);
    static bool isVibraSupported();
    static const std::string& getConfigurationPath() { return sConfigurationPath; }

private:
    static std::string sPackageName;
    static std::string sVersionNumber;
    static std::string sVendorName;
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
