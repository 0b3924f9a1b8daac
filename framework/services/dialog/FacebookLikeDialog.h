#pragma once

#include "framework/services/dialog/DialogDecorator.h"

namespace qvinternal {

// The decorator of the like-page prompt (backend type "facebooklike"); it also carries over the
// state file "fb.cfg" of an older version.
class FacebookLikeDialog : public DialogDecorator {
public:
    static constexpr const char* kPlatformClass = "DialogBackendFacebookLike";
    static constexpr const char* kOldStateFile = "fb.cfg";
    // The game's own page: the about page of the bundle, opened as a local file.
    static constexpr const char* kLikeUrl = "bundle:about.html";

    static const std::string BACKEND_KEY_ENABLE_DEBUG_LOGS;
    static const std::string BACKEND_KEY_TITLE;
    static const std::string BACKEND_KEY_MESSAGE;
    static const std::string BACKEND_KEY_BACK_BUTTON;
    static const std::string BACKEND_KEY_LIKE_BUTTON;
    static const std::string BACKEND_KEY_LIKE_URL;
    static const std::string BACKEND_KEY_PROPERTY_HAS_LIKED;

    static std::string defaultTitle;
    static std::string defaultMessage;
    static std::string defaultBackButton;
    static std::string defaultLikeButton;
    static std::string defaultLikeUrl;

    FacebookLikeDialog(const std::string& moduleIdentifier, const std::string& backendType,
                       DialogConnector* connector);

    void updateBackendData() override;
    static void generateDefaultValues();
};

}  // namespace qvinternal
