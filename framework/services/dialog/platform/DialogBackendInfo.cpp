/*
 * Shows an information text with a button that leads to the policy page. The init reads the texts
 * and the address from the backend data and fails when one of them is empty. The rest of the flow,
 * from the request to the pressed button, is inherited from DialogBackendAlert; no state is kept
 * between showings.
 */
#include "framework/services/dialog/platform/DialogBackendInfo.h"

#include "framework/core/Framework.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/dialog/DialogManager.h"

namespace qvplatform {

void DialogBackendInfo::registerBackendClass()
{
    qvinternal::PlatformBackend::registerBackendClass(kClassName, []() { return new DialogBackendInfo(); });
}

bool DialogBackendInfo::initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData)
{
    readCommon(moduleIdentifier, backendData, "info.debug.logs", "info.title", "info.message");
    mDialogBackButton = FrameworkWrapper::getStringProperty("info.back.button", backendData, "");
    mDialogPolicyButton = FrameworkWrapper::getStringProperty("info.policy.button", backendData, "");
    mPolicyUrl = FrameworkWrapper::getStringProperty("info.policy.url", backendData, "");
    // Gaps are collected first and reported together: with an empty title and an empty address,
    // the log gets one error with two "Missing" lines and the init returns false.
    std::vector<std::string> missing;
    requireText(mDialogTitle, "dialog title, use %@ to set a dialog title", "info.title", missing);
    requireText(mDialogMessage, "dialog message, use %@ to set a dialog message", "info.message", missing);
    requireText(mDialogBackButton, "back button text, use %@ to set the back button text", "info.back.button",
                missing);
    requireText(mDialogPolicyButton, "policy button text, use %@ to set the policy button text",
                "info.policy.button", missing);
    requireText(mPolicyUrl, "policy url, use %@ to set the policy url", "info.policy.url", missing);
    return reportMissing(missing);
}

std::string DialogBackendInfo::getSetupDetails() const
{
    return "    Title: " + mDialogTitle + "\n    Message: " + mDialogMessage + "\n    Back Button: " +
           mDialogBackButton + "\n    Policy Button: " + mDialogPolicyButton + "\n    Policy URL: " + mPolicyUrl +
           "\n";
}

bool DialogBackendInfo::shouldShow(int64_t /*type*/) const
{
    // No condition applies, so each request is queued whatever its type.
    return true;
}

void DialogBackendInfo::onActionButtonClicked()
{
    // The press is reported before the page opens, so the report does not wait for the call that
    // may leave the game.
    report(qvutil::DialogManager::kButtonAction);
    qvutil::Framework::openURL(mPolicyUrl);
}

}  // namespace qvplatform
