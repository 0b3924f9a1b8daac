#pragma once

#include "framework/services/dialog/DialogConnector.h"

namespace qvinternal {

// The dialog connector whose module runs a platform backend of the given class.
class DialogConnectorObjC : public DialogConnector {
public:
    DialogConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                        const std::string& platformClass);

    bool requestDialog(qvutil::DialogRequestType type) override;
    bool checkShowDialog(qvutil::DialogRequestType type) override;
    void sendDialogButtonPressed(int button) override;
};

}  // namespace qvinternal
