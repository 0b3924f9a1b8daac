/*
 * Routes calls and answers between the users of the service and its modules. Requests, readiness
 * checks and shows go to the connector found for the module identifier. Outcomes come back
 * separately through onNativeCallback, which turns a callback id and its text arguments into a
 * call on each delegate of that module. The constructor declares the modules, so they are known
 * before the first of these calls.
 */
#include "framework/services/interstitial/InterstitialManager.h"

#include "framework/services/interstitial/InterstitialBackendDummy.h"

#include "framework/core/Convert.h"
#include "framework/services/interstitial/InterstitialCallbacks.h"

namespace qvutil {

namespace {
using namespace qvinternal;

// A whole decimal number, else 0.
int number(const std::vector<std::string>& arguments)
{
    int value = 0;
    if (!arguments.empty()) {
        convert(arguments[0], value);
    }
    return value;
}
}  // namespace

InterstitialManager::InterstitialManager() : AbstractManager("InterstitialManager")
{
    // The base class is already constructed here, so the function can declare modules on this
    // manager.
    qvinternal::readInterstitialManagerConfiguration(this);
}

qvinternal::InterstitialConnector* InterstitialManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::InterstitialBackendDummy(moduleIdentifier);
}

bool InterstitialManager::onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                                           const std::vector<std::string>& arguments, unsigned long /*dataLength*/,
                                           char* /*data*/)
{
    const std::string& module = moduleIdentifier;
    for (InterstitialDelegate* delegate : getDelegates(module)) {
        switch (callbackId) {
        case INTERSTITIAL_CALLBACK_RECEIVED:
            delegate->onInterstitialReceived(module);
            break;
        case INTERSTITIAL_CALLBACK_REWARDED_RECEIVED:
            delegate->onRewardedInterstitialReceived(module, number(arguments));
            break;
        case INTERSTITIAL_CALLBACK_REWARDED_FINISHED:
            delegate->onRewardedInterstitialFinished(module, number(arguments));
            break;
        case INTERSTITIAL_CALLBACK_FAILED:
            // The text "1" becomes INTERSTITIAL_ERROR_NO_FILL, while an empty list gives 0, which
            // reads as INTERSTITIAL_ERROR_TIMEOUT. The enum has a fixed underlying type, so a
            // number outside its list is still a valid value to pass on.
            delegate->onFailedToReceiveInterstitial(module, static_cast<InterstitialError>(number(arguments)));
            break;
        case INTERSTITIAL_CALLBACK_PRESENT:
            delegate->onPresentInterstitial(module);
            break;
        case INTERSTITIAL_CALLBACK_DISMISSED:
            delegate->onInterstitialDismissed(module);
            break;
        case INTERSTITIAL_CALLBACK_LEAVE_APPLICATION:
            delegate->onLeaveApplication(module);
            break;
        default:
            return false;
        }
    }
    return false;
}

void InterstitialManager::requestInterstitial(const std::string& moduleIdentifier)
{
    qvinternal::InterstitialConnector* connector = getInitializedModule(moduleIdentifier);
    // Without an initialized connector the request is dropped and no failure is sent from here.
    if (connector != nullptr) {
        connector->requestInterstitial();
    }
}

bool InterstitialManager::isInterstitialReady(const std::string& moduleIdentifier)
{
    qvinternal::InterstitialConnector* connector = getInitializedModule(moduleIdentifier);
    // The null test comes first, so a module without a connector counts as not ready.
    return connector != nullptr && connector->isInterstitialReady();
}

void InterstitialManager::showInterstitial(const std::string& moduleIdentifier)
{
    qvinternal::InterstitialConnector* connector = getInitializedModule(moduleIdentifier);
    if (connector != nullptr) {
        connector->showInterstitial();
    }
}

}  // namespace qvutil
