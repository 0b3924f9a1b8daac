/*
 * Carries interstitial traffic both ways between the bridge functions and the backends. Commands
 * come in as C strings, are turned into std::string and are queued for the backend registered
 * under the module identifier. Answers travel the other way: each fire function picks a callback
 * id and passes it on with its arguments as text. Readiness is the exception among the backend
 * calls, as it is asked directly and returned to the caller.
 */
#include "framework/services/interstitial/platform/InterstitialManager.h"

#include "framework/services/interstitial/InterstitialCallbacks.h"

namespace {
// The single place where the bridge's C strings become std::string, so the functions below treat
// them alike.
std::string text(const char* value)
{
    return FrameworkWrapperInterop::generateNSStringFromCString(value);
}
}  // namespace

namespace qvplatform {

using qvinternal::InterstitialBackend;

void InterstitialManager::initModule(const std::string& moduleIdentifier)
{
    // Initialising a module needs nothing beyond the backend's setup, so this is the same queued
    // call.
    setupBackend(moduleIdentifier);
}

void InterstitialManager::setupBackend(const std::string& moduleIdentifier)
{
    // The work is queued with the identifier and receives the backend as a reference, so the
    // lambda captures nothing and holds no pointer that could go stale while it waits.
    queue(moduleIdentifier, [](InterstitialBackend& backend) { backend.setup(); });
}

void InterstitialManager::requestInterstitial(const std::string& moduleIdentifier)
{
    queue(moduleIdentifier, [](InterstitialBackend& backend) { backend.requestInterstitial(); });
}

bool InterstitialManager::isInterstitialReady(const std::string& moduleIdentifier)
{
    // A queued call could not hand its result back, so the backend is looked up and asked here.
    // The pointer is tested first because the module may have no backend.
    BackendPointer backend = backendFor(moduleIdentifier);
    return backend && backend->isInterstitialReady();
}

void InterstitialManager::showInterstitial(const std::string& moduleIdentifier)
{
    queue(moduleIdentifier, [](InterstitialBackend& backend) { backend.showInterstitial(); });
}

void InterstitialManager::fireOnInterstitialReceived(const std::string& moduleIdentifier)
{
    fire(qvinternal::INTERSTITIAL_CALLBACK_RECEIVED, moduleIdentifier, {});
}

void InterstitialManager::fireOnRewardedInterstitialReceived(const std::string& moduleIdentifier, int amount)
{
    // Arguments cross as strings, so an amount of 25 is sent as "25" and the receiving side has to
    // parse it back.
    fire(qvinternal::INTERSTITIAL_CALLBACK_REWARDED_RECEIVED, moduleIdentifier, {std::to_string(amount)});
}

void InterstitialManager::fireOnRewardedInterstitialFinished(const std::string& moduleIdentifier, int amount)
{
    fire(qvinternal::INTERSTITIAL_CALLBACK_REWARDED_FINISHED, moduleIdentifier, {std::to_string(amount)});
}

void InterstitialManager::fireOnFailedToReceiveInterstitial(const std::string& moduleIdentifier, int error)
{
    // The code sent is the service's own error number; the ad network's load codes are mapped
    // before they get here.
    fire(qvinternal::INTERSTITIAL_CALLBACK_FAILED, moduleIdentifier, {std::to_string(error)});
}

void InterstitialManager::fireOnPresentInterstitial(const std::string& moduleIdentifier)
{
    fire(qvinternal::INTERSTITIAL_CALLBACK_PRESENT, moduleIdentifier, {});
}

void InterstitialManager::fireOnInterstitialDismissed(const std::string& moduleIdentifier)
{
    fire(qvinternal::INTERSTITIAL_CALLBACK_DISMISSED, moduleIdentifier, {});
}

void InterstitialManager::fireOnLeaveApplication(const std::string& moduleIdentifier)
{
    fire(qvinternal::INTERSTITIAL_CALLBACK_LEAVE_APPLICATION, moduleIdentifier, {});
}

}  // namespace qvplatform

void InterstitialManager_configure(int receiverId)
{
    // The receiver id is handed to the dispatcher base, not kept in this file.
    qvplatform::InterstitialManager::configure(receiverId);
}

bool InterstitialManager_createModule(const char* moduleIdentifier, const char* platformClass)
{
    // Both C strings are passed on unconverted, unlike in the functions below, and the result
    // tells the caller whether the module was created.
    return qvplatform::InterstitialManager::createModuleFromBridge(moduleIdentifier, platformClass);
}

void InterstitialManager_initModule(const char* moduleIdentifier)
{
    qvplatform::InterstitialManager::initModule(text(moduleIdentifier));
}

void InterstitialManager_disposeModule(const char* moduleIdentifier)
{
    qvplatform::InterstitialManager::disposeModule(text(moduleIdentifier));
}

void InterstitialManager_requestInterstitial(const char* moduleIdentifier)
{
    qvplatform::InterstitialManager::requestInterstitial(text(moduleIdentifier));
}

bool InterstitialManager_isInterstitialReady(const char* moduleIdentifier)
{
    // Runs on the caller's thread, so it can overtake a request or show that is still queued.
    return qvplatform::InterstitialManager::isInterstitialReady(text(moduleIdentifier));
}

void InterstitialManager_showInterstitial(const char* moduleIdentifier)
{
    qvplatform::InterstitialManager::showInterstitial(text(moduleIdentifier));
}
