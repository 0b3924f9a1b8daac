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
int FrameworkWrapper_getDisplayDensity();
int64_t FrameworkWrapper_getMemorySize();
int FrameworkWrapper_getSDKVersion();
float FrameworkWrapper_getCanvasScaleFactor();
float FrameworkWrapper_getSafeAreaInsetBottom();
std::string FrameworkWrapper_getExternalStorageDirectory();
std::string FrameworkWrapper_getUniqueInstallationID();
std::string FrameworkWrapper_getRandomUUID();
std::string FrameworkWrapper_getCurrentLocale();
int FrameworkWrapper_compareSDKVersion(const char* version);
std::string FrameworkWrapper_getTempDirectory();
int FrameworkWrapper_getViewState();
bool FrameworkWrapper_isVibraSupported();

// The temporary backend-data dictionary.
void FrameworkWrapper_initDictionary();
void FrameworkWrapper_insertInDictionary(const char* key, const char* value);
void FrameworkWrapper_clearDictionary();
