#include "framework/core/PluginRegistry.h"

namespace qvinternal {

void registerPlugins()
{
    using qvutil::PluginDescriptor;
    using qvutil::PluginRegistry;
    PluginRegistry::registerPlugin(new PluginDescriptor("UnityAds", "4.9.2", ""));
    PluginRegistry::registerPlugin(new PluginDescriptor("AppleServices", "", ""));
    PluginRegistry::registerPlugin(new PluginDescriptor("kite-2.x", "2.6.0", ""));
    PluginRegistry::registerPlugin(new PluginDescriptor("SoundEngine", "2.1.2", ""));
    PluginRegistry::registerPlugin(new PluginDescriptor("CoreFramework", "3.3.0", ""));
}

}  // namespace qvinternal
