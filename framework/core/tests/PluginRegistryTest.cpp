/*
 * Checks the plugin list that start-up builds, both its order and its text dump, then empties it
 * and registers entries by hand. The registry is shared by the whole process, so the test ends by
 * rebuilding the start-up list.
 */
#include "framework/core/PluginRegistry.h"

#include "framework/core/Framework.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvutil {
namespace {

std::vector<std::string> names()
{
    std::vector<std::string> result;
    for (PluginDescriptor* descriptor : PluginRegistry::getRegisteredPlugins()) {
        // An empty version still gets the joining space, which is why the expected list holds
        // "AppleServices " with a trailing blank.
        result.push_back(descriptor->getPluginName() + " " + descriptor->getPluginVersion());
    }
    return result;
}

TEST(PluginRegistryTest, StartUpRegistersTheFivePluginsInOrder)
{
    Framework::startup();
    EXPECT_EQ((std::vector<std::string>{"UnityAds 4.9.2", "AppleServices ", "kite-2.x 2.6.0", "SoundEngine 2.1.2",
                                        "CoreFramework 3.3.0"}),
              names());
    EXPECT_EQ("Dump Plugin Registry: 5\n"
              "    UnityAds: Version 4.9.2\n"
              "    AppleServices: Version \n"
              "    kite-2.x: Version 2.6.0\n"
              "    SoundEngine: Version 2.1.2\n"
              "    CoreFramework: Version 3.3.0\n",
              PluginRegistry::dumpRegistry());

    PluginRegistry::unregisterPlugins();
    EXPECT_TRUE(PluginRegistry::getRegisteredPlugins().empty());
    EXPECT_EQ("", PluginRegistry::dumpRegistry());
    PluginRegistry::registerPlugin(new PluginDescriptor("Fresh", "1", "T_DISCLAIMER"));
    // Same name and version as the entry before: duplicates are kept, giving a count of 2, and the
    // first stays at index 0 with its own disclaimer.
    PluginRegistry::registerPlugin(new PluginDescriptor("Fresh", "1", ""));
    ASSERT_EQ(2u, PluginRegistry::getRegisteredPlugins().size());
    EXPECT_EQ("T_DISCLAIMER", PluginRegistry::getRegisteredPlugins()[0]->getDisclaimerMacro());

    // Leaves the registry as start-up made it for the other tests.
    PluginRegistry::unregisterPlugins();
    qvinternal::registerPlugins();
}

}  // namespace
}  // namespace qvutil
