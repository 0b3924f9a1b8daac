/*
 * Fills in for a banner connector by accepting every request and doing nothing, so callers need no
 * check for a missing backend.
 */
#include "framework/services/ad/AdBackendDummy.h"

#include "framework/services/ad/AdManager.h"

namespace qvinternal {

AdBackendDummy::AdBackendDummy(const std::string& moduleIdentifier)
    : AdConnector(moduleIdentifier, "dummy", "", PlatformData())
{
}

void AdBackendDummy::requestAd() {}

void AdBackendDummy::setAdVisibility(bool /*visible*/) {}

// A size of zero tells the caller that the banner takes no room.
kite::KTSize AdBackendDummy::getAdDimension()
{
    return kite::KTSize(0.0f, 0.0f);
}

void AdBackendDummy::startRemoveAdButtonAnimation() {}

void AdBackendDummy::stopRemoveAdButtonAnimation(bool /*reenable*/) {}

}  // namespace qvinternal
