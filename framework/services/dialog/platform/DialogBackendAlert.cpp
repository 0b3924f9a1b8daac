/*
 * Runs the life of a two-button alert for the concrete backends, which supply the texts, the show
 * check and the action. A request passes checkShowDialog, is queued through DialogManager and
 * reaches showDialog, which builds the alert if setup could not. The answer comes back through
 * alertViewClickedButtonAtIndex, goes to one of the two click handlers and ends in report. The
 * init helpers readCommon, requireText and reportMissing collect the configuration and its gaps.
 */
#include "framework/services/dialog/platform/DialogBackendAlert.h"

#include "engine/base/KTDirector.h"
#include "framework/platform/AlertView.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/dialog/platform/DialogManager.h"

namespace qvplatform {

DialogBackendAlert::~DialogBackendAlert()
{
    if (mDialog != nullptr) {
        // The answer callback captures this, so it is removed before dismiss can lead to a call
        // into an object being destroyed.
        mDialog->setAnswer(nullptr);
        mDialog->dismiss();
        mDialog->release();
    }
}

void DialogBackendAlert::readCommon(const std::string& moduleIdentifier, const BackendData& backendData,
                                    const char* debugKey, const char* titleKey, const char* messageKey)
{
    mModuleIdentifier = moduleIdentifier;
    mEnableDebugLogs = FrameworkWrapper::getBooleanProperty(debugKey, backendData, false);
    mDialogTitle = FrameworkWrapper::getStringProperty(titleKey, backendData, "");
    mDialogMessage = FrameworkWrapper::getStringProperty(messageKey, backendData, "");
}

// Puts the key in place of the first "%@": the line "dialog title, use %@ to set a dialog title"
// with the key "info.title" becomes "dialog title, use info.title to set a dialog title".
void DialogBackendAlert::requireText(const std::string& value, const std::string& line, const char* key,
                                     std::vector<std::string>& missingLines)
{
    if (value.empty()) {
        std::string filled = line;
        const size_t at = filled.find("%@");
        if (at != std::string::npos) {
            filled.replace(at, 2, key);
        }
        missingLines.push_back(filled);
    }
}

bool DialogBackendAlert::reportMissing(const std::vector<std::string>& missingLines) const
{
    if (missingLines.empty()) {
        return true;
    }
    // One message lists all gaps, so a configuration can be completed in one go.
    std::string text = std::string(getClassTag()) + "(" + mModuleIdentifier + "): ctor()\n" +
                       "    ERROR initializing the plugin";
    for (const std::string& line : missingLines) {
        text += "\n    Missing " + line;
    }
    FrameworkWrapper::logError(text);
    return false;
}

void DialogBackendAlert::debugLog(const std::string& operation, const std::string& details) const
{
    if (!mEnableDebugLogs) {
        return;
    }
    FrameworkWrapper::logDebug(std::string(getClassTag()) + "(" + mModuleIdentifier + "): " + operation + "\n" +
                               details + "    Thread: " + FrameworkWrapper::getThreadInfo());
}

void DialogBackendAlert::report(int button) const
{
    DialogManager::fireOnDialogButtonPressed(mModuleIdentifier, button);
}

void DialogBackendAlert::setup()
{
    debugLog("init()", getSetupDetails());
    // Drawing needs the window; without one the alert is built on its first showing.
    if (mDialog != nullptr || kite::KTDirector::sharedDirector()->getOpenGLView() == nullptr) {
        return;
    }
    mDialog = AlertView::create(mDialogTitle, mDialogMessage, getBackButton(), getActionButton());
    if (mDialog == nullptr) {
        return;
    }
    // Paired with the release in the destructor; the alert is kept between showings.
    mDialog->retain();
    mDialog->setAnswer([this](int index) { alertViewClickedButtonAtIndex(index); });
}

void DialogBackendAlert::dispose()
{
    // Only logs; the alert itself lives until the destructor.
    debugLog("dispose()", "");
}

void DialogBackendAlert::showDialog()
{
    if (mDialog == nullptr) {
        setup();
    }
    if (mDialog == nullptr) {
        FrameworkWrapper::logError("Dialog " + mModuleIdentifier + " cannot be shown without a window");
        return;
    }
    mDialog->show();
}

bool DialogBackendAlert::requestDialog(int64_t type)
{
    debugLog("requestDialog()", "    Request Type: " + std::to_string(type) + "\n");
    if (!checkShowDialog(type)) {
        return false;
    }
    // True means queued, not shown: the task can still end in the error of showDialog. The cast
    // relies on the backend found under this identifier being a DialogBackendAlert.
    DialogManager::queue(mModuleIdentifier, [](qvinternal::DialogBackend& backend) {
        static_cast<DialogBackendAlert&>(backend).showDialog();
    });
    return true;
}

bool DialogBackendAlert::checkShowDialog(int64_t type)
{
    debugLog("checkShowDialog()", "    Request Type: " + std::to_string(type) + "\n");
    return shouldShow(type);
}

void DialogBackendAlert::alertViewClickedButtonAtIndex(int buttonIndex)
{
    debugLog("alertView:clickedButtonAtIndex()", "    Button: " + std::to_string(buttonIndex) + "\n");
    // Alert indexes run opposite to the reported numbers: index 1 runs the action and is reported
    // as 0. Other indexes are ignored.
    if (buttonIndex == 1) {
        onActionButtonClicked();
    } else if (buttonIndex == 0) {
        onCancelButtonClicked();
    }
}

void DialogBackendAlert::sendDialogButtonPressed(int button)
{
    debugLog("sendDialogButtonPressed()", "    Button: " + std::to_string(button) + "\n");
    if (button == qvutil::DialogManager::kButtonAction) {
        onActionButtonClicked();
    } else if (button == qvutil::DialogManager::kButtonBack) {
        onCancelButtonClicked();
    }
}

void DialogBackendAlert::onCancelButtonClicked()
{
    report(qvutil::DialogManager::kButtonBack);
}

}  // namespace qvplatform
