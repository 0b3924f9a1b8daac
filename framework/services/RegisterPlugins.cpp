/*
 * Tells the plugin registry and the service managers what this build contains. Most services
 * follow one pattern: the platform backend registers its class, then the manager receives a
 * descriptor that pairs a module type name with a factory for the connector. The factories run
 * only when they are called later, so no connector is made here. A connector of the ObjC kind
 * carries the name of its platform class, which is how the C++ side and the platform backend find
 * each other.
 */
#include "framework/core/PluginRegistry.h"
#include "framework/services/ad/AdConnectorObjC.h"
#include "framework/services/ad/AdManager.h"
#include "framework/services/ad/platform/AdBackendUnityAds.h"
#include "framework/services/billing/BillingConnectorObjC.h"
#include "framework/services/billing/BillingManager.h"
#include "framework/services/cloudstorage/CloudStorageConnectorObjC.h"
#include "framework/services/cloudstorage/CloudStorageManager.h"
#include "framework/services/cloudstorage/platform/CloudStorageBackendCloudKit.h"
#include "framework/services/socialgaming/SocialGamingBackendOffline.h"
#include "framework/services/socialgaming/SocialGamingConnectorObjC.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "framework/services/socialgaming/platform/SocialGamingBackendGameCenter.h"
#include "framework/services/billing/platform/BillingBackendAppStore.h"
#include "framework/services/interstitial/InterstitialBackendMetaConfig.h"
#include "framework/services/interstitial/InterstitialConnectorObjC.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "framework/services/interstitial/platform/InterstitialBackendUnityAds.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/moregames/MoreGamesConnectorObjC.h"
#include "framework/services/moregames/MoreGamesManager.h"
#include "framework/services/moregames/platform/MoreGamesBackendRichMoreGames.h"
#include "framework/services/input/InputConnectorObjC.h"
#include "framework/services/input/InputManager.h"
#include "framework/services/input/platform/InputBackendSystem.h"
#include "framework/services/multiplayer/MultiplayerConnectorObjC.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"

#include <memory>

namespace qvinternal {

// Has to run before modules are created, since a module type or backend class that isn't
// registered by then can't be found. To add a backend, register its class and its module type
// together: the type alone yields a connector whose platform class is unknown, and the class alone
// can't be reached through the manager.
void registerPlugins()
{
    using qvutil::PluginDescriptor;
    using qvutil::PluginRegistry;
    // These entries are descriptions only: a name and version recorded here make no backend
    // available. The raw pointers are handed to the registry, and nothing here deletes them.
    PluginRegistry::registerPlugin(new PluginDescriptor("UnityAds", "4.9.2", ""));
    PluginRegistry::registerPlugin(new PluginDescriptor("AppleServices", "", ""));
    PluginRegistry::registerPlugin(new PluginDescriptor("kite-2.x", "2.6.0", ""));
    PluginRegistry::registerPlugin(new PluginDescriptor("SoundEngine", "2.1.2", ""));
    PluginRegistry::registerPlugin(new PluginDescriptor("CoreFramework", "3.3.0", ""));

    qvplatform::BillingBackendAppStore::registerBackendClass();
    // The factory receives the module identifier and the backend type from its caller and returns
    // a new connector as a raw pointer, of which no copy is kept here. The lambdas capture
    // nothing, so they stay valid after this function returns.
    qvutil::BillingManager::registerModuleType(std::make_shared<qvutil::BillingManager::Descriptor>(
        "appstore", [](const std::string& moduleIdentifier, const std::string& backendType) -> BillingConnector* {
            // The class name is written out here, while the other ObjC connectors take it from
            // their backend's kClassName. If the platform class is renamed, this string has to
            // follow by hand.
            return new BillingConnectorObjC(moduleIdentifier, backendType, "BillingBackendAppStore");
        }));
    // The local ad network stands in for the advertising SDK.
    qvplatform::InterstitialBackendUnityAds::registerBackendClass();
    // The interstitial service gets two module types, this one and "metaconfig" further down, so
    // the type name decides which connector a module receives.
    qvutil::InterstitialManager::registerModuleType(std::make_shared<qvutil::InterstitialManager::Descriptor>(
        "unityads",
        [](const std::string& moduleIdentifier, const std::string& backendType) -> InterstitialConnector* {
            return new InterstitialConnectorObjC(moduleIdentifier, backendType,
                                                 qvplatform::InterstitialBackendUnityAds::kClassName);
        }));
    // The banner of the local ad network in its border.
    qvplatform::AdBackendUnityAds::registerBackendClass();
    // The type name is the same as for the interstitials, but it goes to a different manager and
    // leads to a different platform class. A change to one registration doesn't carry over to the
    // other.
    qvutil::AdManager::registerModuleType(std::make_shared<qvutil::AdManager::Descriptor>(
        "unityads", [](const std::string& moduleIdentifier, const std::string& backendType) -> AdConnector* {
            return new AdConnectorObjC(moduleIdentifier, backendType, qvplatform::AdBackendUnityAds::kClassName);
        }));
    // This connector is a backend in itself: it takes no platform class name, so there is no class
    // to register first.
    qvutil::InterstitialManager::registerModuleType(std::make_shared<qvutil::InterstitialManager::Descriptor>(
        "metaconfig",
        [](const std::string& moduleIdentifier, const std::string& backendType) -> InterstitialConnector* {
            return new InterstitialBackendMetaConfig(moduleIdentifier, backendType);
        }));
    qvplatform::SocialGamingBackendGameCenter::registerBackendClass();
    // Two types serve social gaming. "gamecenter" goes through a platform class, while "offline"
    // below returns its C++ backend directly.
    qvutil::SocialGamingManager::registerModuleType(std::make_shared<qvutil::SocialGamingManager::Descriptor>(
        "gamecenter",
        [](const std::string& moduleIdentifier, const std::string& backendType) -> SocialGamingConnector* {
            return new SocialGamingConnectorObjC(moduleIdentifier, backendType,
                                                 qvplatform::SocialGamingBackendGameCenter::kClassName);
        }));
    // The in-process social gaming service, for builds and tests without the platform's.
    qvutil::SocialGamingManager::registerModuleType(std::make_shared<qvutil::SocialGamingManager::Descriptor>(
        "offline",
        [](const std::string& moduleIdentifier, const std::string& backendType) -> SocialGamingConnector* {
            return new SocialGamingBackendOffline(moduleIdentifier, backendType);
        }));
    // Dialog backends are registered in a function of their own, so they don't appear among the
    // blocks here.
    registerDialogBackends();
    // Snapshots in a cloud folder (see CloudStorageBackendCloudKit).
    qvplatform::CloudStorageBackendCloudKit::registerBackendClass();
    // The name "cloudkit" selects the connector, and kClassName then selects the platform backend
    // behind it. The two strings serve different lookups and needn't match.
    qvutil::CloudStorageManager::registerModuleType(std::make_shared<qvutil::CloudStorageManager::Descriptor>(
        "cloudkit", [](const std::string& moduleIdentifier, const std::string& backendType) -> CloudStorageConnector* {
            return new CloudStorageConnectorObjC(moduleIdentifier, backendType,
                                                 qvplatform::CloudStorageBackendCloudKit::kClassName);
        }));
    // The more-games page from the content server.
    qvplatform::MoreGamesBackendRichMoreGames::registerBackendClass();
    // The type name comes from the backend's own constant instead of a literal, so other code can
    // refer to kType and stay in step with this registration.
    qvutil::MoreGamesManager::registerModuleType(std::make_shared<qvutil::MoreGamesManager::Descriptor>(
        qvplatform::MoreGamesBackendRichMoreGames::kType,
        [](const std::string& moduleIdentifier, const std::string& backendType) -> MoreGamesConnector* {
            return new MoreGamesConnectorObjC(moduleIdentifier, backendType,
                                              qvplatform::MoreGamesBackendRichMoreGames::kClassName);
        }));
    qvplatform::InputBackendSystem::registerBackendClass();
    // Input follows the same two steps, with "system" as its only module type here.
    qvutil::InputManager::registerModuleType(std::make_shared<qvutil::InputManager::Descriptor>(
        "system", [](const std::string& moduleIdentifier, const std::string& backendType) -> InputConnector* {
            return new InputConnectorObjC(moduleIdentifier, backendType, qvplatform::InputBackendSystem::kClassName);
        }));
    // Turn-based matches between the copies of the game of this account (see MultiplayerBackendLocal).
    qvplatform::MultiplayerBackendLocal::registerBackendClass();
    // As with the more-games page, both the type name and the class name are constants of the
    // backend, so neither is repeated as text here.
    qvutil::MultiplayerManager::registerModuleType(std::make_shared<qvutil::MultiplayerManager::Descriptor>(
        qvplatform::MultiplayerBackendLocal::kBackendType,
        [](const std::string& moduleIdentifier, const std::string& backendType) -> MultiplayerConnector* {
            return new MultiplayerConnectorObjC(moduleIdentifier, backendType,
                                                qvplatform::MultiplayerBackendLocal::kClassName);
        }));
}

}  // namespace qvinternal
