#pragma once

#include "framework/services/dialog/DialogDecorator.h"

namespace qvinternal {

// The decorator of the information dialog (backend type "info").
class InfoDialogConnector : public DialogDecorator {
public:
    static constexpr const char* kPlatformClass = "DialogBackendInfo";
    // Our privacy policy, a page of the bundle opened as a local file.
    static constexpr const char* kPolicyPage = "bundle:privacy.html";

    static const std::string BACKEND_KEY_ENABLE_DEBUG_LOGS;
    static const std::string BACKEND_KEY_TITLE;
    static const std::string BACKEND_KEY_MESSAGE;
    static const std::string BACKEND_KEY_BACK_BUTTON;
    static const std::string BACKEND_KEY_POLICY_BUTTON;
    static const std::string BACKEND_KEY_POLICY_URL;
    static const std::string BACKEND_KEY_CUSOM_TEXT;
    static const std::string BACKEND_KEY_USE_PAGE;

    static std::string defaultTitle;
    static std::string defaultBackButton;
    static std::string defaultPolicyButton;
    static std::string defaultPolicyUrl;

    InfoDialogConnector(const std::string& moduleIdentifier, const std::string& backendType,
                        DialogConnector* connector);

    void updateBackendData() override;
    static void generateDefaultValues();
};

}  // namespace qvinternal
