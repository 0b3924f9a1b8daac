#pragma once

#include "framework/services/dialog/DialogDecorator.h"

#include <cstdint>

namespace qvinternal {

// The decorator of the rate-me prompt (backend type "rateme"); it also carries over the state
// file "rateme.cfg" of an older version.
class RateMeDialog : public DialogDecorator {
public:
    static constexpr const char* kPlatformClass = "DialogBackendRateMe";
    static constexpr const char* kOldStateFile = "rateme.cfg";

    static const std::string BACKEND_KEY_ENABLE_DEBUG_LOGS;
    static const std::string BACKEND_KEY_TITLE;
    static const std::string BACKEND_KEY_MESSAGE;
    static const std::string BACKEND_KEY_RATE_NOW_BUTTON;
    static const std::string BACKEND_KEY_RATE_LATER_BUTTON;
    static const std::string BACKEND_KEY_APPLICATION_ID;
    static const std::string BACKEND_KEY_RATE_URL;
    static const std::string BACKEND_KEY_RATE_TIMEOUT;
    static const std::string BACKEND_KEY_PROPERTY_HAS_RATED;
    static const std::string BACKEND_KEY_PROPERTY_TIMEOUT_INDEX;
    static const std::string BACKEND_KEY_PROPERTY_NEXT_NOTIFICATION_TIME;

    static std::string defaultTitle;
    static std::string defaultMessage;
    static std::string defaultRateNowButton;
    static std::string defaultRateLaterButton;

    // The state kept by "rateme.cfg".
    struct OldState {
        bool hasRated = false;
        int64_t nextNotificationTime = 0;
        int32_t timeoutIndex = 0;
    };
    // Reads the 17 little-endian bytes of the file (a short file leaves the rest 0).
    static OldState readOldState(const unsigned char* bytes);

    RateMeDialog(const std::string& moduleIdentifier, const std::string& backendType, DialogConnector* connector);

    void updateBackendData() override;
    static void generateDefaultValues();
};

}  // namespace qvinternal
