/*
 * Looks campaigns up in one global table and finds the one that follows another. A campaign's
 * faction is not stored but derived from its first level, so the levels must be loaded before a
 * successor is asked for.
 */
#include "game/model/CampaignData.h"

#include "game/model/LevelData.h"

namespace ashvale {

CampaignData* sCampaignData = nullptr;
int sCampaignDataSize = 0;

CampaignData* CampaignData::getCampaignDataById(int campaignId)
{
    for (int i = 0; i < sCampaignDataSize; ++i) {
        if (sCampaignData[i].id == campaignId) {
            // Points into the table itself, so it must not be used after releaseCampaignData.
            return &sCampaignData[i];
        }
    }
    return nullptr;
}

PlayerFraction CampaignData::getPlayerFraction() const
{
    if (levelIds.empty()) {
        return PLAYER_FRACTION_NEUTRAL;
    }
    const LevelData* level = LevelData::getLevelDataById(levelIds.front());
    if (level == nullptr || level->getPlayerData().empty()) {
        return PLAYER_FRACTION_NEUTRAL;
    }
    return level->getPlayerData().front().fraction;
}

int CampaignData::getNextCampaignId(int campaignId)
{
    // Every campaign after the given one counts, the first and the last in the table included.
    int current = -1;
    for (int i = 0; i < sCampaignDataSize; ++i) {
        if (sCampaignData[i].id == campaignId) {
            current = i;
        }
    }
    if (current < 0) {
        return -1;
    }
    const PlayerFraction fraction = sCampaignData[current].getPlayerFraction();
    // Order in the table decides, not the ids: after ids 5, 9, 2 of one faction, 9 is followed by
    // 2.
    for (int i = current + 1; i < sCampaignDataSize; ++i) {
        if (!sCampaignData[i].multiplayer && sCampaignData[i].getPlayerFraction() == fraction) {
            return sCampaignData[i].id;
        }
    }
    return -1;
}

void CampaignData::releaseCampaignData()
{
    delete[] sCampaignData;
    // Clearing pointer and size together makes later lookups find nothing and a second release
    // harmless.
    sCampaignData = nullptr;
    sCampaignDataSize = 0;
}

} // namespace ashvale
