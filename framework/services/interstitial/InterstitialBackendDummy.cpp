/*
 * Answers every request with a no-fill failure and every show with a dismissal, both sent as
 * native callbacks to InterstitialManager's receiver, so that a delegate waiting for an outcome
 * gets one by the same route a rotation's answers take.
 */
#include "framework/services/interstitial/InterstitialBackendDummy.h"

#include "framework/core/NativeMessageHandler.h"
#include "framework/services/interstitial/InterstitialCallbacks.h"
#include "framework/services/interstitial/InterstitialManager.h"

namespace qvinternal {

InterstitialBackendDummy::InterstitialBackendDummy(const std::string& moduleIdentifier)
    : InterstitialConnector(moduleIdentifier, "dummy", "", PlatformData())
{
}

void InterstitialBackendDummy::requestInterstitial()
{
    // The error travels as decimal text, here "1", which the manager's onNativeCallback parses
    // back.
    NativeMessageHandler::fireNativeCallback(qvutil::InterstitialManager::sharedInstance()->getReceiverId(),
                                             INTERSTITIAL_CALLBACK_FAILED, moduleIdentifier,
                                             {std::to_string(qvutil::INTERSTITIAL_ERROR_NO_FILL)}, 0, nullptr);
}

bool InterstitialBackendDummy::isInterstitialReady()
{
    return false;
}

void InterstitialBackendDummy::showInterstitial()
{
    NativeMessageHandler::fireNativeCallback(qvutil::InterstitialManager::sharedInstance()->getReceiverId(),
                                             INTERSTITIAL_CALLBACK_DISMISSED, moduleIdentifier, {}, 0, nullptr);
}

}  // namespace qvinternal
