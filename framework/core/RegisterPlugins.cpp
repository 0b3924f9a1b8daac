/*
 * Lists five plugins for the registry and then makes the "appstore" module type known to the
 * billing manager. A second call would list the plugins twice.
 */
#include "framework/core/PluginRegistry.h"
#include "framework/services/billing/BillingConnectorObjC.h"
#include "framework/services/billing/BillingManager.h"
#include "framework/services/billing/platform/BillingBackendAppStore.h"

#include <memory>

namespace qvinternal {

void registerPlugins()
{
    using qvutil::PluginDescriptor;
    using qvutil::PluginRegistry;
    PluginRegistry::registerPlugin(new PluginDescriptor("UnityAds", "4.9.2", ""));
    // An empty version is allowed and shows as blank in the registry's listing.
    PluginRegistry::registerPlugin(new PluginDescriptor("AppleServices", "", ""));
    PluginRegistry::registerPlugin(new PluginDescriptor("kite-2.x", "2.6.0", ""));
    PluginRegistry::registerPlugin(new PluginDescriptor("SoundEngine", "2.1.2", ""));
    PluginRegistry::registerPlugin(new PluginDescriptor("CoreFramework", "3.3.0", ""));

    qvplatform::BillingBackendAppStore::registerBackendClass();
    // The lambda runs only when a connector is wanted and returns a new object for its caller to
    // own. The backend class travels as text, so the compiler will not notice a misspelt or
    // renamed class.
    qvutil::BillingManager::registerModuleType(std::make_shared<qvutil::BillingManager::Descriptor>(
        "appstore", [](const std::string& moduleIdentifier, const std::string& backendType) -> BillingConnector* {
            return new BillingConnectorObjC(moduleIdentifier, backendType, "BillingBackendAppStore");
        }));
}

}  // namespace qvinternal
