#pragma once

#include "framework/services/socialgaming/SocialGamingCallbacks.h"
#include "framework/services/socialgaming/SocialGamingConnector.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvinternal {

// Base of a social gaming connector that runs inside the process: it reads the achievement table
// from the module's backend data and answers the manager by posting its callbacks itself.
class SocialGamingConnectorCpp : public SocialGamingConnector {
public:
    struct AchievementInfo {
        std::string nativeItemIdentifier;
        int32_t requiredSteps;
    };

    SocialGamingConnectorCpp(const std::string& moduleIdentifier, const std::string& backendType,
                             const std::string& platformClass);

    // The base creation, then the "<type>.achievement.<n>." keys of the backend data.
    bool create() override;

    const std::map<std::string, AchievementInfo>& getAllAchievements() const { return achievements; }
    // The native identifier (possibly empty); the game identifier itself when it is not configured.
    std::string getAchievementNativeItemIdentifier(const std::string& gameId) const;
    // The first game identifier mapped to the native one; the argument itself when none is.
    std::string getAchievementGameItemIdentifier(const std::string& nativeId) const;
    // 1 for an identifier that is not configured.
    int32_t getAchievementRequiredSteps(const std::string& gameId) const;

protected:
    // Delivered to the manager on the GL thread in a later frame; the handler owns `data` (new[]).
    void fireNativeCallback(SocialGamingCallbacks callback, const std::vector<std::string>& arguments,
                            unsigned long length, char* data);
    void fireNativeCallback(SocialGamingCallbacks callback, const std::vector<std::string>& arguments)
    {
        fireNativeCallback(callback, arguments, 0UL, static_cast<char*>(nullptr));
    }
    // The values become the text arguments in order.
    template <typename... Texts>
    void fireNativeCallback(SocialGamingCallbacks callback, const Texts&... values)
    {
        fireNativeCallback(callback, std::vector<std::string>{std::string(values)...}, 0UL, static_cast<char*>(nullptr));
    }

private:
    std::map<std::string, AchievementInfo> achievements;
};

}  // namespace qvinternal
