#ifndef ASHVALE_MATCH_ENDTURNBUTTON_H
#define ASHVALE_MATCH_ENDTURNBUTTON_H

#include "engine/base/KTLayer.h"

namespace ashvale {

class GameScene;

// The end-turn button of a match while the HUD, which owns the real one, is not written: it ends
// the turn of the side on turn as the HUD's button does when no advertisement is shown.
class EndTurnButton : public kite::KTLayer {
public:
    EndTurnButton();

    // Null when the button's frames are not loaded.
    static EndTurnButton* createWithScene(GameScene* scene);
    bool initWithScene(GameScene* scene);

    void onEndTurnClicked(kite::KTObject* sender);
    // Ends the turn of the side on turn, as the button does; the game controller's end-turn
    // button uses it while the match has no heads-up display.
    static void endTurn(GameScene* scene);

private:
    GameScene* scene;
};

} // namespace ashvale

#endif
