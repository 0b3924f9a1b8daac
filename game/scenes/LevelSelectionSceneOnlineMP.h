#ifndef ASHVALE_SCENES_LEVELSELECTIONSCENEONLINEMP_H
#define ASHVALE_SCENES_LEVELSELECTIONSCENEONLINEMP_H

#include "game/scenes/AbstractLevelSelectionScene.h"

namespace ashvale {

// The online level selection: the multiplayer campaigns' pager. A level starts only for a player
// signed in to the platform's game service; otherwise the player is asked to sign in and the
// level popup stays.
class LevelSelectionSceneOnlineMP : public AbstractLevelSelectionScene {
public:
    // The flag has no effect. Null when the pager cannot be made.
    static LevelSelectionSceneOnlineMP* create(bool);

    bool continueLevel(int levelId) override;
    bool startLevel(int levelId, const StartSettings& settings) override;
    void onExitAnimationFinished() override;
};

} // namespace ashvale

#endif
