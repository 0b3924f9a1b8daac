#ifndef ASHVALE_SCENES_LEVELSELECTORMP_H
#define ASHVALE_SCENES_LEVELSELECTORMP_H

#include "game/scenes/AbstractLevelSelectorNode.h"

namespace ashvale {

// The pager of the multiplayer campaigns for pass-and-play and online. Only pass-and-play
// remembers the campaign shown last.
class LevelSelectorMP : public AbstractLevelSelectorNode {
public:
    // Null unless the scene is in a multiplayer mode.
    static LevelSelectorMP* create(float height, AbstractLevelSelectionScene* scene);

    void onEnter() override;
    void onCampaignIndexChanged(int oldIndex, int newIndex) override;
};

} // namespace ashvale

#endif
