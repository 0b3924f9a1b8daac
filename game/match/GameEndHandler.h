#ifndef ASHVALE_MATCH_GAMEENDHANDLER_H
#define ASHVALE_MATCH_GAMEENDHANDLER_H

#include "engine/base/KTObject.h"
#include "game/core/IGameEventReceiver.h"

namespace kite {
class KTArray;
class KTNode;
}

namespace qvutil {
class TurnbasedMatch;
}

namespace ashvale {

class GameScene;
class Player;

// Turns game over (event 31) into the end of the match for its game mode.
class GameEndHandler : public kite::KTObject, public IGameEventReceiver {
public:
    GameEndHandler();
    ~GameEndHandler() override;

    static GameEndHandler* createWithPlayers(GameScene* scene, kite::KTArray* players);
    bool initWithPlayers(GameScene* scene, kite::KTArray* players);

    void handleEvent(const Message& message) override;
    void gameOverSingleplayer(bool lost);
    void gameOverMultiplayer(Player* winner, bool = false);
    // The end-of-match screen of an online match; pays the pot once.
    void showOnlineResult(Player* winner);
    // Ends the match with the service: the match file's bytes and the results, winner first.
    void finishMatch(qvutil::TurnbasedMatch* match, Player* winner);
    void onMultiplayerRestartClicked();
    void onMultiplayerQuitClicked();
    void onIntroFinished() {}

    // The pass-and-play game-over popup until one of its buttons is chosen, else null.
    kite::KTNode* getPopup() const { return popup; }

private:
    kite::KTArray* players;
    GameScene* scene;
    kite::KTNode* popup;
};

} // namespace ashvale

#endif
