#ifndef ASHVALE_SCENES_LEVELSELECTIONSCENELOCALMP_H
#define ASHVALE_SCENES_LEVELSELECTIONSCENELOCALMP_H

#include "game/scenes/AbstractLevelSelectionScene.h"

namespace ashvale {

// The pass-and-play level selection: the pager of the multiplayer campaigns, shown at once.
class LevelSelectionSceneLocalMP : public AbstractLevelSelectionScene {
public:
    // The flag has no effect. Null when the pager cannot be made.
    static LevelSelectionSceneLocalMP* create(bool);
};

} // namespace ashvale

#endif
