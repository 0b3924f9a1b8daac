/*
 * Keeps the quests received for one module, keyed by quest identifier. createQuest fills the cache
 * or updates an entry, the two getters read it, and the destructor gives back the references the
 * cache holds.
 */
#include "framework/services/socialgaming/SocialGamingConnector.h"

#include "framework/services/socialgaming/SocialGamingManager.h"
#include "framework/services/socialgaming/SocialGamingQuest.h"

namespace qvinternal {

SocialGamingConnector::~SocialGamingConnector()
{
    // Returns the one reference createQuest took for each quest; a quest retained elsewhere lives
    // on.
    for (auto& entry : questCache) {
        entry.second->release();
    }
    questCache.clear();
    knownQuests.clear();
}

qvutil::SocialGamingQuest* SocialGamingConnector::getQuest(const std::string& questId) const
{
    auto found = questCache.find(questId);
    return found != questCache.end() ? found->second : nullptr;
}

const std::vector<qvutil::SocialGamingQuest*>& SocialGamingConnector::getKnownQuests()
{
    // Rebuilt on each call, so quests added since the last one appear and none is listed twice.
    knownQuests.clear();
    for (const auto& entry : questCache) {
        knownQuests.push_back(entry.second);
    }
    return knownQuests;
}

void SocialGamingConnector::createQuest(const std::string& questId, const std::string& name,
                                        const std::string& description, const std::string& claimId, int64_t value1,
                                        int64_t value2, const std::string& iconLocation,
                                        const std::string& bannerLocation, int64_t value3, int64_t value4, int state,
                                        uint64_t size, char* data)
{
    auto found = questCache.find(questId);
    if (found != questCache.end()) {
        // The locations, value3 and value4 are not passed on, so an update leaves those of the
        // first record.
        found->second->updateQuest(name, description, claimId, value1, value2, state, size, data);
        return;
    }
    auto* quest = new qvutil::SocialGamingQuest(moduleIdentifier, questId, name, description, claimId, value1,
                                                value2, iconLocation, bannerLocation, value3, value4, state, size,
                                                data);
    // The autorelease hands off the reference from new, and the retain takes the cache's own,
    // which the destructor releases.
    quest->autorelease();
    quest->retain();
    questCache[questId] = quest;
}

}  // namespace qvinternal
