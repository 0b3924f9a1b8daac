#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/dialog/DialogConnector.h"
#include "framework/services/dialog/DialogDelegate.h"

namespace qvutil {

// The native dialog service.
class DialogManager : public qvinternal::AbstractManager<DialogManager, qvinternal::DialogConnector, DialogDelegate> {
public:
    DialogManager();

    qvinternal::DialogConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;

    // False before init() and when the module has no connector.
    bool requestDialog(DialogRequestType type, const std::string& moduleIdentifier);
    bool checkShowDialog(DialogRequestType type, const std::string& moduleIdentifier);
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the native dialog service, with their backend data.
void readDialogManagerConfiguration(qvutil::DialogManager* manager);

}  // namespace qvinternal
