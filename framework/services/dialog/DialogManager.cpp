/*
 * Routes calls by module name and sends presses back to delegates. Requests, checks and presses
 * from code look up the module's connector and go straight to it, while a reported press arrives
 * in onNativeCallback as text and is turned into a number for the delegates. The second half maps
 * each backend type name to a factory: four types get a decorator around a platform connector, and
 * "metaconfig" gets the pool connector, which calls back into this manager for its children.
 */
#include "framework/services/dialog/DialogManager.h"

#include "framework/core/Convert.h"
#include "framework/services/dialog/DialogBackendDummy.h"
#include "framework/services/dialog/DialogBackendMetaConfig.h"
#include "framework/services/dialog/DialogConnectorObjC.h"
#include "framework/services/dialog/FacebookLikeDialog.h"
#include "framework/services/dialog/InfoDialogConnector.h"
#include "framework/services/dialog/PurchaseItemDialog.h"
#include "framework/services/dialog/RateMeDialog.h"
#include "framework/services/dialog/platform/DialogBackendFacebookLike.h"
#include "framework/services/dialog/platform/DialogBackendInfo.h"
#include "framework/services/dialog/platform/DialogBackendPurchaseItem.h"
#include "framework/services/dialog/platform/DialogBackendRateMe.h"

#include <memory>

namespace qvutil {

DialogManager::DialogManager() : AbstractManager("DialogManager")
{
    // Passes the manager itself, because the configuration runs while this object is still being
    // constructed.
    qvinternal::readDialogManagerConfiguration(this);
}

qvinternal::DialogConnector* DialogManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::DialogBackendDummy(moduleIdentifier);
}

bool DialogManager::onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                                     const std::vector<std::string>& arguments, unsigned long /*dataLength*/,
                                     char* /*data*/)
{
    // The test for empty arguments guards the read of arguments[0] below.
    if (callbackId != kCallbackButtonPressed || arguments.empty()) {
        return false;
    }
    // A button that is not a number is no press: read as 0 it would run the game's action.
    int button = 0;
    if (!convert(arguments[0], button)) {
        logWarning("Dialog " + moduleIdentifier + " reported the button \"" + arguments[0] + "\"; ignored");
        return false;
    }
    // A pool module is a delegate of its children, so a press on a child goes to the pool, which
    // fires it again under its own name for its own delegates.
    for (DialogDelegate* delegate : getDelegates(moduleIdentifier)) {
        delegate->onDialogButtonClicked(moduleIdentifier, button);
    }
    return false;
}

bool DialogManager::requestDialog(DialogRequestType type, const std::string& moduleIdentifier)
{
    // Without a connector the caller gets the same false as for a dialog that declines to show.
    qvinternal::DialogConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr && connector->requestDialog(type);
}

bool DialogManager::checkShowDialog(DialogRequestType type, const std::string& moduleIdentifier)
{
    qvinternal::DialogConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr && connector->checkShowDialog(type);
}

void DialogManager::sendDialogButtonPressed(int button, const std::string& moduleIdentifier)
{
    if (qvinternal::DialogConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->sendDialogButtonPressed(button);
    }
}

}  // namespace qvutil

namespace qvinternal {

namespace {

// The factory of a backend type whose decorator D wraps a platform connector of D's class.
template <class D>
void registerDecorated(const char* backendType)
{
    // D must offer kPlatformClass and a constructor taking the name, the type and the connector;
    // the decorator deletes that connector in its destructor.
    qvutil::DialogManager::registerModuleType(std::make_shared<qvutil::DialogManager::Descriptor>(
        backendType, [](const std::string& moduleIdentifier, const std::string& type) -> DialogConnector* {
            return new D(moduleIdentifier, type, new DialogConnectorObjC(moduleIdentifier, type, D::kPlatformClass));
        }));
}

}  // namespace

void registerDialogBackends()
{
    // The platform connectors name their class by text, so a new decorated type needs its class
    // registered here as well.
    qvplatform::DialogBackendInfo::registerBackendClass();
    qvplatform::DialogBackendRateMe::registerBackendClass();
    qvplatform::DialogBackendFacebookLike::registerBackendClass();
    qvplatform::DialogBackendPurchaseItem::registerBackendClass();
    registerDecorated<InfoDialogConnector>("info");
    registerDecorated<RateMeDialog>("rateme");
    registerDecorated<FacebookLikeDialog>("facebooklike");
    registerDecorated<PurchaseItemDialog>("purchaseitem");
    qvutil::DialogManager::registerModuleType(std::make_shared<qvutil::DialogManager::Descriptor>(
        "metaconfig", [](const std::string& moduleIdentifier, const std::string& type) -> DialogConnector* {
            return new DialogBackendMetaConfig(moduleIdentifier, type);
        }));
}

}  // namespace qvinternal
