/*
 * Declares a quest as a record with public fields plus two pictures that are fetched on demand.
 * The getters return a container at once, and the matching received method completes the waiting
 * containers later. The private helpers are shared by icon and banner and are told through their
 * arguments which one to work on.
 */
#pragma once

#include "engine/base/KTObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
class KTNode;
class KTSprite;
class KTTexture2D;
}  // namespace kite

namespace qvutil {

// A quest of one social gaming module, kept by that module's connector.
class SocialGamingQuest : public kite::KTObject {
public:
    enum QuestState : int { QUEST_OPEN = 2 };

    // `value3` and `value4` are the backend's and not kept; the quest owns `data` (new[]).
    SocialGamingQuest(const std::string& moduleId, const std::string& questId, const std::string& name,
                      const std::string& description, const std::string& claimId, int64_t value1, int64_t value2,
                      const std::string& iconLocation, const std::string& bannerLocation, int64_t value3,
                      int64_t value4, int state, uint64_t size, char* data);
    ~SocialGamingQuest() override;

    // A later record of the same quest; the picture locations stay.
    void updateQuest(const std::string& name, const std::string& description, const std::string& claimId,
                     int64_t value1, int64_t value2, int state, uint64_t size, char* data);

    kite::KTNode* getIconImage(kite::KTSprite* placeholder, kite::KTSprite* loadingSprite);
    kite::KTNode* getBannerImage(kite::KTSprite* placeholder, kite::KTSprite* loadingSprite);
    // A null texture means the picture could not be had: the loading sprites go, and a texture
    // kept earlier stays.
    void receivedIconImageData(kite::KTTexture2D* texture);
    void receivedBannerImageData(kite::KTTexture2D* texture);

    std::string moduleIdentifier;
    std::string questIdentifier;
    std::string name;
    std::string description;
    std::string claimId;
    int64_t value1;
    int64_t value2;
    std::string iconLocation;
    std::string bannerLocation;
    // A plain int, so it can hold values that QuestState does not name.
    int state;
    uint64_t rewardDataSize;
    // Freed with delete[] by the destructor and by updateQuest, so it must come from new[] or be
    // null. It is replaced together with rewardDataSize.
    char* rewardData;

private:
    kite::KTNode* getImage(kite::KTSprite* placeholder, kite::KTSprite* loadingSprite, kite::KTTexture2D* texture,
                     std::vector<kite::KTNode*>& nodes, const std::string& location, int type);
    static void received(kite::KTTexture2D* texture, kite::KTTexture2D*& kept, std::vector<kite::KTNode*>& nodes);

    // Each waiting container holds one retain, given back when the answer arrives or the quest is
    // destroyed.
    std::vector<kite::KTNode*> iconNodes;
    std::vector<kite::KTNode*> bannerNodes;
    kite::KTTexture2D* iconTexture = nullptr;
    kite::KTTexture2D* bannerTexture = nullptr;
};

}  // namespace qvutil
