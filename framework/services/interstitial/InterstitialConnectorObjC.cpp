/*
 * Hands each service call to a C function of the platform bridge, with the module identifier as
 * the sole link between this connector and its platform backend.
 */
#include "framework/services/interstitial/InterstitialConnectorObjC.h"

#include "framework/services/interstitial/InterstitialManager.h"
#include "framework/services/interstitial/platform/InterstitialManager.h"

namespace qvinternal {

// The four bridge functions go to the base class as platform data, since configuring, creating,
// initializing and disposing of the platform module are not done in this class.
InterstitialConnectorObjC::InterstitialConnectorObjC(const std::string& moduleIdentifier,
                                                     const std::string& backendType, const std::string& platformClass)
    : InterstitialConnector(moduleIdentifier, backendType, platformClass,
                            PlatformData::bridge(InterstitialManager_configure, InterstitialManager_createModule,
                                                 InterstitialManager_initModule, InterstitialManager_disposeModule))
{
}

void InterstitialConnectorObjC::requestInterstitial()
{
    InterstitialManager_requestInterstitial(moduleIdentifier.c_str());
}

bool InterstitialConnectorObjC::isInterstitialReady()
{
    return InterstitialManager_isInterstitialReady(moduleIdentifier.c_str());
}

void InterstitialConnectorObjC::showInterstitial()
{
    InterstitialManager_showInterstitial(moduleIdentifier.c_str());
}

}  // namespace qvinternal
