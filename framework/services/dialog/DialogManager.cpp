#include "framework/services/dialog/DialogManager.h"

#include "framework/services/dialog/DialogBackendDummy.h"

namespace qvutil {

DialogManager::DialogManager() : AbstractManager("DialogManager")
{
    qvinternal::readDialogManagerConfiguration(this);
}

qvinternal::DialogConnector* DialogManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::DialogBackendDummy(moduleIdentifier);
}

bool DialogManager::onNativeCallback(int /*callbackId*/, const std::string& /*moduleIdentifier*/,
                                     const std::vector<std::string>& /*arguments*/, unsigned long /*dataLength*/,
                                     char* /*data*/)
{
    return false;
}

bool DialogManager::requestDialog(DialogRequestType type, const std::string& moduleIdentifier)
{
    qvinternal::DialogConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr && connector->requestDialog(type);
}

bool DialogManager::checkShowDialog(DialogRequestType type, const std::string& moduleIdentifier)
{
    qvinternal::DialogConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr && connector->checkShowDialog(type);
}

}  // namespace qvutil
