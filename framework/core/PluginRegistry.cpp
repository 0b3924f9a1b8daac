/*
 * Owns the plugin descriptors through a list made by the first registration. Unregistering deletes
 * descriptors and list, after which a new registration starts afresh. Nothing is locked, so
 * callers must not overlap.
 */
#include "framework/core/PluginRegistry.h"

namespace qvutil {

std::vector<PluginDescriptor*>* PluginRegistry::sRegisteredPlugins = nullptr;

void PluginRegistry::registerPlugin(PluginDescriptor* descriptor)
{
    if (sRegisteredPlugins == nullptr) {
        sRegisteredPlugins = new std::vector<PluginDescriptor*>();
    }
    sRegisteredPlugins->push_back(descriptor);
}

std::vector<PluginDescriptor*> PluginRegistry::getRegisteredPlugins()
{
    // The vector is a copy, but its pointers are the registry's own and dangle after
    // unregisterPlugins.
    return sRegisteredPlugins != nullptr ? *sRegisteredPlugins : std::vector<PluginDescriptor*>();
}

void PluginRegistry::unregisterPlugins()
{
    if (sRegisteredPlugins == nullptr) {
        return;
    }
    for (PluginDescriptor* descriptor : *sRegisteredPlugins) {
        delete descriptor;
    }
    delete sRegisteredPlugins;
    sRegisteredPlugins = nullptr;
}

std::string PluginRegistry::dumpRegistry()
{
    if (sRegisteredPlugins == nullptr) {
        return "";
    }
    std::string listing = "Dump Plugin Registry: " + std::to_string(sRegisteredPlugins->size()) + "\n";
    for (const PluginDescriptor* descriptor : *sRegisteredPlugins) {
        // An entry reads "    SoundEngine: Version 2.1.2"; with an empty version the line ends
        // after "Version ".
        listing += "    " + descriptor->getPluginName() + ": Version " + descriptor->getPluginVersion() + "\n";
    }
    return listing;
}

}  // namespace qvutil
