#ifndef ASHVALE_MODEL_CAMPAIGNDATA_H
#define ASHVALE_MODEL_CAMPAIGNDATA_H

#include "game/model/PlayerFraction.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ashvale {

// A campaign of the level file: its texts, picture and levels in play order.
class CampaignData {
public:
    int32_t id = 0;
    int32_t unknownNumber = -1;
    bool unlockedByDefault = false;
    bool multiplayer = false;
    std::string nameMacro;
    std::string descriptionMacro;
    std::string imageName;
    std::vector<int32_t> levelIds;

    static CampaignData* getCampaignDataById(int campaignId);
    // The faction of the first player of the first level; neutral when there is none.
    PlayerFraction getPlayerFraction() const;
    // The next single-player campaign of the same faction after the given one; -1 when none.
    static int getNextCampaignId(int campaignId);
    static void releaseCampaignData();
};

extern CampaignData* sCampaignData;
extern int sCampaignDataSize;

} // namespace ashvale

#endif
