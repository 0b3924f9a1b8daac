/*
 * Filters the campaign table down to one side or to the tutorials, makes a box for each match and
 * hands them to the base pager. The profile's last single-player campaign picks the page shown,
 * both on creation and on entering, and is updated with each page change.
 */
#include "game/scenes/LevelSelectorSP.h"

#include "engine/base/KTLog.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/AbstractLevelSelectionScene.h"
#include "game/scenes/CampaignBox.h"

namespace ashvale {

// The first level speaks for the whole campaign, so a campaign without levels or with an unknown
// first level is refused. With faction -1 only a tutorial passes; with a side's number a campaign
// passes if its player faction is equal and its first level is no tutorial, so tutorials never
// show up among a side's campaigns.
bool LevelSelectorSP::takesCampaign(const CampaignData& campaign, int faction)
{
    if (campaign.multiplayer || campaign.levelIds.empty()) {
        return false;
    }
    const LevelData* first = LevelData::getLevelDataById(campaign.levelIds.front());
    if (first == nullptr) {
        return false;
    }
    if (faction == -1) {
        return first->isTutorial();
    }
    return !first->isTutorial() && campaign.getPlayerFraction() == faction;
}

LevelSelectorSP* LevelSelectorSP::create(float height, AbstractLevelSelectionScene* scene, int levelToAnimate,
                                         int faction, bool withPlayMore)
{
    if (scene == nullptr || !scene->isSingleplayerMode()) {
        kite::KTLog("LevelSelectorSP: the scene is not in campaign mode");
        return nullptr;
    }
    std::vector<CampaignBox*> boxes;
    for (int i = 0; i < sCampaignDataSize; ++i) {
        if (!takesCampaign(sCampaignData[i], faction)) {
            continue;
        }
        CampaignBox* box = CampaignBox::createWithData(sCampaignData[i], scene, levelToAnimate);
        if (box != nullptr) {
            box->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
            boxes.push_back(box);
        }
    }
    // Added after the loop, so this page comes last, behind the campaigns.
    if (withPlayMore) {
        CampaignBox* box = CampaignBox::createPlayMore(scene);
        if (box != nullptr) {
            box->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
            boxes.push_back(box);
        }
    }
    LevelSelectorSP* selector = new LevelSelectorSP();
    if (!selector->initSelector(height, scene, boxes)) {
        delete selector;
        return nullptr;
    }
    selector->autorelease();
    if (selector->jumpToCampaign(PlayerProfile::sharedInstance()->getLastSingleplayerCampaignId())) {
        selector->update(0.0f);
    }
    return selector;
}

void LevelSelectorSP::onEnter()
{
    AbstractLevelSelectorNode::onEnter();
    jumpToCampaign(PlayerProfile::sharedInstance()->getLastSingleplayerCampaignId());
}

void LevelSelectorSP::onCampaignIndexChanged(int, int newIndex)
{
    // newIndex must belong to an existing box, as the result is used unchecked. The play-more page
    // is not excepted: its box's id is stored too.
    PlayerProfile::sharedInstance()->setLastSingleplayerCampaignId(getCampaignBoxByIndex(newIndex)->getCampaignId());
}

} // namespace ashvale
