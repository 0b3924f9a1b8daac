#ifndef ASHVALE_MATCH_ABSTRACTRULEHANDLER_H
#define ASHVALE_MATCH_ABSTRACTRULEHANDLER_H

#include "engine/base/KTObject.h"

namespace ashvale {

class GameScene;
class HexMap;
class Player;

// Base of the rules that end a match: shows the end, plays the end music and then raises game
// over (event 31) with the winner, or none for a draw.
class AbstractRuleHandler : public kite::KTObject {
public:
    AbstractRuleHandler();
    ~AbstractRuleHandler() override;

    bool initHandler(GameScene* scene);
    void triggerGameOver(Player* winner);
    void playMusic();
    void zoomOut(float dt);
    void onGameOver();
    // Ends what the handler still has running for its match (the zoom of a game over in its
    // last seconds, its events): the scheduler and the dispatcher would otherwise keep it, and
    // its scene's pointer, past the match.
    virtual void dispose();

    Player* getWinner() const { return winner; }
    // Whether the rules ended the match, with a winner or as a draw.
    bool hasTriggeredGameOver() const { return gameOverTriggered; }

protected:
    GameScene* scene;
    Player* winner;
    bool musicStarted;
    bool gameOverTriggered;
    // The interface is blocked from the game over to the end screen.
    bool holdsUiBlock = false;
    HexMap* map;
};

} // namespace ashvale

#endif
