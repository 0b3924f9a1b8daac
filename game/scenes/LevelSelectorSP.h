#ifndef ASHVALE_SCENES_LEVELSELECTORSP_H
#define ASHVALE_SCENES_LEVELSELECTORSP_H

#include "game/scenes/AbstractLevelSelectorNode.h"

namespace ashvale {
class CampaignData;
}

namespace ashvale {

// The campaign-mode pager: the single-player campaigns of one faction (or, with faction -1, the
// tutorial campaigns), optionally followed by the cross-promotion box. It reopens on the
// campaign shown last.
class LevelSelectorSP : public AbstractLevelSelectorNode {
public:
    // Null unless the scene is in campaign mode.
    static LevelSelectorSP* create(float height, AbstractLevelSelectionScene* scene, int levelToAnimate, int faction,
                                   bool withPlayMore);
    // Whether a campaign belongs in the pager of a faction (-1: the tutorials).
    static bool takesCampaign(const CampaignData& campaign, int faction);

    void onEnter() override;
    void onCampaignIndexChanged(int oldIndex, int newIndex) override;
};

} // namespace ashvale

#endif
