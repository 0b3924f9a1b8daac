/*
 * Connects callers of the banner service with the connector of a named module, and carries
 * platform events back to that module's delegates. The constructor declares the modules through
 * readAdManagerConfiguration(). Requests then look up an initialized module and are dropped when
 * there is none. Sizes arrive in device pixels and leave in design units.
 */
#include "framework/services/ad/AdManager.h"

#include "engine/base/KTDirector.h"
#include "engine/platform/KTEGLView.h"
#include "framework/core/Convert.h"
#include "framework/services/ad/AdBackendDummy.h"
#include "framework/services/ad/AdCallbacks.h"

namespace qvutil {

AdManager::AdManager() : AbstractManager("AdManager")
{
    qvinternal::readAdManagerConfiguration(this);
}

qvinternal::AdConnector* AdManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::AdBackendDummy(moduleIdentifier);
}

// Runs through the module's delegates and picks the method to call by callback id. An unknown id
// ends the loop at the first delegate. The result is false on each path, with or without
// delegates.
bool AdManager::onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                                 const std::vector<std::string>& arguments, unsigned long /*dataLength*/,
                                 char* /*data*/)
{
    const std::string& module = moduleIdentifier;
    for (AdDelegate* delegate : getDelegates(module)) {
        switch (callbackId) {
        case qvinternal::AD_CALLBACK_RECEIVED:
            delegate->onAdReceived(module);
            break;
        case qvinternal::AD_CALLBACK_FAILED: {
            AdError error = 0;
            // Without an argument the error stays 0, which lies outside the 1 to 4 that the
            // backend reports.
            if (!arguments.empty()) {
                convert(arguments[0], error);
            }
            delegate->onAdFailed(module, error);
            break;
        }
        case qvinternal::AD_CALLBACK_PRESENT:
            delegate->onPresentAd(module);
            break;
        case qvinternal::AD_CALLBACK_DISMISSED:
            delegate->onAdDismissed(module);
            break;
        case qvinternal::AD_CALLBACK_LEAVE_APPLICATION:
            delegate->onLeaveApplication(module);
            break;
        case qvinternal::AD_CALLBACK_REMOVE_AD_BUTTON_PRESSED:
            delegate->onRemoveAdButtonPressed(module);
            break;
        default:
            return false;
        }
    }
    return false;
}

void AdManager::requestAd(const std::string& moduleIdentifier)
{
    if (qvinternal::AdConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->requestAd();
    }
}

void AdManager::setAdVisibility(bool visible, const std::string& moduleIdentifier)
{
    // One flag serves all modules: getAdVisibility() ignores its identifier and returns the value
    // last set, whichever module it was set for.
    visibility = visible;
    if (qvinternal::AdConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->setAdVisibility(visible);
    }
}

bool AdManager::getAdVisibility(const std::string& /*moduleIdentifier*/) const
{
    return visibility;
}

kite::KTSize AdManager::getAdDimension(const std::string& moduleIdentifier)
{
    qvinternal::AdConnector* connector = getInitializedModule(moduleIdentifier);
    if (connector == nullptr) {
        return kite::KTSize(0.0f, 0.0f);
    }
    const kite::KTSize pixels = connector->getAdDimension();
    const float scale = getScaleFactor();
    // Without a view there is no scale to divide by.
    if (scale <= 0.0f) {
        return pixels;
    }
    // The horizontal scale divides both sides: 1456 x 180 pixels at scale 2 give 728 x 90.
    return kite::KTSize(pixels.width / scale, pixels.height / scale);
}

void AdManager::startRemoveAdButtonAnimation(const std::string& moduleIdentifier)
{
    if (qvinternal::AdConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->startRemoveAdButtonAnimation();
    }
}

void AdManager::stopRemoveAdButtonAnimation(bool reenable, const std::string& moduleIdentifier)
{
    if (qvinternal::AdConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->stopRemoveAdButtonAnimation(reenable);
    }
}

float AdManager::getScaleFactor()
{
    // AdBorder scales itself with this same value, so the measured and the drawn banner agree in
    // design units.
    return kite::KTEGLView::sharedOpenGLView()->getScaleX();
}

kite::KTScheduler* AdManager::getScheduler()
{
    return kite::KTDirector::sharedDirector()->getScheduler();
}

}  // namespace qvutil
