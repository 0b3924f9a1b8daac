/*
 * Turns the ad network's events into backend calls and service callbacks. A load event updates the
 * placement's readiness and then goes to the mapped backend, which ends its request; show events
 * skip the backend's request handling and fire the manager's callbacks under the backend's module
 * identifier. The readiness set and the initialised flag belong to the delegate object, while the
 * placement map is static and shared by all instances. A placement without a mapped backend gets
 * no callback.
 */
#include "framework/services/interstitial/platform/InterstitialsDelegate.h"

#include "framework/core/NativeMessageHandler.h"
#include "framework/services/interstitial/InterstitialError.h"
#include "framework/services/interstitial/platform/AdvertOverlay.h"
#include "framework/services/interstitial/platform/InterstitialBackendUnityAds.h"
#include "framework/services/interstitial/platform/InterstitialManager.h"

namespace qvplatform {

bool InterstitialsDelegate::hasInterstitialReady(const std::string& placementId) const
{
    return _hasInterstitialReady.count(placementId) != 0;
}

void InterstitialsDelegate::setHasInterstitialReady(const std::string& placementId, bool ready)
{
    if (ready) {
        _hasInterstitialReady.insert(placementId);
    } else {
        _hasInterstitialReady.erase(placementId);
    }
}

std::map<std::string, InterstitialBackendUnityAds*>& InterstitialsDelegate::backendMappings()
{
    // Created on first use, and kept when the delegate object is assigned a fresh value. The
    // pointers are not owned: a backend takes its own entry out in its destructor.
    static std::map<std::string, InterstitialBackendUnityAds*> mappings;
    return mappings;
}

void InterstitialsDelegate::addBackendMapping(const std::string& placementId, InterstitialBackendUnityAds* backend)
{
    // A later backend for the same placement replaces the earlier one and receives its events from
    // then on.
    backendMappings()[placementId] = backend;
}

void InterstitialsDelegate::removeBackendMapping(const std::string& placementId, InterstitialBackendUnityAds* backend)
{
    auto found = backendMappings().find(placementId);
    // If A and then B were mapped to one placement, destroying A finds B here and leaves the entry
    // alone, so B keeps getting its events.
    if (found != backendMappings().end() && found->second == backend) {
        backendMappings().erase(found);
    }
}

InterstitialBackendUnityAds* InterstitialsDelegate::backendFor(const std::string& placementId)
{
    auto found = backendMappings().find(placementId);
    return found != backendMappings().end() ? found->second : nullptr;
}

int InterstitialsDelegate::mapLoadError(int code)
{
    // A simulator answer of "error:3" arrives as 3 and becomes no fill; "error:7" falls to the
    // default and becomes not available.
    switch (code) {
    case 2:
        return qvutil::INTERSTITIAL_ERROR_INVALID_REQUEST;
    case 3:
        return qvutil::INTERSTITIAL_ERROR_NO_FILL;
    default:
        return qvutil::INTERSTITIAL_ERROR_NOT_AVAILABLE;
    }
}

void InterstitialsDelegate::onInitializationComplete()
{
    _isInitialized = true;
}

void InterstitialsDelegate::onInitializationFailed(int /*error*/, const std::string& /*message*/)
{
    _isInitialized = false;
    // Ads reported ready earlier cannot be relied on once the network failed to start.
    _hasInterstitialReady.clear();
}

void InterstitialsDelegate::onAdLoaded(const std::string& placementId)
{
    if (InterstitialBackendUnityAds* backend = backendFor(placementId)) {
        // Set before the backend is told, so that a readiness check made while it handles the news
        // already sees the ad.
        setHasInterstitialReady(placementId, true);
        backend->onInterstitialReceived();
    }
}

void InterstitialsDelegate::onAdFailedToLoad(const std::string& placementId, int error, const std::string& /*message*/)
{
    // Cleared even when no backend is mapped, so a backend mapped later does not inherit an
    // outdated flag.
    setHasInterstitialReady(placementId, false);
    // The failure ends the backend's request: its time-out no longer reports a second one.
    if (InterstitialBackendUnityAds* backend = backendFor(placementId)) {
        backend->onInterstitialFailed(mapLoadError(error));
    }
}

void InterstitialsDelegate::onShowStart(const std::string& placementId)
{
    if (InterstitialBackendUnityAds* backend = backendFor(placementId)) {
        // The ad is used up once it starts. Clearing the flag before the callback means a listener
        // asking for readiness from within it is told no.
        setHasInterstitialReady(placementId, false);
        InterstitialManager::fireOnPresentInterstitial(backend->getModuleIdentifier());
    }
}

void InterstitialsDelegate::onShowClick(const std::string& /*placementId*/) {}

void InterstitialsDelegate::onShowComplete(const std::string& placementId, int finishState)
{
    InterstitialBackendUnityAds* backend = backendFor(placementId);
    if (backend == nullptr) {
        return;
    }
    // Only an advert watched to the end earns its reward; a skipped one is merely closed.
    const int reward = backend->getInterstitialReward();
    // With a reward of 10, finishing the advert fires the rewarded callback with 10 and skipping
    // it fires the dismissal. A reward of 0 or less leads to the dismissal in both cases, so
    // exactly one callback ends each advert.
    if (reward >= 1 && finishState == AdvertOverlay::kFinishCompleted) {
        InterstitialManager::fireOnRewardedInterstitialFinished(backend->getModuleIdentifier(), reward);
    } else {
        InterstitialManager::fireOnInterstitialDismissed(backend->getModuleIdentifier());
    }
}

void InterstitialsDelegate::onShowFailed(const std::string& placementId, int error, const std::string& message)
{
    InterstitialBackendUnityAds* backend = backendFor(placementId);
    if (backend == nullptr) {
        return;
    }
    printNativeLog(4, ("InterstitialsDelegate: show failed for module " + backend->getModuleIdentifier() +
                       ", placement " + placementId + ": " + std::to_string(error) + " " + message)
                          .c_str());
    // The caller waits for the advert to end.
    InterstitialManager::fireOnInterstitialDismissed(backend->getModuleIdentifier());
}

}  // namespace qvplatform
