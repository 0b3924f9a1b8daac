#include "framework/services/interstitial/InterstitialBackendDummy.h"

#include "framework/core/NativeMessageHandler.h"
#include "framework/services/interstitial/InterstitialManager.h"

namespace qvinternal {

InterstitialBackendDummy::InterstitialBackendDummy(const std::string& moduleIdentifier)
    : InterstitialConnector(moduleIdentifier, "dummy", "", PlatformData())
{
}

void InterstitialBackendDummy::requestInterstitial()
{
    NativeMessageHandler::fireNativeCallback(qvutil::InterstitialManager::sharedInstance()->getReceiverId(), 3,
                                             moduleIdentifier, {"1"}, 0, nullptr);
}

bool InterstitialBackendDummy::isInterstitialReady()
{
    return false;
}

void InterstitialBackendDummy::showInterstitial()
{
    NativeMessageHandler::fireNativeCallback(qvutil::InterstitialManager::sharedInstance()->getReceiverId(), 5,
                                             moduleIdentifier, {}, 0, nullptr);
}

}  // namespace qvinternal
