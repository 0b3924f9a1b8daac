#pragma once

#include "framework/core/PluginDescriptor.h"

#include <string>
#include <vector>

namespace qvutil {

// The plugins that make up the running system, in registration order.
class PluginRegistry {
public:
    PluginRegistry() {}
    ~PluginRegistry() {}

    // Takes ownership; a name registered twice is listed twice.
    static void registerPlugin(PluginDescriptor* descriptor);
    // The registry keeps owning the descriptors.
    static std::vector<PluginDescriptor*> getRegisteredPlugins();
    static void unregisterPlugins();
    // Composes the listing of the registered plugins and returns it (empty when none was ever registered).
    static std::string dumpRegistry();

private:
    static std::vector<PluginDescriptor*>* sRegisteredPlugins;
};

}  // namespace qvutil

namespace qvinternal {

// The start-up registration of the plugins and of the backend types the service managers can make
// working connectors for; called once by the framework's start-up. It lives with the services it
// registers (framework/services/RegisterPlugins.cpp): the start-up names no service.
void registerPlugins();

}  // namespace qvinternal
