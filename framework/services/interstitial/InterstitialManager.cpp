#include "framework/services/interstitial/InterstitialManager.h"

#include "framework/services/interstitial/InterstitialBackendDummy.h"

#include "framework/core/Convert.h"

namespace qvutil {

namespace {
const int kCallbackFailedToReceive = 3;
const int kCallbackDismissed = 5;
}  // namespace

InterstitialManager::InterstitialManager() : AbstractManager("InterstitialManager")
{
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
    if (callbackId == kCallbackFailedToReceive) {
        int value = 0;
        if (!arguments.empty()) {
            convert(arguments[0], value);
        }
        for (InterstitialDelegate* delegate : getDelegates(moduleIdentifier)) {
            delegate->onFailedToReceiveInterstitial(moduleIdentifier, static_cast<InterstitialError>(value));
        }
    } else if (callbackId == kCallbackDismissed) {
        for (InterstitialDelegate* delegate : getDelegates(moduleIdentifier)) {
            delegate->onInterstitialDismissed(moduleIdentifier);
        }
    }
    return false;
}

void InterstitialManager::requestInterstitial(const std::string& moduleIdentifier)
{
    qvinternal::InterstitialConnector* connector = getInitializedModule(moduleIdentifier);
    if (connector != nullptr) {
        connector->requestInterstitial();
    }
}

bool InterstitialManager::isInterstitialReady(const std::string& moduleIdentifier)
{
    qvinternal::InterstitialConnector* connector = getInitializedModule(moduleIdentifier);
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
