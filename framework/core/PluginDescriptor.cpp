/*
 * Builds a descriptor by moving the three strings, taken by value, into its members, avoiding a
 * second copy.
 */
#include "framework/core/PluginDescriptor.h"

#include <utility>

namespace qvutil {

PluginDescriptor::PluginDescriptor(std::string pluginName, std::string pluginVersion, std::string disclaimerMacro)
    : pluginName(std::move(pluginName)),
      pluginVersion(std::move(pluginVersion)),
      disclaimerMacro(std::move(disclaimerMacro))
{
}

}  // namespace qvutil
