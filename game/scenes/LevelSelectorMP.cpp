/*
 * Collects a box for each multiplayer campaign in table order and hands them to the base pager. In
 * pass-and-play the profile links two visits: a page change stores the campaign's id, and entering
 * the scene jumps back to it. Online play neither reads nor writes that id.
 */
#include "game/scenes/LevelSelectorMP.h"

#include "engine/base/KTLog.h"
#include "game/model/CampaignData.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/AbstractLevelSelectionScene.h"
#include "game/scenes/CampaignBox.h"

namespace ashvale {

LevelSelectorMP* LevelSelectorMP::create(float height, AbstractLevelSelectionScene* scene)
{
    if (scene == nullptr || !scene->isMultiplayerMode()) {
        kite::KTLog("LevelSelectorMP: the scene is not in a multiplayer mode");
        return nullptr;
    }
    std::vector<CampaignBox*> boxes;
    for (int i = 0; i < sCampaignDataSize; ++i) {
        if (!sCampaignData[i].multiplayer) {
            continue;
        }
        // The -1 stands where the campaign pager passes the level to animate. A box that cannot be
        // made is left out, and the other campaigns still appear.
        CampaignBox* box = CampaignBox::createWithData(sCampaignData[i], scene, -1);
        if (box != nullptr) {
            box->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
            boxes.push_back(box);
        }
    }
    LevelSelectorMP* selector = new LevelSelectorMP();
    if (!selector->initSelector(height, scene, boxes)) {
        delete selector;
        return nullptr;
    }
    selector->autorelease();
    return selector;
}

void LevelSelectorMP::onEnter()
{
    AbstractLevelSelectorNode::onEnter();
    if (getScene()->getGameMode() == GAME_MODE_PASS_AND_PLAY) {
        jumpToCampaign(PlayerProfile::sharedInstance()->getLastMultiplayerCampaignId());
    }
}

void LevelSelectorMP::onCampaignIndexChanged(int, int newIndex)
{
    if (getScene()->getGameMode() == GAME_MODE_PASS_AND_PLAY) {
        // The box is used without a null check, so newIndex must be the index of an existing page.
        PlayerProfile::sharedInstance()->setLastMultiplayerCampaignId(getCampaignBoxByIndex(newIndex)->getCampaignId());
    }
}

} // namespace ashvale
