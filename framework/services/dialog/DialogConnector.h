#pragma once

#include "framework/core/AbstractBackendConnector.h"
#include "framework/services/dialog/DialogRequestType.h"

#include <string>

namespace qvutil {
class DialogManager;
}

namespace qvinternal {

// Base of the connectors of the native dialog service: the service operations one module performs.
class DialogConnector : public AbstractBackendConnector<qvutil::DialogManager> {
public:
    DialogConnector(const std::string& moduleIdentifier, const std::string& backendType,
                    const std::string& platformClass, PlatformData platformData)
        : AbstractBackendConnector<qvutil::DialogManager>(moduleIdentifier, backendType, platformClass, platformData)
    {
    }

    virtual bool requestDialog(qvutil::DialogRequestType type) = 0;
    virtual bool checkShowDialog(qvutil::DialogRequestType type) = 0;
    virtual void sendDialogButtonPressed(int button) = 0;
};

}  // namespace qvinternal
