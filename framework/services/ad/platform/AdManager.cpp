/*
 * Carries banner requests from the plain C bridge functions at the end to the backend registered
 * under a module identifier, and carries the backend's events back. A bridge function turns its C
 * strings into std::string and calls the AdManager method of the same purpose. Commands are
 * wrapped in a lambda and given to queue(), while the two size getters look the backend up
 * themselves because their caller waits for the number. In the other direction the fireOn methods
 * give fire() a callback constant, the module identifier and a list of text arguments.
 */
#include "framework/services/ad/platform/AdManager.h"

#include "framework/services/ad/AdCallbacks.h"

namespace {
// Shared by the bridge functions that pass a module identifier on, so the conversion of C strings
// stays in one place.
std::string text(const char* value)
{
    return FrameworkWrapperInterop::generateNSStringFromCString(value);
}
}  // namespace

namespace qvplatform {

using qvinternal::AdBackend;

void AdManager::initModule(const std::string& moduleIdentifier)
{
    // Initialising a module means setting its backend up, so the backend has to be created under
    // this identifier beforehand.
    setupBackend(moduleIdentifier);
}

void AdManager::setupBackend(const std::string& moduleIdentifier)
{
    queue(moduleIdentifier, [](AdBackend& backend) { backend.setup(); });
}

void AdManager::requestAd(const std::string& moduleIdentifier)
{
    queue(moduleIdentifier, [](AdBackend& backend) { backend.requestAd(); });
}

void AdManager::setAdVisibility(const std::string& moduleIdentifier, bool visible)
{
    // The flag is captured by value because the lambda may run after this call has returned.
    queue(moduleIdentifier, [visible](AdBackend& backend) { backend.setAdVisibility(visible); });
}

int AdManager::getAdWidth(const std::string& moduleIdentifier)
{
    BackendPointer backend = backendFor(moduleIdentifier);
    // A module without a backend answers 0, so a caller can't tell it from a banner that has no
    // width.
    return backend ? backend->getAdWidth() : 0;
}

int AdManager::getAdHeight(const std::string& moduleIdentifier)
{
    BackendPointer backend = backendFor(moduleIdentifier);
    return backend ? backend->getAdHeight() : 0;
}

void AdManager::startRemoveAdButtonAnimation(const std::string& moduleIdentifier)
{
    queue(moduleIdentifier, [](AdBackend& backend) { backend.startRemoveAdButtonAnimation(); });
}

void AdManager::stopRemoveAdButtonAnimation(const std::string& moduleIdentifier, bool reenable)
{
    // As with the visibility, the flag travels inside the lambda by value; a reference would
    // dangle once the call returns.
    queue(moduleIdentifier, [reenable](AdBackend& backend) { backend.stopRemoveAdButtonAnimation(reenable); });
}

void AdManager::fireOnRequestAdSuccess(const std::string& moduleIdentifier)
{
    fire(qvinternal::AD_CALLBACK_RECEIVED, moduleIdentifier, {});
}

void AdManager::fireOnRequestAdFailure(const std::string& moduleIdentifier, int code)
{
    // Callback arguments are text, so the code goes out in decimal: 2 is sent as "2". It is not
    // mapped or checked here.
    fire(qvinternal::AD_CALLBACK_FAILED, moduleIdentifier, {std::to_string(code)});
}

void AdManager::fireOnPresentAd(const std::string& moduleIdentifier)
{
    fire(qvinternal::AD_CALLBACK_PRESENT, moduleIdentifier, {});
}

void AdManager::fireOnDismissAd(const std::string& moduleIdentifier)
{
    fire(qvinternal::AD_CALLBACK_DISMISSED, moduleIdentifier, {});
}

void AdManager::fireOnLeaveApplication(const std::string& moduleIdentifier)
{
    fire(qvinternal::AD_CALLBACK_LEAVE_APPLICATION, moduleIdentifier, {});
}

void AdManager::fireOnPressRemoveAdButton(const std::string& moduleIdentifier)
{
    fire(qvinternal::AD_CALLBACK_REMOVE_AD_BUTTON_PRESSED, moduleIdentifier, {});
}

}  // namespace qvplatform

void AdManager_configure(int receiverId)
{
    qvplatform::AdManager::configure(receiverId);
}

bool AdManager_createModule(const char* moduleIdentifier, const char* platformClass)
{
    // Both pointers go on as they came; the conversion to strings is left to
    // createModuleFromBridge, unlike in the functions below.
    return qvplatform::AdManager::createModuleFromBridge(moduleIdentifier, platformClass);
}

void AdManager_initModule(const char* moduleIdentifier)
{
    qvplatform::AdManager::initModule(text(moduleIdentifier));
}

void AdManager_disposeModule(const char* moduleIdentifier)
{
    qvplatform::AdManager::disposeModule(text(moduleIdentifier));
}

void AdManager_requestAd(const char* moduleIdentifier)
{
    qvplatform::AdManager::requestAd(text(moduleIdentifier));
}

void AdManager_setAdVisiblity(const char* moduleIdentifier, bool visible)
{
    qvplatform::AdManager::setAdVisibility(text(moduleIdentifier), visible);
}

int AdManager_getAdWidth(const char* moduleIdentifier)
{
    return qvplatform::AdManager::getAdWidth(text(moduleIdentifier));
}

int AdManager_getAdHeight(const char* moduleIdentifier)
{
    return qvplatform::AdManager::getAdHeight(text(moduleIdentifier));
}

void AdManager_startRemoveAdButtonAnimation(const char* moduleIdentifier)
{
    qvplatform::AdManager::startRemoveAdButtonAnimation(text(moduleIdentifier));
}

void AdManager_stopRemoveAdButtonAnimation(const char* moduleIdentifier, bool reenable)
{
    qvplatform::AdManager::stopRemoveAdButtonAnimation(text(moduleIdentifier), reenable);
}
