#pragma once

#include "framework/services/dialog/DialogBackend.h"

#include <string>
#include <vector>

namespace qvplatform {

class AlertView;

// What the four alert backends share: one alert with a back button (the alert's cancel button,
// index 0) and an action button (index 1), built in setup and shown again for every request that
// its check allows; the debug lines; the error report of missing texts. Pressed buttons are
// reported as 0 for the action and 1 for the back button, and sendDialogButtonPressed runs the same
// handlers by that numbering.
class DialogBackendAlert : public qvinternal::DialogBackend {
public:
    ~DialogBackendAlert() override;

    void setup() override;
    void dispose() override;
    bool requestDialog(int64_t type) override;
    bool checkShowDialog(int64_t type) override;
    void sendDialogButtonPressed(int button) override;

    // The alert's answer with the index of its pressed button.
    void alertViewClickedButtonAtIndex(int buttonIndex);
    // Shows the alert; the request's main-queue task.
    void showDialog();

    AlertView* getDialog() const { return mDialog; }
    const std::string& getModuleIdentifier() const { return mModuleIdentifier; }

protected:
    // Reads the module identifier, the debug switch, title and message.
    void readCommon(const std::string& moduleIdentifier, const BackendData& backendData, const char* debugKey,
                    const char* titleKey, const char* messageKey);
    // Logs the error report when a line is missing; true when nothing is.
    bool reportMissing(const std::vector<std::string>& missingLines) const;
    // A missing-value line of the error report when `value` is empty.
    static void requireText(const std::string& value, const std::string& line, const char* key,
                            std::vector<std::string>& missingLines);
    void debugLog(const std::string& operation, const std::string& details) const;
    void report(int button) const;

    virtual const char* getClassTag() const = 0;
    virtual std::string getBackButton() const = 0;
    virtual std::string getActionButton() const = 0;
    virtual std::string getSetupDetails() const = 0;
    virtual bool shouldShow(int64_t type) const = 0;
    virtual void onActionButtonClicked() = 0;
    virtual void onCancelButtonClicked();

    std::string mModuleIdentifier;
    bool mEnableDebugLogs = false;
    std::string mDialogTitle;
    std::string mDialogMessage;
    AlertView* mDialog = nullptr;
};

}  // namespace qvplatform
