#pragma once

#include <string>

namespace qvutil {

// One plugin of the running system: name, version (may be empty) and the text key of a disclaimer
// for the information text (empty for none).
class PluginDescriptor {
public:
    PluginDescriptor(std::string pluginName, std::string pluginVersion, std::string disclaimerMacro);

    std::string getPluginName() const { return pluginName; }
    std::string getPluginVersion() const { return pluginVersion; }
    std::string getDisclaimerMacro() const { return disclaimerMacro; }

private:
    std::string pluginName;
    std::string pluginVersion;
    std::string disclaimerMacro;
};

}  // namespace qvutil
