#ifndef ASHVALE_SCENES_MULTIPLAYERSHARESCENE_H
#define ASHVALE_SCENES_MULTIPLAYERSHARESCENE_H

#include <string>

#include "engine/base/KTKeypadDelegate.h"
#include "engine/scene/KTScene.h"

namespace ashvale {

class Player;

// The picture of an online win that the winner shares: never run, only drawn once into a render
// texture by the end-of-match screen.
class MultiplayerShareScene : public kite::KTScene, public kite::KTKeypadDelegate {
public:
    static MultiplayerShareScene* create(const std::string& matchId, Player* winner, Player* loser, int goldPot);
    bool initScene(const std::string& matchId, Player* winner, Player* loser, int goldPot);

    // Drawn, never shown: entering and leaving do nothing.
    void onEnter() override {}
    void onExit() override {}
    void keyBackClicked() override;
};

} // namespace ashvale

#endif
