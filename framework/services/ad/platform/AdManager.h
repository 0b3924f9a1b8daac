/*
 * Declares the platform side of the banner service: AdManager, keyed by module identifier, and the
 * free functions through which the connector reaches it with plain C types. The base class
 * template supplies the shared work of creating, finding and disposing of modules, so the class
 * adds just the banner commands and events. Commands go down to an AdBackend, and the fireOn
 * methods bring its answers up.
 */
#pragma once

#include "framework/services/ServiceDispatcher.h"
#include "framework/services/ad/AdBackend.h"

#include <string>

namespace qvplatform {

// The platform half of the banner ad service.
class AdManager : public ServiceDispatcher<AdManager, qvinternal::AdBackend> {
public:
    static void initModule(const std::string& moduleIdentifier);
    // Called by initModule; it queues the backend's own setup().
    static void setupBackend(const std::string& moduleIdentifier);
    static void requestAd(const std::string& moduleIdentifier);
    static void setAdVisibility(const std::string& moduleIdentifier, bool visible);
    // At once on the calling thread; 0 without a backend.
    static int getAdWidth(const std::string& moduleIdentifier);
    // In pixels, with the border included: the backend test expects a 50 point banner with a 16
    // point border at scale 2 to give 132.
    static int getAdHeight(const std::string& moduleIdentifier);
    static void startRemoveAdButtonAnimation(const std::string& moduleIdentifier);
    // With `reenable` false the button is hidden once its spinner stops; with true it can be
    // pressed again.
    static void stopRemoveAdButtonAnimation(const std::string& moduleIdentifier, bool reenable);

    // The backends' answers; any thread.
    static void fireOnRequestAdSuccess(const std::string& moduleIdentifier);
    // `code` reaches the receiver as decimal text.
    static void fireOnRequestAdFailure(const std::string& moduleIdentifier, int code);
    static void fireOnPresentAd(const std::string& moduleIdentifier);
    static void fireOnDismissAd(const std::string& moduleIdentifier);
    static void fireOnLeaveApplication(const std::string& moduleIdentifier);
    static void fireOnPressRemoveAdButton(const std::string& moduleIdentifier);
};

}  // namespace qvplatform

// The bridge between qvinternal::AdConnectorObjC and the platform half.
void AdManager_configure(int receiverId);
bool AdManager_createModule(const char* moduleIdentifier, const char* platformClass);
void AdManager_initModule(const char* moduleIdentifier);
void AdManager_disposeModule(const char* moduleIdentifier);
void AdManager_requestAd(const char* moduleIdentifier);
// Spelled so by the platform half's callers.
void AdManager_setAdVisiblity(const char* moduleIdentifier, bool visible);
int AdManager_getAdWidth(const char* moduleIdentifier);
int AdManager_getAdHeight(const char* moduleIdentifier);
void AdManager_startRemoveAdButtonAnimation(const char* moduleIdentifier);
void AdManager_stopRemoveAdButtonAnimation(const char* moduleIdentifier, bool reenable);
