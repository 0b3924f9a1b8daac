/*
 * Passes banner requests for one module to the platform's AdManager_ functions. Construction hands
 * the base class four of them, for configuring, creating, initializing and disposing of the
 * module. After that a request is a plain function call that carries the module identifier as a C
 * string.
 */
#include "framework/services/ad/AdConnectorObjC.h"

#include "framework/services/ad/AdManager.h"
#include "framework/services/ad/platform/AdManager.h"

namespace qvinternal {

AdConnectorObjC::AdConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                                 const std::string& platformClass)
    : AdConnector(moduleIdentifier, backendType, platformClass,
                  PlatformData::bridge(AdManager_configure, AdManager_createModule, AdManager_initModule,
                                       AdManager_disposeModule))
{
}

void AdConnectorObjC::requestAd()
{
    AdManager_requestAd(moduleIdentifier.c_str());
}

void AdConnectorObjC::setAdVisibility(bool visible)
{
    AdManager_setAdVisiblity(moduleIdentifier.c_str(), visible);
}

kite::KTSize AdConnectorObjC::getAdDimension()
{
    // Width and height come from two separate calls as whole pixels; the service's
    // getAdDimension() then divides them by the view scale.
    const int width = AdManager_getAdWidth(moduleIdentifier.c_str());
    const int height = AdManager_getAdHeight(moduleIdentifier.c_str());
    return kite::KTSize(static_cast<float>(width), static_cast<float>(height));
}

void AdConnectorObjC::startRemoveAdButtonAnimation()
{
    AdManager_startRemoveAdButtonAnimation(moduleIdentifier.c_str());
}

void AdConnectorObjC::stopRemoveAdButtonAnimation(bool reenable)
{
    AdManager_stopRemoveAdButtonAnimation(moduleIdentifier.c_str(), reenable);
}

}  // namespace qvinternal
