#pragma once

#include "framework/services/dialog/DialogConnector.h"

namespace qvinternal {

// The no-op backend of the native dialog service, run by every module without a working connector.
class DialogBackendDummy : public DialogConnector {
public:
    explicit DialogBackendDummy(const std::string& moduleIdentifier);

    bool requestDialog(qvutil::DialogRequestType type) override;
    bool checkShowDialog(qvutil::DialogRequestType type) override;
    void sendDialogButtonPressed(int button) override;
};

}  // namespace qvinternal
