#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/dialog/DialogConnector.h"
#include "framework/services/dialog/DialogDelegate.h"

namespace qvutil {

// The native dialog service: prompts (information, rate-me, like page, purchase offer) shown by
// module name. Whether a dialog shows is answered at once; the pressed button arrives later as
// callback 0 to the module's delegates (or the global ones).
class DialogManager : public qvinternal::AbstractManager<DialogManager, qvinternal::DialogConnector, DialogDelegate> {
public:
    static constexpr int kCallbackButtonPressed = 0;
    // Button numbers: the dialog's action and its back or later button.
    static constexpr int kButtonAction = 0;
    static constexpr int kButtonBack = 1;

    DialogManager();

    qvinternal::DialogConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;

    // False before init() and when the module has no connector.
    bool requestDialog(DialogRequestType type, const std::string& moduleIdentifier);
    bool checkShowDialog(DialogRequestType type, const std::string& moduleIdentifier);
    // Runs a button's action from code, as a press of the player would (0 action, 1 back).
    void sendDialogButtonPressed(int button, const std::string& moduleIdentifier);
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the native dialog service, with their backend data.
void readDialogManagerConfiguration(qvutil::DialogManager* manager);

// Registers the dialog backend types ("info", "rateme", "facebooklike", "purchaseitem",
// "metaconfig") and the platform backend classes behind them.
void registerDialogBackends();

}  // namespace qvinternal
