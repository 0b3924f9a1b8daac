/*
 * Hands one module's dialog operations to C functions of the platform side. The base class gets
 * the functions for set-up and disposal, and each operation passes the module's name along to say
 * which module is meant; the answers to requests and checks are returned unchanged.
 */
#include "framework/services/dialog/DialogConnectorObjC.h"

#include "framework/services/dialog/DialogManager.h"
#include "framework/services/dialog/platform/DialogManager.h"

namespace qvinternal {

// PlatformData::bridge takes the functions by position: configure, create, init, dispose.
DialogConnectorObjC::DialogConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                                         const std::string& platformClass)
    : DialogConnector(moduleIdentifier, backendType, platformClass,
                      PlatformData::bridge(DialogManager_configure, DialogManager_createModule,
                                           DialogManager_initModule, DialogManager_disposeModule))
{
}

bool DialogConnectorObjC::requestDialog(qvutil::DialogRequestType type)
{
    return DialogManager_requestDialog(moduleIdentifier.c_str(), type);
}

bool DialogConnectorObjC::checkShowDialog(qvutil::DialogRequestType type)
{
    return DialogManager_checkShowDialog(moduleIdentifier.c_str(), type);
}

void DialogConnectorObjC::sendDialogButtonPressed(int button)
{
    DialogManager_sendDialogButtonPressed(moduleIdentifier.c_str(), button);
}

}  // namespace qvinternal
