/*
 * Loads the achievement table of an in-process backend, translates identifiers through it and
 * posts callbacks to the manager. create() must succeed before the lookups give configured values;
 * until then they use their fallbacks.
 */
#include "framework/services/socialgaming/SocialGamingConnectorCpp.h"

#include "framework/core/Convert.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/services/socialgaming/SocialGamingManager.h"

namespace qvinternal {

SocialGamingConnectorCpp::SocialGamingConnectorCpp(const std::string& moduleIdentifier,
                                                   const std::string& backendType, const std::string& platformClass)
    : SocialGamingConnector(moduleIdentifier, backendType, platformClass, PlatformData())
{
}

bool SocialGamingConnectorCpp::create()
{
    // A failed base creation stops here, with the table left as it was.
    if (!SocialGamingConnector::create()) {
        return false;
    }
    const std::map<std::string, std::string> data =
        qvutil::SocialGamingManager::sharedInstance()->getBackendData(moduleIdentifier);
    // Returns a pointer into the local map, valid until create() ends; null tells a missing key
    // from one with an empty value.
    auto value = [&data](const std::string& key) -> const std::string* {
        auto found = data.find(key);
        return found != data.end() ? &found->second : nullptr;
    };
    // The numbering must start at 0 without gaps, as the first missing gameId ends the loop:
    // entries 0, 1 and 3 load only 0 and 1.
    for (int index = 0;; ++index) {
        const std::string prefix = backendType + ".achievement." + std::to_string(index);
        const std::string* gameId = value(prefix + ".gameId");
        if (gameId == nullptr) {
            break;
        }
        const std::string* storeId = value(prefix + ".storeId");
        const std::string* stepsText = value(prefix + ".steps");
        // An achievement without a steps key is earned in a single step.
        int32_t steps = 1;
        if (stepsText != nullptr) {
            qvutil::convert(*stepsText, steps);
        }
        // A game identifier listed twice keeps the later entry.
        achievements[*gameId] = AchievementInfo{storeId != nullptr ? *storeId : std::string(), steps};
    }
    return true;
}

std::string SocialGamingConnectorCpp::getAchievementNativeItemIdentifier(const std::string& gameId) const
{
    auto found = achievements.find(gameId);
    return found != achievements.end() ? found->second.nativeItemIdentifier : gameId;
}

std::string SocialGamingConnectorCpp::getAchievementGameItemIdentifier(const std::string& nativeId) const
{
    // Searches in ascending order of game identifier, so of two entries that share a native
    // identifier the lower one is returned.
    for (const auto& [gameId, info] : achievements) {
        if (info.nativeItemIdentifier == nativeId) {
            return gameId;
        }
    }
    return nativeId;
}

int32_t SocialGamingConnectorCpp::getAchievementRequiredSteps(const std::string& gameId) const
{
    auto found = achievements.find(gameId);
    return found != achievements.end() ? found->second.requiredSteps : 1;
}

void SocialGamingConnectorCpp::fireNativeCallback(SocialGamingCallbacks callback,
                                                  const std::vector<std::string>& arguments, unsigned long length,
                                                  char* data)
{
    // The receiver identifier leads to the manager, and the module identifier tells it which
    // module the answer is for.
    NativeMessageHandler::fireNativeCallback(qvutil::SocialGamingManager::sharedInstance()->getReceiverId(), callback,
                                             moduleIdentifier, arguments, length, data);
}

}  // namespace qvinternal
