#pragma once

#include "framework/services/dialog/platform/DialogBackendAlert.h"

namespace qvplatform {

// The information alert: the game's text, a back button and a privacy-policy button that opens
// the policy address.
class DialogBackendInfo : public DialogBackendAlert {
public:
    static constexpr const char* kClassName = "DialogBackendInfo";
    static void registerBackendClass();

    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override;

    const std::string& getPolicyUrl() const { return mPolicyUrl; }

protected:
    const char* getClassTag() const override { return kClassName; }
    std::string getBackButton() const override { return mDialogBackButton; }
    std::string getActionButton() const override { return mDialogPolicyButton; }
    std::string getSetupDetails() const override;
    bool shouldShow(int64_t type) const override;
    void onActionButtonClicked() override;

private:
    std::string mDialogBackButton;
    std::string mDialogPolicyButton;
    std::string mPolicyUrl;
};

}  // namespace qvplatform
